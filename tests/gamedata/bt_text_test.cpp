/*
 * Builds small btText documents with writer_t, puts them in the test's program folder and checks
 * the texts, names and warnings that the lookups give for them. No test loads the table itself:
 * the first lookup after the fixture's emptying reads the file, so the document has to be in place
 * before anything is asked. Names of skills and ids are then put together from these texts and
 * from skill rows, and the log shows what the loader refused.
 */
#include <gtest/gtest.h>

#include "core/value/binary_value_writer.h"
#include "gamedata/game_names.h"
#include "gamedata/game_tables_fixture.h"

namespace {

using namespace velmora;
using binary_value::writer_t;

class BtText : public GameTablesFixture {
 protected:
  // Writes the file but leaves a table that is already loaded alone, so call it before the test's
  // first lookup.
  void PutText(const std::vector<std::uint8_t>& bytes) {
    Put("data/btText.dat", std::string(bytes.begin(), bytes.end()));
  }
  // Goes through c_str(), so an absent text and an empty one both arrive as "" and cannot be told
  // apart here.
  static std::string Text(std::int32_t group, std::int32_t number, std::int32_t line = 0) {
    return get_bt_text_line(group, number, line).c_str();
  }
};

TEST_F(BtText, EntriesAreSingleTextsOrLists) {
  writer_t w(true);
  {
    writer_t group = w.begin_member_object("1");
    // Keys are decimal text and alternate with their values: 16777217 is 0x1000001, the id that
    // the checks below ask with.
    group.write_string("16777217");
    group.write_string("Sword");
    {
      writer_t one = group.begin_member_array("2");
      one.write_string("Alone");
    }
    {
      writer_t three = group.begin_member_array("3");
      three.write_string("Name");
      three.write_null();
      three.write_string("Third");
    }
    {
      writer_t mixed = group.begin_member_array("4");
      mixed.write_int(5);
      mixed.write_bool(true);
    }
    group.write_string("5");
    group.write_int(7);  // neither text nor list
  }
  {
    // Group 0 is where get_bt_text(12) finds "Victory", while get_bt_name reads group 1. Standing
    // after group 1 in the file does not matter.
    writer_t general = w.begin_member_object("0");
    general.write_string("12");
    general.write_string("Victory");
  }
  w.write_string("3");
  w.write_int(1);  // a group that is not an object
  PutText(w.finish());

  EXPECT_EQ(Text(1, 0x1000001), "Sword");
  EXPECT_EQ(Text(1, 2), "Alone");
  EXPECT_EQ(Text(1, 2, 1), "");           // a one-element array makes no list
  EXPECT_EQ(Text(1, 3), "Name");
  EXPECT_EQ(Text(1, 3, 1), "");           // a null element: an absent text
  EXPECT_TRUE(get_bt_text_line(1, 3, 1).empty());
  EXPECT_EQ(Text(1, 3, 2), "Third");
  EXPECT_EQ(Text(1, 3, 3), "");
  EXPECT_EQ(Text(1, 4), "5");             // numbers taken as text
  EXPECT_EQ(Text(1, 4, 1), "");           // not a string: an empty text
  EXPECT_EQ(Text(1, 5), "");
  EXPECT_EQ(std::string(get_bt_text(12).c_str()), "Victory");
  EXPECT_EQ(std::string(get_bt_name(0x1000001).c_str()), "Sword");
  EXPECT_EQ(Text(3, 1), "");
  EXPECT_EQ(Text(9, 1), "");
  const std::string log = LogText();
  // The 5 that ends the message is the entry's key, not its value, which is 7.
  EXPECT_NE(log.find("battle\\btInfo(192): warning: btText unknown value type. 5\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("battle\\btInfo(196): warning: btText unknown group type.\r\n"), std::string::npos) << log;
}

TEST_F(BtText, ABadRootOrAMissingFileLeavesTheTableEmpty) {
  writer_t w;
  {
    writer_t list = w.begin_member_array("1");
  }
  std::vector<std::uint8_t> bytes = w.finish();
  bytes[0] = 0x08;  // the root becomes an array
  PutText(bytes);
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_NE(LogText().find("battle\\btInfo(200): warning: btText unknown root type."), std::string::npos);

  // Takes the table back to its unloaded state; the failed load above would otherwise count as
  // this table's one attempt.
  EmptyAll();
  std::filesystem::remove(std::filesystem::path(Game()) / "data/btText.dat");
  EXPECT_EQ(Text(0, 1), "");
  EXPECT_EQ(Text(0, 2), "");  // no second attempt
  const std::string log = LogText();
  const auto first = log.find("battle\\btInfo(203): warning: btText load error. ");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("data\\btText.dat\r", first), std::string::npos) << log;  // the file is named
  // Searches again from one past the first hit, so a second "load error" from the second lookup
  // would be found. The check on first above matters here: with no hit at all, npos + 1 wraps to 0
  // and this line would pass.
  EXPECT_EQ(log.find("load error", log.find("load error") + 1), std::string::npos) << log;
}

TEST_F(BtText, SkillRowsAreNamedWithTheirBonus) {
  writer_t w;
  {
    writer_t group = w.begin_member_object("1");
    group.write_string("100663298");  // 0x6000002
    group.write_string("Heal");
    group.write_string("101711873");  // 0x6100001
    group.write_string("Weapon");
    group.write_string("101711872");  // 0x6100000
    group.write_string("Attack");
  }
  PutText(w.finish());
  // The row's id stays 0x6000002 in all cases, so the flags alone pick the text: 0x2000 gives
  // 0x6100000 "Attack", and 0x800 or 0x20 on top of it gives 0x6100001 "Weapon". A bonus of 0 adds
  // nothing; others are appended with their sign, as in "Heal+2" or "Heal-3".
  struct Case {
    std::uint32_t flags_b;
    std::int32_t bonus;
    const char* name;
  } cases[] = {{0, 0, "Heal"},           {0, 2, "Heal+2"},      {0, -3, "Heal-3"},
               {0x2000, 0, "Attack"},    {0x2800, -3, "Weapon-3"}, {0x2020, 0, "Weapon"}};
  for (const Case& c : cases) {
    skill_row_t row{};
    row.id = 0x6000002;
    row.flags_b = c.flags_b;
    row.bonus = c.bonus;
    EXPECT_STREQ(display_name(row).c_str(), c.name);
  }
}

TEST_F(BtText, ScriptNamesFollowTheKindOfTheId) {
  writer_t w;
  {
    writer_t group = w.begin_member_object("1");
    {
      writer_t sword = group.begin_member_array("16777217");
      sword.write_string("Sword");
      sword.write_string("A light sword");
    }
    group.write_string("33554433");  // 0x2000001: kind 2 has no names
    group.write_string("Nothing");
    group.write_string("100663298");
    group.write_string("Heal");
  }
  PutText(w.finish());
  skill_row_t heal{};
  heal.id = 0x6000002;
  heal.bonus = 1;
  // A skill's name needs its row as well as its text: the row's bonus makes "Heal+1", and
  // 0x6000003, which has neither, gives an empty name.
  PutTable<skill_row_t>("btSkill", {heal});

  EXPECT_EQ(battle::id_to_name(0x1000001), "Sword");
  EXPECT_EQ(battle::id_to_comment(0x1000001), "A light sword");
  EXPECT_EQ(battle::id_to_name(0x2000001), "");
  EXPECT_EQ(battle::id_to_name(0x6000002), "Heal+1");
  EXPECT_EQ(battle::id_to_comment(0x6000002), "");
  EXPECT_EQ(battle::id_to_name(0x6000003), "");
  EXPECT_EQ(battle::id_to_name(0x7000000), "");
  EXPECT_EQ(battle::id_to_comment(0x7000000), "");
  EXPECT_EQ(battle::id_to_name(-1), "");
}

}  // namespace
