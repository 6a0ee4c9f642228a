// The demo's tables, as the content build stages them, read back through the game's own
// loaders: every record fits its layout and the small data set has what a battle needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "gamedata/game_names.h"
#include "gamedata/game_tables_fixture.h"
#include "gamedata/static_info.h"

namespace {

using namespace velmora;

class DemoTables : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  }
};

TEST_F(DemoTables, EveryTableLoadsWholeAndTheDataSetIsComplete) {
  {
    auto info = get_battle_static_info();
    for (std::size_t size : {g_btDrop.rows.size(), g_btUnit.rows.size(), g_btField.rows.size(), g_btDear.rows.size(),
                             g_btCondition.rows.size(), g_btImage.rows.size(), g_btRace.rows.size(),
                             g_btWeapon.rows.size(), g_btLapis.rows.size(), g_btItem.rows.size(),
                             g_btSkill.rows.size(), g_btExp.rows.size()})
      EXPECT_GT(size, 0u);
    EXPECT_EQ(LogText().find("vdlFLD"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("btInfo"), std::string::npos) << LogText();

    int party = 0;
    for (const race_row_t& race : race_rows()) {
      party += race.is_party();
      EXPECT_EQ(race.flags & 6u, 0u);
      if (race.is_party()) {
        EXPECT_NE(find_weapon_row(race.equip.weapon), nullptr) << race.id;
      }
      if (race.id < kRaceBase0) {
        EXPECT_NE(find_btUnit(race.id), nullptr) << race.id;
      }
    }
    EXPECT_EQ(party, 4);  // the battle party and the town party
    // Enemy races keep their drops where party races keep their default equipment.
    const race_row_t* slime = find_race_row(0x101);
    ASSERT_NE(slime, nullptr);
    EXPECT_EQ(slime->drops[0].item, 0x4000001);
    EXPECT_EQ(slime->drops[1].rate, 2500000);
    EXPECT_EQ(find_race_row(2)->equip.lapis[1], 0x3000003);
    std::set<int> holes, bonus;
    for (const weapon_row_t& w : weapon_rows()) holes.insert(w.holes);
    for (const lapis_row_t& l : lapis_rows()) bonus.insert(l.head.bonus_type);
    EXPECT_EQ(holes, (std::set<int>{0, 2, 4}));
    EXPECT_EQ(bonus, (std::set<int>{0, 1, 2, 3, 4, 5}));  // 0: the spell stones only teach their skill
    EXPECT_EQ(exp_rows().size(), 99u);
    EXPECT_EQ(level_for_exp(get_exp_for_level(99)), 99);
    EXPECT_EQ(skill_ranks(0x6000002).size(), 3u);
    for (const item_row_t& item : item_rows()) {
      if (id_kind(item.id) == kKindUsableItem) {
        EXPECT_NE(find_item_skill_row(item), nullptr);
      }
    }
    EXPECT_NE(find_default_field_row(), nullptr);
    EXPECT_EQ(battle::id_to_name(0x3000005), "\x96\xfc\x82\xb5\x82\xcc\x90\xce");  // 癒しの石
  }
  EXPECT_TRUE(g_btRace.reload);
}

}  // namespace
