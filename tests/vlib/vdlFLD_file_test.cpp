#include <gtest/gtest.h>

#include <string>

#include "core/files/files_fixture.h"
#include "vlib/vdlFLD.h"
#include "vlib/vdlFLDWriter.h"

namespace {

class FLDTableFile : public FilesFixture {
 protected:
  static std::string Table(FLDFormat format, int records) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < records * 4; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    std::vector<std::uint8_t> file = MakeFLDFile(format, 4, bytes);
    return std::string(file.begin(), file.end());
  }
};

}  // namespace

TEST_F(FLDTableFile, LoadsTheDataFolderTable) {
  Put("data/btRace.dat", Table(FLDFormat::fld1, 3));
  FLDTable table = LoadFLDTable("btRace", true, 4);
  ASSERT_EQ(table.count(4), 3u);
  EXPECT_EQ(table.first, static_cast<const std::uint8_t*>(table.buffer.get()) + 16);
  EXPECT_EQ(table.first[4], 4);

  Put("data/btExp.dat", Table(FLDFormat::headerless, 5));
  EXPECT_EQ(LoadFLDTable("btExp", false, 4).count(4), 5u);
}

TEST_F(FLDTableFile, KeepsTheBufferOfAnUnusableTable) {
  Put("data/btItem.dat", "FLD1");
  FLDTable table = LoadFLDTable("btItem", true, 4);
  EXPECT_NE(table.buffer.get(), nullptr);
  EXPECT_EQ(table.first, nullptr);
  EXPECT_EQ(table.end, nullptr);
  EXPECT_NE(LogText().find("vlib\\vdlFLD(80): error: unknown file format. btItem\r\n"), std::string::npos)
      << LogText();
}

TEST_F(FLDTableFile, MissingTablesAndUnsafeNamesGiveNoRecords) {
  FLDTable missing = LoadFLDTable("btNothing", true, 4);
  EXPECT_EQ(missing.buffer.get(), nullptr);
  EXPECT_EQ(missing.count(4), 0u);
  EXPECT_NE(LogText().find("btNothing.dat is not found."), std::string::npos) << LogText();

  Put("secret.dat", Table(FLDFormat::headerless, 2));
  EXPECT_EQ(LoadFLDTable("..\\secret", false, 4).count(4), 0u);
}

TEST_F(FLDTableFile, LoadsFromTheArchivesWhenTheDiskHasNone) {
  Put("game01.pak", ArchiveBytes({Folder("data", {File("btSkill.dat", Table(FLDFormat::fld0, 2))})}));
  ASSERT_TRUE(MountArchives(GetResourcePath(0, "*.pak")));
  WaitForArchives();
  EXPECT_EQ(LoadFLDTable("btSkill", true, 4).count(4), 2u);
}
