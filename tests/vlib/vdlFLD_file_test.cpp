/*
 * Loads FLD tables by name through LoadFLDTable, from files the tests first put under the
 * fixture's folder or into an archive. Table builds well-formed file bytes, which the tests use as
 * they are or damage on purpose. The results are judged by record count, by the table's pointers
 * and by the log text. Files have to be in place, and archives mounted, before the load that looks
 * for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/files_fixture.h"
#include "vlib/vdlFLD.h"
#include "vlib/vdlFLDWriter.h"

namespace {

class FLDTableFile : public FilesFixture {
 protected:
  // The record bytes count up from 0, so a wrong start offset shows in the data: record 1 begins
  // with byte 4.
  static std::string Table(FLDFormat format, int records) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < records * 4; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    std::vector<std::uint8_t> file = MakeFLDFile(format, 4, bytes);
    return std::string(file.begin(), file.end());
  }
};


TEST_F(FLDTableFile, LoadsTheDataFolderTable) {
  Put("data/btRace.dat", Table(FLDFormat::fld1, 3));
  FLDTable table = LoadFLDTable("btRace", true, 4);
  ASSERT_EQ(table.count(4), 3u);
  // The fld1 header takes 16 bytes, and with 4-byte records first[4] opens the second record.
  EXPECT_EQ(table.first, static_cast<const std::uint8_t*>(table.buffer.get()) + 16);
  EXPECT_EQ(table.first[4], 4);

  Put("data/btExp.dat", Table(FLDFormat::headerless, 5));
  EXPECT_EQ(LoadFLDTable("btExp", false, 4).count(4), 5u);
}

TEST_F(FLDTableFile, KeepsTheBufferOfAnUnusableTable) {
  // Four bytes hold the magic but no size field, so the file is read yet yields no records.
  Put("data/btItem.dat", "FLD1");
  FLDTable table = LoadFLDTable("btItem", true, 4);
  EXPECT_NE(table.buffer.get(), nullptr);
  EXPECT_EQ(table.first, nullptr);
  EXPECT_EQ(table.end, nullptr);
  EXPECT_NE(LogText().find("vlib\\vdlFLD(80): error: unknown file format. btItem (" +
                           std::string(GetResourcePath(10, "btItem")) + ")\r\n"),
            std::string::npos)
      << LogText();
}

// A damaged table file is named in the log by its path, beside the table's name, and a short
// one says how long it should be.
TEST_F(FLDTableFile, DamagedFilesAreNamedWithTheirPath) {
  std::string shortTable = Table(FLDFormat::fld0, 142);  // 8 + 142 x 4 = 576 bytes
  // The size field still says 576 after the cut, which gives the mismatch expected below.
  shortTable.resize(300);
  Put("data/btItem.dat", shortTable);
  std::string recordSize = Table(FLDFormat::fld1, 2);
  // Byte 8 is the low byte of the recorded element size: 4 becomes 8 while the file size still
  // agrees.
  recordSize[8] = 8;
  Put("data/btSkill.dat", recordSize);
  // Only the magic changes; the size field stays right, so the load gets as far as the version
  // check.
  Put("data/btRace.dat", "FLDX" + Table(FLDFormat::fld0, 1).substr(4));
  const struct {
    const char* table;
    const char* line;    // up to the path
    const char* ending;  // after it
  } cases[] = {
      {"btItem", "vlib\\vdlFLD(85): error: file size. read size:300 wrote size:576 btItem (", ": 300 bytes, expected 576)"},
      {"btSkill", "vlib\\vdlFLD(113): error: element size. request size:4 recorded size:8 btSkill (", ")"},
      {"btRace", "vlib\\vdlFLD(126): error: unknown file version. btRace (", ")"},
  };
  for (const auto& c : cases) {
    ClearLogText();
    EXPECT_EQ(LoadFLDTable(c.table, true, 4).count(4), 0u);
    const std::string line = c.line + std::string(GetResourcePath(10, c.table)) + c.ending + "\r\n";
    EXPECT_NE(LogText().find(line), std::string::npos) << line << "\n" << LogText();
  }
}

TEST_F(FLDTableFile, MissingTablesAndUnsafeNamesGiveNoRecords) {
  FLDTable missing = LoadFLDTable("btNothing", true, 4);
  EXPECT_EQ(missing.buffer.get(), nullptr);
  EXPECT_EQ(missing.count(4), 0u);
  EXPECT_NE(LogText().find("btNothing.dat is not found."), std::string::npos) << LogText();

  // This file exists and holds two whole records, so a count of 0 cannot be put down to missing
  // data.
  Put("secret.dat", Table(FLDFormat::headerless, 2));
  EXPECT_EQ(LoadFLDTable("..\\secret", false, 4).count(4), 0u);
}

TEST_F(FLDTableFile, LoadsFromTheArchivesWhenTheDiskHasNone) {
  Put("game01.pak", ArchiveBytes({Folder("data", {File("btSkill.dat", Table(FLDFormat::fld0, 2))})}));
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  EXPECT_EQ(LoadFLDTable("btSkill", true, 4).count(4), 2u);
}

}  // namespace
