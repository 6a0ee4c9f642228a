// Map definitions: the grid codes, the [unit] token rules, the [data] keys, every failure with
// its exact log text, the placement table and the checks made before a dungeon is replaced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dungeon/map/map_definition.h"
#include "dungeon/map/map_messages.h"
#include "map_definition_fixture.h"
#include "platform/text_encoding.h"

namespace {

// Definitions are written here in UTF-8 and handed to the parser in CP932, as the archives
// hold them.
std::string Sjis(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

// A point of -1 marks a cell written as a symbol; a cell written as two digits carries that
// number, so 05 gives 5.
bool SameCell(const MapCellCode& c, std::int32_t kind, std::int32_t flags, std::int32_t point) {
  return c.kind == kind && c.flags == flags && c.point == point;
}

// Parses text straight from memory, without a map file in the folder. The tables loaded by the
// base fixture must be there first, since [unit] lines name their records.
class MapDefinitionParse : public MapDefinitionFixture {
 protected:
  // The log is cleared first, so Logged sees only the messages of this parse. The path is not
  // written as a file here; it comes back in the expected messages.
  bool Parse(const std::string& utf8) {
    ClearLogText();
    return definition.ParseText("data\\test.dat", Sjis(utf8));
  }
  // The log holds CP932 bytes, so the text looked for is converted too; Japanese text in UTF-8
  // would not match.
  bool Logged(const std::string& utf8) const { return LogText().find(Sjis(utf8)) != std::string::npos; }

  MapDefinition definition;
};

struct ParseCase {
  const char* name;
  const char* text;
  bool ok;
  const char* log;  // UTF-8, looked for in the log; null: nothing in particular
  // May be null. It runs only for rows that are expected to parse, and an ASSERT inside it ends
  // the check but not the loop over the table.
  std::function<void(const MapDefinition&)> check;
};

const ParseCase kCases[] = {
    {"valid",
     "[map]\n■□05□■\n■＃×◇■◆\n∧∨＜＞　□\n"
     "[unit]\n5=block ↑ 12 1 2 3 4 9 10\n"
     "[data]\nfname=cave\nfname2=cave2\nenv=cavelight\ntitle=洞窟\nencount=30, 10\nreset_enable=2\nother=1\n",
     true, nullptr,
     [](const MapDefinition& d) {
       ASSERT_EQ(d.grids.count("map"), 1u);
       const MapGrid& g = d.grids.at("map");
       // The longest row sets the width. Row 0 has five cells, as 05 takes one, and row 1 has six,
       // so index 5 is padding. Cells run row by row: index 7 is row 1, column 1.
       EXPECT_EQ(g.width, 6);
       EXPECT_EQ(g.height, 3);
       EXPECT_TRUE(SameCell(g.cells[0], 2, 0, -1));   // ■
       EXPECT_TRUE(SameCell(g.cells[1], 4, 1, -1));   // □
       EXPECT_TRUE(SameCell(g.cells[2], 4, 1, 5));    // 05
       EXPECT_TRUE(SameCell(g.cells[5], 2, 0, -1));   // padded
       EXPECT_TRUE(SameCell(g.cells[7], 4, 3, -1));   // ＃
       EXPECT_TRUE(SameCell(g.cells[8], 1, 2, -1));   // ×
       EXPECT_TRUE(SameCell(g.cells[9], 5, 3, -1));   // ◇
       EXPECT_TRUE(SameCell(g.cells[11], 2, 1, -1));  // ◆
       EXPECT_TRUE(SameCell(g.cells[12], 6, 3, -1));
       EXPECT_TRUE(SameCell(g.cells[13], 7, 3, -1));
       EXPECT_TRUE(SameCell(g.cells[14], 8, 3, -1));
       EXPECT_TRUE(SameCell(g.cells[15], 9, 3, -1));
       EXPECT_TRUE(SameCell(g.cells[16], 2, 0, -1));  // full-width space
       ASSERT_EQ(d.units.size(), 1u);
       const MapUnitDef& u = d.units[0];
       EXPECT_EQ(u.key, 5);
       EXPECT_EQ(u.record, MapDefinitionFixture::kBlock);
       EXPECT_EQ(u.direction, 0);
       // Seven numbers follow the record and six are kept, so the 10 is dropped. The arrow before
       // them takes no place among the values.
       EXPECT_EQ(std::vector<std::int32_t>(u.values, u.values + 6), (std::vector<std::int32_t>{12, 1, 2, 3, 4, 9}));
       EXPECT_EQ(u.overrideKind, 0);
       EXPECT_EQ(d.fname, "cave");
       EXPECT_EQ(d.fname2, "cave2");
       EXPECT_EQ(d.env, "cavelight");
       // The title stays in CP932; the parser does not convert it.
       EXPECT_EQ(d.title, Sjis("洞窟"));
       EXPECT_EQ(d.encountMin, 30);  // put in order when the floor is built
       EXPECT_EQ(d.encountMax, 10);
       // The value 2 shows that the flag is not limited to 1. The unknown key after it does not
       // fail the parse.
       EXPECT_TRUE(d.resetEnable);
       EXPECT_TRUE(d.groupIds.empty());
       EXPECT_EQ(d.seed[0], 0);
     }},
    {"ragged rows are padded with walls that cannot be walked", "[map]\n□□□□\n□\n\n□07\n[unit]\n0=slime\n", true,
     nullptr,
     [](const MapDefinition& d) {
       // Index 4 starts the short row and 5 to 7 fill it up. Row 2 starts at 8, with 07 at 9 and
       // padding at 10 and 11.
       const MapGrid& g = d.grids.at("map");
       EXPECT_EQ(g.width, 4);
       EXPECT_EQ(g.height, 3);  // the blank line is no row
       EXPECT_TRUE(SameCell(g.cells[4], 4, 1, -1));
       for (int i : {5, 6, 7, 11}) EXPECT_TRUE(SameCell(g.cells[i], 2, 0, -1)) << i;
       EXPECT_TRUE(SameCell(g.cells[9], 4, 1, 7));
     }},
    {"an odd byte at a row's end is no cell", "[map]\n□□x\n[unit]\n0=slime\n", true, nullptr,
     [](const MapDefinition& d) { EXPECT_EQ(d.grids.at("map").width, 2); }},
    {"bad character", "[map]\n□ab□\n[unit]\n0=slime\n", false, "ab は無効なコードです。 data\\test.dat", nullptr},
    {"a digit beside a character", "[map]\n□1□\n[unit]\n0=slime\n", false, " は無効なコードです。", nullptr},
    {"key 100", "[map]\n□\n[unit]\n100=slime\n", false, "100 は無効なコードです。 data\\test.dat", nullptr},
    {"negative key", "[map]\n□\n[unit]\n-1=slime\n", false, "-1 は無効なコードです。", nullptr},
    {"two records on a line", "[map]\n□\n[unit]\n5=block 7 slime, 8 ← 9 gate\n", true, nullptr,
     [](const MapDefinition& d) {
       // Each record name starts a new unit under the same key, and what follows belongs to it
       // until the next name. The arrow between 8 and 9 does not break up the values. Without an
       // arrow the direction is 4, and without numbers the values are 0.
       ASSERT_EQ(d.units.size(), 3u);
       EXPECT_EQ(d.units[0].record, MapDefinitionFixture::kBlock);
       EXPECT_EQ(d.units[0].values[0], 7);
       EXPECT_EQ(d.units[0].direction, 4);
       EXPECT_EQ(d.units[1].record, MapDefinitionFixture::kSlime);
       EXPECT_EQ(d.units[1].values[0], 8);
       EXPECT_EQ(d.units[1].values[1], 9);
       EXPECT_EQ(d.units[1].direction, 6);
       EXPECT_EQ(d.units[2].record, MapDefinitionFixture::kGate);
       EXPECT_EQ(d.units[2].values[0], 0);
       for (const MapUnitDef& u : d.units) EXPECT_EQ(u.key, 5);
     }},
    {"override cells and a number as the record", "[map]\n□\n[unit]\n5=◇ 0\n6=＞ → 536870913 4\n", true, nullptr,
     [](const MapDefinition& d) {
       // The first number of a line without a record name is taken as the record, even after an
       // arrow or a cell symbol: 0 is kept as it is, and 536870913 is 0x20000001, the id of slime.
       // The 4 after it is then the first value.
       ASSERT_EQ(d.units.size(), 2u);
       EXPECT_EQ(d.units[0].record, 0);
       EXPECT_EQ(d.units[0].overrideKind, 5);
       EXPECT_EQ(d.units[0].overrideFlags, 3);
       EXPECT_EQ(d.units[1].record, MapDefinitionFixture::kSlime);
       EXPECT_EQ(d.units[1].overrideKind, 9);
       EXPECT_EQ(d.units[1].direction, 2);
       EXPECT_EQ(d.units[1].values[0], 4);
     }},
    {"a line without a record and an empty value warn", "[map]\n□\n[unit]\n5=↑ ◇\n6=\n7=slime\n", true,
     "warning unit-data no. 5",
     [](const MapDefinition& d) {
       // Keys 5 and 6 give no unit, yet the parse goes on and succeeds with key 7.
       ASSERT_EQ(d.units.size(), 1u);
       EXPECT_EQ(d.units[0].key, 7);
     }},
    {"group weights", "[map]\n□\n[unit]\n0=slime\n[data]\ngroup=3 0.5, 4 1.5 9\n", true, nullptr,
     [](const MapDefinition& d) {
       // Numbers are read in pairs of id and weight, the weight in thousandths: 0.5 gives 500 and
       // 1.5 gives 1500, together 2000. The 9 has no partner and adds nothing.
       EXPECT_EQ(d.groupIds, (std::vector<std::int32_t>{3, 4}));
       EXPECT_EQ(d.groupWeights, (std::vector<std::int32_t>{500, 1500}));
       EXPECT_EQ(d.groupTotal, 2000);
     }},
    {"seed", "[map]\n□\n[unit]\n0=slime\n[data]\nrandom_seed=11 -2 33\n", true, nullptr,
     [](const MapDefinition& d) {
       // Three numbers are given, so the fourth part of the seed stays 0.
       EXPECT_EQ(std::vector<std::int32_t>(d.seed, d.seed + 4), (std::vector<std::int32_t>{11, -2, 33, 0}));
     }},
    {"an empty file", "", false, "セクションが存在しません。 data\\test.dat", nullptr},
    {"lines before the first section", "fname=x\n[map]\n□\n[unit]\n0=slime\n", false,
     "マップ情報がありません。 data\\test.dat", nullptr},
    {"no [map]", "[unit]\n0=slime\n", false, "マップ情報がありません。 data\\test.dat", nullptr},
    {"an empty [map]", "[map]\n[unit]\n0=slime\n", false, "マップ情報がありません。 data\\test.dat [map]", nullptr},
    {"no [unit]", "[map]\n□\n[data]\nfname=x\n", false, "ユニット情報がありません。 data\\test.dat", nullptr},
};

TEST_F(MapDefinitionParse, FixtureTable) {
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new definition for each row, so that units or grids of the row before cannot satisfy or
    // spoil its checks.
    definition = MapDefinition();
    EXPECT_EQ(Parse(c.text), c.ok) << LogText();
    if (c.log) {
      EXPECT_TRUE(Logged(c.log)) << LogText();
    }
    if (c.check && c.ok) c.check(definition);
  }
}

TEST_F(MapDefinitionParse, AnEmptyValueWarnsWithItsKey) {
  EXPECT_TRUE(Parse("[map]\n□\n[unit]\n6=\n7=slime\n"));
  EXPECT_TRUE(Logged("warning key. 6"));
}

TEST_F(MapDefinitionParse, AValueLongerThanItsBufferIsReadCut) {
  // 255 bytes of the 325 are read; the numbers past the sixth are dropped either way.
  std::string line = "5=slime";
  // The value is "slime" and 40 times 8 bytes, 325 in all. The sixth number ends at byte 53, far
  // before the cut at 255, so it is read whole.
  for (int i = 0; i < 40; ++i) line += " 1234567";
  EXPECT_TRUE(Parse("[map]\n□\n[unit]\n" + line + "\n"));
  ASSERT_EQ(definition.units.size(), 1u);
  EXPECT_EQ(definition.units[0].values[5], 1234567);
}

// Records whose footprint no floor can hold are named (a damaged table); the table still loads.
TEST_F(MapDefinitionParse, DamagedDefDataRecordsAreNamed) {
  // Drops the records loaded by SetUp, so that the lookups below can only find those of the new
  // file.
  ClearDefData();
  DEFDATA records[3] = {};
  records[0] = {7, "fine", 1, 1, 0, 0, 0, 1, 0};
  records[1] = {8, "flat", 0, 1, 0, 0, 0, 1, 0};
  records[2] = {9, "huge", 2, 100000, 0, 0, 0, 1, 0};
  Put("data/dunEdit.dat", std::string(reinterpret_cast<const char*>(records), sizeof records));
  EXPECT_TRUE(LoadDefData());
  // The sound record is still found although the two after it are reported.
  EXPECT_EQ(FindDefDataId("fine"), 7);
  const std::string log = LogText();
  EXPECT_EQ(log.find("record 0"), std::string::npos) << log;
  EXPECT_NE(log.find("dunEdit.dat\": record 1 (id 8) is damaged: a footprint of 0 x 1"), std::string::npos) << log;
  EXPECT_NE(log.find("dunEdit.dat\": record 2 (id 9) is damaged: a footprint of 2 x 100000"), std::string::npos) << log;
  ClearDefData();
}

TEST_F(MapDefinitionParse, ADefDataTableOfAWrongSizeIsRefused) {
  ClearDefData();
  // One whole record of 64 bytes and one byte more: the whole file is refused, not just the odd
  // end.
  Put("data/dunEdit.dat", std::string(65, '\0'));
  EXPECT_FALSE(LoadDefData());
  EXPECT_NE(LogText().find("DEFDATA size error. \""), std::string::npos);
  EXPECT_NE(LogText().find("dunEdit.dat\": 65 bytes are not whole records of 64"), std::string::npos) << LogText();
  EXPECT_EQ(FindDefDataId("block"), -1);
  EXPECT_EQ(FindDefData(kBlock), nullptr);
  // A name that is not a placement record is then read as a number.
  EXPECT_TRUE(Parse("[map]\n□\n[unit]\n5=slime block\n"));
  // With the table loaded, block would start a second unit. Now it is read as slime's first value,
  // and a word without digits gives 0. The slime record comes from the unit table, which is still
  // loaded.
  ASSERT_EQ(definition.units.size(), 1u);
  EXPECT_EQ(definition.units[0].values[0], 0);
}

TEST_F(MapDefinitionParse, DefDataNamesCompareExactly) {
  EXPECT_EQ(FindDefDataId("block"), kBlock);
  EXPECT_EQ(FindDefDataId("Block"), -1);
  // A name that is only the start of a record's name does not match either.
  EXPECT_EQ(FindDefDataId("bloc"), -1);
  EXPECT_EQ(FindDefDataId(nullptr), -1);
  ASSERT_NE(FindDefData(kBlock), nullptr);
  EXPECT_EQ(FindDefData(kBlock)->width, 2);
}

class MapDefinitionRead : public MapDefinitionFixture {
 protected:
  // The definition is local and dropped, so these tests judge a read by its result and its log
  // alone.
  bool Read(const char* name, std::int32_t point) {
    ClearLogText();
    MapDefinition d;
    return ReadMapDefinition(name, point, &d);
  }
  // Searches for the text without conversion, unlike the parse fixture: the map_text constants are
  // matched byte for byte.
  bool Logged(const char* text) const { return LogText().find(text) != std::string::npos; }
};

TEST_F(MapDefinitionRead, ChecksEverythingBeforeAnythingIsBuilt) {
  Put("data/floor.dat", Sjis("[map]\n□03\n[unit]\n3=slime\n"));
  EXPECT_TRUE(Read("floor", 3));
  EXPECT_TRUE(Read("FLOOR.DAT", 3));  // any letter case, as every lookup of the game's files finds a name
  // The file is there and parses, but no cell of its grid carries point 4.
  EXPECT_FALSE(Read("floor", 4));
  EXPECT_TRUE(Logged(map_text::kNoFloor));
  EXPECT_FALSE(Read("missing", 3));
  EXPECT_TRUE(Logged(map_text::kNoFile));
  // Names with a folder, a drive or nothing in them fail without the message for a missing file,
  // which sets them apart from a plain name that is not found.
  for (const char* refused : {"..\\floor", "sub/floor", "c:floor", ""}) {
    EXPECT_FALSE(Read(refused, 3)) << refused;
    EXPECT_FALSE(Logged(map_text::kNoFile)) << refused;
  }
  EXPECT_FALSE(Read(nullptr, 3));
  // Emptying the tables is not enough, as they could be loaded again from the folder; without
  // dunUnit.dat that fails. This comes last because the reads above need the tables.
  gamedata::empty_dun_tables();
  std::filesystem::remove(std::filesystem::path(Game()) / "data" / "dunUnit.dat");
  EXPECT_FALSE(Read("floor", 3));
  EXPECT_TRUE(Logged(map_text::kInitFailed));
}

TEST_F(MapDefinitionRead, TheSameFileReadTwiceIsReadAfresh) {
  Put("data/floor.dat", Sjis("[map]\n□03\n[unit]\n3=slime\n"));
  EXPECT_TRUE(Read("floor", 3));
  // The new text is as long as the old one and only the point differs. A kept copy of the first
  // text would still find point 3 and miss point 4.
  Put("data/floor.dat", Sjis("[map]\n□04\n[unit]\n4=slime\n"));
  EXPECT_FALSE(Read("floor", 3));
  EXPECT_TRUE(Read("floor", 4));
}

}  // namespace
