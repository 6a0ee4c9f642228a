// Every row the demo's attack, skill and item lists can show has a help text with a name
// and a description: a list opened on a row without them shows an empty help box.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/command/command_labels.h"
#include "battle/phase/phase_support.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"
#include "gamedata/game_tables_fixture.h"
#include "gamedata/static_info.h"

namespace {

using namespace velmora;

class DemoHelpTexts : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  }
};

std::string Text(const bt_string_t& s) { return s.c_str() ? std::string(s.c_str()) : std::string(); }

TEST_F(DemoHelpTexts, EveryRowTheListsCanShowHasANameAndADescription) {
  auto info = get_battle_static_info();
  std::set<std::int32_t> party;
  for (const race_row_t& race : race_rows())
    if (race.is_party()) party.insert(race.id);
  ASSERT_FALSE(party.empty());

  // The attack list's first row (the weapons' attacks), the party's own skills, the skills
  // lapis grant, and the items' effect rows.
  std::set<std::int32_t> skills;
  for (const weapon_row_t& w : weapon_rows())
    if (w.attack_skill) skills.insert(w.attack_skill);
  for (const lapis_row_t& l : lapis_rows())
    if (l.skill) skills.insert(l.skill);
  for (const skill_row_t& row : skill_rows())
    if (party.count(row.owner) && !(row.flags_a & 1u)) skills.insert(row.id);
  ASSERT_GE(skills.size(), 4u);
  battle::describe_unit_t unit;
  for (std::int32_t id : skills) {
    const skill_row_t* row = find_skill_row_for_level(id, 99);
    ASSERT_NE(row, nullptr) << std::hex << id;
    const std::string name = Text(display_name(*row)), description = Text(battle::skill_description(*row));
    EXPECT_FALSE(name.empty()) << std::hex << id;
    EXPECT_FALSE(description.empty()) << std::hex << id;
    const std::string help = battle::describe(*row, name, description, unit);
    EXPECT_NE(help.find(name), std::string::npos) << std::hex << id;
    EXPECT_NE(help.find(description), std::string::npos) << std::hex << id;
  }
  int items = 0;
  for (const item_row_t& item : item_rows()) {
    if (!(item.battle_flags & 1u)) continue;
    ++items;
    const skill_row_t* effect = find_item_skill_row(item);
    ASSERT_NE(effect, nullptr) << std::hex << item.id;
    EXPECT_FALSE(Text(get_bt_name(item.id)).empty()) << std::hex << item.id;
    EXPECT_FALSE(Text(battle::item_description(item)).empty()) << std::hex << item.id;
  }
  EXPECT_GE(items, 12);  // enough for the item list to scroll past its eleven rows
}

}  // namespace
