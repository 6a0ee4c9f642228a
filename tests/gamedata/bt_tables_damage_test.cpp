// Missing, damaged and reloaded tables, the defaults that stand in for missing rows, and
// the static information that keeps the tables loaded.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "framework/shape/image_info.h"
#include "gamedata/game_tables_fixture.h"
#include "gamedata/static_info.h"

namespace {

using namespace velmora;

using BtTableDamage = GameTablesFixture;

// The item record takes 28 bytes, a size the damaged files below are built around.
item_row_t Item(std::int32_t id) { return item_row_t{id, 1, 0, 0, 0, 99, 0}; }

TEST_F(BtTableDamage, UnusableFilesLeaveTheTableEmptyWithTheirLogLine) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside the literals; a plain C string would end at the first
  // one. The second case is consistent in length, 0x2c = 44 bytes being a 16-byte header and 28
  // bytes of data, so only its record size of 16 is at odds with the 28 requested.
  struct Case {
    std::string content;
    const char* log;
  } cases[] = {
      {"XXXX\x08\x00\x00\x00"s, "vlib\\vdlFLD(126): error: unknown file version. btItem"},
      {"FLD1\x2c\x00\x00\x00\x10\x00\x00\x00\x01\x00\x00\x00"s + std::string(28, '\0'),
       "element size. request size:28 recorded size:16"},
      {"FLD"s, "vlib\\vdlFLD(80): error: unknown file format. btItem"},
  };
  for (const Case& c : cases) {
    // A table is read on first use and then kept, so it must be emptied before each case for the
    // new file to be read at all.
    EmptyAll();
    Put("data/btItem.dat", c.content);
    // The lookup is what triggers the load, so it has to come before the log is checked. The three
    // messages differ, so one case cannot pass on another's line.
    EXPECT_EQ(find_item_row(0x5000001), nullptr);
    EXPECT_TRUE(item_rows().empty());
    EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
  }
}

// The full file is a 16-byte header and two records of 28 bytes, 72 in all; cutting 10 leaves the
// 62 named in the log line.
TEST_F(BtTableDamage, ATruncatedTableIsRejectedWhole) {
  std::vector<std::uint8_t> bytes(28 * 2);
  item_row_t rows[2] = {Item(0x5000002), Item(0x5000001)};
  std::memcpy(bytes.data(), rows, bytes.size());
  std::vector<std::uint8_t> file = MakeFLDFile(FLDFormat::fld1, 28, bytes);
  file.resize(file.size() - 10);  // the second record is cut short
  Put("data/btItem.dat", std::string(file.begin(), file.end()));
  // This is the first record in the file and its bytes are all present, yet it must not be found:
  // a wrong length discards the whole table.
  EXPECT_EQ(find_item_row(0x5000002), nullptr);
  EXPECT_TRUE(item_rows().empty());
  EXPECT_NE(LogText().find("vlib\\vdlFLD(85): error: file size. read size:62 wrote size:72 btItem"), std::string::npos)
      << LogText();
}

TEST_F(BtTableDamage, MissingTablesAnswerNullAndDefaults) {
  EXPECT_EQ(find_race_row(1), nullptr);
  EXPECT_EQ(find_skill_row_for_level(0x6000001, 1), nullptr);
  EXPECT_EQ(find_btUnit(1), nullptr);
  EXPECT_EQ(find_default_field_row(), nullptr);
  EXPECT_TRUE(find_drop_rows(1).empty());
  EXPECT_EQ(find_dear_row(0), nullptr);

  // This getter returns a reference and so cannot answer null; with no table it hands out a
  // default row whose id is 0, not the 3 asked for.
  const condition_row_t& cond = get_condition_row(3);
  EXPECT_EQ(cond.id, 0);
  EXPECT_EQ(cond.marked_bounds[0], INT_MIN);
  EXPECT_EQ(cond.party_bounds[1], INT_MIN);
  EXPECT_FLOAT_EQ(cond.enemy_chance, 1.0f);
  EXPECT_TRUE(std::isnan(cond.party_values[1]));

  EXPECT_EQ(find_image_row(890), nullptr);
  EXPECT_NE(LogText().find("btRace.dat is not found."), std::string::npos);
  // Tried once: a missing table stays empty until it is asked to reload.
  EXPECT_FALSE(g_btRace.reload);
}

TEST_F(BtTableDamage, DropsFieldsAndImagesAreFoundByTheirKeys) {
  drop_row_t a{1, {{0x5000001, 1, 0.5f}, {0, 3, 1.0f}}};
  drop_row_t b{2, {{0x5000002, 1, 0.25f}}};
  drop_row_t c{1, {{0x4000001, 2, 0.1f}}};
  // The two rows with id 1 are separated by another id in the file; the lookup must bring both
  // back, in file order.
  PutTable<drop_row_t>("btDrop", {a, b, c});
  const auto rows = find_drop_rows(1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].entries[0].item, 0x5000001);
  EXPECT_EQ(rows[1].entries[0].item, 0x4000001);

  // The all-zero row is written second but must end up at rows[0], so the table is reordered on
  // load and the default is found at the front.
  field_row_t deflt{}, named{};
  std::strcpy(named.name, "field01");
  named.copies = 3;
  PutTable<field_row_t>("btField", {named, deflt});
  ASSERT_NE(find_field_row("field01"), nullptr);
  EXPECT_EQ(find_field_row("field01")->copies, 3);
  EXPECT_EQ(find_default_field_row(), &g_btField.rows[0]);
  EXPECT_EQ(find_field_row("field02"), nullptr);

  image_row_t image{910, NAN, NAN, 0, 0, 128, 128, NAN, "btl_element"};
  PutTable<image_row_t>("btImage", {image});
  ASSERT_NE(find_image_row(910), nullptr);
  EXPECT_STREQ(find_image_row(910)->file, "btl_element");
  // The battle's pictures take their rows from the table when none are registered.
  battle::set_image_rows({});
  const battle::image_info_t info(910);
  EXPECT_EQ(info.id, 910);
  EXPECT_EQ(info.right, 128.0f);
  EXPECT_TRUE(std::isnan(info.pivot_x));
  EXPECT_STREQ(info.file_name, "btl_element");
  // An id without a row gives a blank picture instead of a failure: id 0 rather than 911, no file
  // name, and NaN for the advance.
  const battle::image_info_t missing(911);
  EXPECT_EQ(missing.id, 0);
  EXPECT_EQ(missing.file_name[0], '\0');
  EXPECT_TRUE(std::isnan(missing.advance));
}

TEST_F(BtTableDamage, TheLastPreloaderEmptiesTheTablesAndTheNextUseReloads) {
  PutTable<item_row_t>("btItem", {Item(0x5000001)});
  PutTable<unit_row_t>("btUnit", {unit_row_t{1}});
  {
    // Getting the battle information loads the tables at once, without any lookup, and holds the
    // common information as a shared part of itself.
    auto battle = get_battle_static_info();
    EXPECT_FALSE(g_btItem.reload);
    EXPECT_FALSE(g_btUnit.reload);
    EXPECT_EQ(g_btItem.rows.size(), 1u);
    auto common = get_common_static_info();
    EXPECT_EQ(common, battle->common);
    // The local variable common still shares ownership of the common body, so only the battle's
    // own tables are emptied here. The item table follows when common goes out of scope at the
    // closing brace.
    battle.reset();
    EXPECT_TRUE(g_btUnit.reload);      // the battle tables went with the battle body
    EXPECT_FALSE(g_btItem.reload);     // the common body still lives
  }
  EXPECT_TRUE(g_btItem.reload);
  EXPECT_TRUE(g_btItem.rows.empty());
  PutTable<item_row_t>("btItem", {Item(0x5000001), Item(0x5000002)});
  // This id exists only in the second file, so finding it proves the table was read again and not
  // served from the old rows.
  EXPECT_NE(find_item_row(0x5000002), nullptr);
}

}  // namespace
