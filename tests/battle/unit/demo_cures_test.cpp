// The demo's cures, read from its staged tables: every row that cures conditions in battle
// removes, from a unit that carries each condition the demo's blows and spells give, at
// least one of them, and the antidotes and the cure spell ("毒を治す") remove the poison.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "battle/unit/conditions.h"
#include "gamedata/bt_tables.h"
#include "gamedata/game_tables_fixture.h"

namespace demo_cures_test {

using namespace velmora;

class DemoCures : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  }
};

constexpr int kPoison = 10;

TEST_F(DemoCures, EveryCureRowRemovesAConditionTheDemoGives) {
  // The conditions the demo's rows give (kind 400: a mask of ids).
  std::set<int> given;
  for (const skill_row_t& row : skill_rows())
    if (row.effect == 400)
      for (int id = 1; id < 32; ++id)
        if (row.param & (1u << id)) given.insert(id);
  ASSERT_TRUE(given.count(kPoison));

  int cures = 0;
  for (const skill_row_t& row : skill_rows()) {
    if (row.effect != 401) continue;
    SCOPED_TRACE(row.id);
    ++cures;
    battle::conditions_t conditions;
    for (int id : given) conditions.add(id);
    battle::removed_ids_t removed;
    EXPECT_TRUE(conditions.remove_mask(row.param, removed));
  }
  EXPECT_GE(cures, 3);

  // The antidote, the holy water and the cure spell take the poison away.
  for (std::int32_t id : {0x5000002, 0x5000008, 0x6000004}) {
    SCOPED_TRACE(id);
    const skill_row_t* row = find_skill_row(id);
    ASSERT_NE(row, nullptr);
    battle::conditions_t conditions;
    conditions.add(kPoison, 3);
    battle::removed_ids_t removed;
    conditions.remove_mask(row->param, removed);
    EXPECT_FALSE(conditions.has(kPoison));
  }
}

}  // namespace demo_cures_test
