// Enemy think tests: skill rows, races and a btEnemy document written into a program
// folder, enemy and party units on a small grid, and both think engines seeded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/bare_unit.h"
#include "battle/enemy/enemy_think.h"
#include "battle/enemy/think_random.h"
#include "battle/unit/unit_manager.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/game_tables_fixture.h"

namespace velmora::battle::testing {

// Lets a test run the enemy's skill choice without a running battle: the enemy is a bare unit that
// serves as its own think unit. Tables are written as files and must be in place before the code
// under test loads them. Enemies and members share one unit list, and each think context is built
// from that list as it stands at the call.
class test_enemy_t : public bare_unit_t, public enemy_think_t {
 public:
  explicit test_enemy_t(core_t* battle = nullptr) : bare_unit_t(battle) {}
  unit_t& think_unit() override { return *this; }
};

inline skill_row_t Skill(std::int32_t id, std::uint32_t flags = 0, std::int32_t effect = 0, std::int32_t area = 0) {
  skill_row_t row{};
  row.id = id;
  row.flags_b = flags;
  row.effect = effect;
  row.area = area;
  // Raise this for another rank of one id: given rows of level 1 and 10, a level 12 reader gets
  // the level 10 row.
  row.level = 1;
  return row;
}

class EnemyThinkFixture : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    clear_target_history();
    // Fixed seeds make the weighted draws repeatable, which tests that count outcomes rely on.
    think_engine_a().seed(11);
    think_engine_b().seed(22);
  }
  void TearDown() override {
    units_ = unit_manager_t{};
    clear_target_history();
    GameTablesFixture::TearDown();
  }

  void PutEnemyTable(binary_value::writer_t& writer) const {
    const std::vector<std::uint8_t> bytes = writer.finish();
    Put("data/btEnemy.dat", std::string(bytes.begin(), bytes.end()));
  }
  // One race with one list of {skill id, ratio}.
  void PutList(std::int32_t race, const std::vector<std::pair<std::int32_t, float>>& entries) const {
    binary_value::writer_t w;
    {
      // Keys are decimal text, so race 0x02000001 is written as "33554433".
      binary_value::writer_t list = w.begin_member_object(std::to_string(race).c_str());
      for (const auto& [id, ratio] : entries) {
        list.write_string(std::to_string(id).c_str());
        list.write_float(ratio);
      }
    }
    PutEnemyTable(w);
  }

  std::shared_ptr<test_enemy_t> Enemy(std::int32_t race, box_t box, int level = 5) {
    auto unit = std::make_shared<test_enemy_t>();
    unit->group = 2;
    unit->race_id = race;
    unit->level = level;
    unit->cell_box = box;
    unit->points[0] = unit->max_points[0] = 100;
    units_.add(unit);
    return unit;
  }
  // The maximum stays 100, so hp reads as a percentage: 70 means 70 %.
  std::shared_ptr<unit_t> Member(std::int32_t race, box_t box, float hp = 100) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
    unit->group = 1;
    unit->race_id = race;
    unit->cell_box = box;
    unit->max_points[0] = 100;
    unit->points[0] = hp;
    units_.add(unit);
    return unit;
  }

  // The party and the other units of the unit list, with the grid.
  think_context_t Context() {
    think_context_t context;
    // Units added after this call are missing from both lists, though context.units still reaches
    // them.
    for (const auto& unit : units_.units()) (unit->group == 1 ? context.party : context.others).push_back(unit);
    context.grid = &grid_;
    context.units = &units_;
    return context;
  }

  unit_manager_t units_;
  raw_grid_manager_t grid_{area_table_t{}, 2};
};

}  // namespace velmora::battle::testing
