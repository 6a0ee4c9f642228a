// Cursor sets: the record layout, the record count of whole and short files, and the
// "CursorImage" index kept inside the records that exist.
#include "cursor_fixture.h"

namespace {

TEST(CursorRecords, LayoutAndCountFollowTheFileSize) {
  CursorRecord r = MakeCursorRecord("Standard", "cursor");
  r.hotSpots[15] = CursorHotSpot{7, -3};
  r.animations[15] = CursorAnimation{5, 250};
  // The 360 bytes are 64 for the display name, 32 for the image name, 8 for the cell width and
  // height, then 16 hot spots and 16 animations of 8 bytes each. Index 15 is the last slot of both
  // arrays, so a wrong size in an earlier field shows up in the offsets checked below.
  std::vector<std::uint8_t> one = SerializeCursorRecords({r});
  ASSERT_EQ(one.size(), 360u);
  // Fields at their stored offsets, little-endian.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&one[64])), "cursor");
  EXPECT_EQ(one[96], kCell);
  EXPECT_EQ(one[104 + 15 * 8], 7);
  // -3 is stored in two's complement as FD FF FF FF, lowest byte first.
  EXPECT_EQ(one[104 + 15 * 8 + 4], 0xFD);
  EXPECT_EQ(one[232 + 15 * 8], 5);
  EXPECT_EQ(one[232 + 15 * 8 + 4], 250);

  struct Case {
    std::size_t size;
    std::size_t records;
  } cases[] = {{0, 0}, {359, 0}, {360, 1}, {719, 1}, {720, 2}, {725, 2}};
  // Three records give 1080 bytes, so the largest size passed below, 725, stays inside the buffer;
  // its last 5 bytes make no record.
  std::vector<std::uint8_t> bytes = SerializeCursorRecords({r, r, r});
  for (const auto& c : cases)
    EXPECT_EQ(ParseCursorRecords(bytes.data(), c.size).size(), c.records) << c.size << " bytes";
  EXPECT_TRUE(ParseCursorRecords(nullptr, 720).empty());
}

TEST(CursorRecords, NamesThatFillTheirFieldsAreClosed) {
  // No byte is zero, so neither name brings its own terminator. The parser has to give up the last
  // byte of each field, which leaves 63 of 64 and 31 of 32 characters.
  std::vector<std::uint8_t> bytes(360, 'A');
  std::vector<CursorRecord> records = ParseCursorRecords(bytes.data(), bytes.size());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::strlen(records[0].DisplayName()), 63u);
  EXPECT_EQ(std::strlen(records[0].ImageName()), 31u);
}

using CursorDefinitions = CursorFixture;

TEST_F(CursorDefinitions, StoredIndexIsKeptInsideTheRecords) {
  struct Case {
    int records;
    int stored;
    int used;
  } cases[] = {{3, 2, 2}, {3, 1, 1}, {1, 2, 0}, {3, 7, 2}, {3, -4, 0}};
  for (const auto& c : cases) {
    std::vector<CursorRecord> sets(static_cast<std::size_t>(c.records), MakeCursorRecord("set", "cursor"));
    ASSERT_TRUE(LoadSets(sets, c.stored));
    EXPECT_EQ(CursorRecords().size(), static_cast<std::size_t>(c.records));
    EXPECT_EQ(CursorSet(), c.used) << c.records << " records, stored " << c.stored;
    // The limited index is also written back to the settings: with 3 records a stored 7 becomes 2
    // and -4 becomes 0.
    EXPECT_EQ(g_Settings.CursorImage, c.used);
    ASSERT_NE(CurrentCursorRecord(), nullptr);
  }
  // The last case left three records loaded, so 99 is pulled down to index 2.
  SetCursorSet(99);
  EXPECT_EQ(CursorSet(), 2);
}

TEST_F(CursorDefinitions, MissingOrShortFileLeavesNoRecords) {
  g_Settings.CursorImage = 2;
  EXPECT_FALSE(LoadCursorDefinitions());
  EXPECT_TRUE(CursorRecords().empty());
  EXPECT_EQ(CurrentCursorRecord(), nullptr);
  EXPECT_NE(LogText().find("mainCursor.dat is not found."), std::string::npos);

  // A file shorter than one record loads, but holds no set.
  EXPECT_TRUE(LoadSets({MakeCursorRecord("set", "cursor")}, 2, 100));
  // Cutting 100 of 360 bytes leaves 260. A successful load therefore does not promise a record,
  // and CurrentCursorRecord() can still be null.
  EXPECT_TRUE(CursorRecords().empty());
  EXPECT_EQ(CurrentCursorRecord(), nullptr);
  EXPECT_FALSE(CursorImageApplies());
}

TEST_F(CursorDefinitions, DamagedFileIsNamedInTheLog) {
  struct Case {
    const char* what;
    void (*damage)(CursorRecord&);
    std::size_t cut;
    const char* line;
  } cases[] = {
      {"cut", [](CursorRecord&) {}, 100, "mainCursor.dat: 620 bytes is not a whole number of 360-byte records"},
      {"count", [](CursorRecord& r) { r.animations[2].frameCount = -5; }, 0,
       "mainCursor.dat: record 1 kind 2: impossible frame count -5"},
      {"interval", [](CursorRecord& r) { r.animations[4] = CursorAnimation{3, 0xFFFFFFF0u}; }, 0,
       "mainCursor.dat: record 1 kind 4: impossible frame interval 4294967280 ms"},
      {"cell", [](CursorRecord& r) { r.cellWidth = 0; }, 0, "mainCursor.dat: record 1: impossible cell size 0 x 4"},
  };
  for (const auto& c : cases) {
    std::vector<CursorRecord> sets(2, MakeCursorRecord("set", "cursor"));
    // Record 0 stays intact and the log counts from 0, hence "record 1" in the expected lines.
    // Damage is reported without making the load fail.
    c.damage(sets[1]);
    CreateLogFile();
    ASSERT_TRUE(LoadSets(sets, 0, c.cut));
    EXPECT_NE(LogText().find(c.line), std::string::npos) << c.what << "\n" << LogText();
  }
  CreateLogFile();
  ASSERT_TRUE(LoadSets(std::vector<CursorRecord>(2, MakeCursorRecord("set", "cursor")), 0));
  EXPECT_EQ(LogText().find("mainCursor.dat"), std::string::npos) << LogText();
}

}  // namespace
