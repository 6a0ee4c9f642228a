#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../core/files/files_fixture.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "frontend/title/title_data.h"
#include "platform/files/disk_path.h"

namespace {

std::string Records(std::initializer_list<const char*> texts) {
  std::string out;
  for (const char* t : texts) {
    std::string record(64, '\0');
    std::memcpy(record.data(), t, std::min<std::size_t>(std::strlen(t), 64));
    out += record;
  }
  return out;
}

std::string Word(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

class TitleDataTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    ResetTitleData();
  }
  void TearDown() override {
    ResetTitleData();
    FilesFixture::TearDown();
  }
  std::string Data(const char* name) const { return GetResourcePath(10, name); }
  // Names "a+b", a placeholder, "c" with a 0x1234 scramble code and the flag file of save 99.
  void LoadGallery() {
    Put("data/code.dat", Word(0x1234));
    Put("data/names.dat", Records({"a.png+b.png", "*hidden+e.png", "c.png"}));
    ASSERT_TRUE(LoadTitleScrambleCode(Data("code").c_str()));
    ASSERT_TRUE(LoadTitleNames(Data("names").c_str()));
    ASSERT_TRUE(LoadTitleFlags(GetResourcePath(6, 99)));
  }
};

TEST(TitleScramble, RoundTripsEveryLengthWithAPlainTail) {
  for (std::size_t n = 0; n <= 9; ++n) {
    std::vector<std::uint8_t> seen(n);
    for (std::size_t i = 0; i < n; ++i) seen[i] = static_cast<std::uint8_t>('a' + i);
    const auto file = BuildTitleFlagFile(seen, 0xDEADBEEF, 0x13572468);
    ASSERT_EQ(file.size(), 8 + n);
    EXPECT_EQ(file[0], 2);
    // Whole words change; the tail of fewer than four bytes stays plain.
    const std::size_t whole = n / 4 * 4;
    if (whole) {
      EXPECT_NE(std::memcmp(file.data() + 8, seen.data(), whole), 0) << n;
    }
    // An empty vector's data() may be null: the tail is compared as ranges, not with memcmp.
    EXPECT_TRUE(std::equal(file.begin() + 8 + whole, file.end(), seen.begin() + whole, seen.end())) << n;
    std::vector<std::uint8_t> body(file.begin() + 8, file.end());
    body.reserve(1);  // an empty body is still a body
    std::int32_t mode = 2;
    ASSERT_TRUE(ScrambleTitleFlagBody(mode, 0xDEADBEEF, n, body.data(), 0x13572468));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(body, seen) << n;
  }
}

TEST(TitleScramble, ModesAndTheRunningValue) {
  // Mode 2 inverts the seed before word 0, then adds the code for each word.
  std::uint8_t body[8] = {};
  std::int32_t mode = 2;
  ASSERT_TRUE(ScrambleTitleFlagBody(mode, 0xFFFFFFFF, 8, body, 1));
  EXPECT_EQ(body[0], 1);
  EXPECT_EQ(body[4], 2);
  // Mode 1 turns a zero seed into 1.
  std::uint8_t one[4] = {};
  mode = 1;
  ASSERT_TRUE(ScrambleTitleFlagBody(mode, 0, 4, one, 0));
  EXPECT_EQ(one[0], 1);
  mode = 3;
  EXPECT_FALSE(ScrambleTitleFlagBody(mode, 0, 4, one, 0));
  mode = 1;
  EXPECT_FALSE(ScrambleTitleFlagBody(mode, 0, 4, nullptr, 0));
}

TEST_F(TitleDataTest, TheFlagFileRoundTripsAndDropsUnknownNames) {
  LoadGallery();
  EXPECT_TRUE(SetMeFlag("B.PNG", true));
  EXPECT_TRUE(SetMeFlag("c.png", true));
  EXPECT_TRUE(SetMeFlag("c.png", true));  // already marked: the list does not grow
  EXPECT_FALSE(SetMeFlag("hidden", true));
  EXPECT_FALSE(SetMeFlag("*hidden", true));
  EXPECT_FALSE(SetMeFlag("e.png", true));  // listed only by a placeholder
  EXPECT_EQ(std::string(g_TitleData.seenList.begin(), g_TitleData.seenList.end()), std::string("B.PNG\0c.png\0", 12));
  EXPECT_EQ(TitleNameState(0), 2);
  EXPECT_EQ(TitleNameState(1), -1);
  EXPECT_EQ(TitleNameState(2), 2);

  // A new run whose name table no longer lists c.png.
  ResetTitleData();
  Put("data/names.dat", Records({"a.png+b.png", "*hidden", "d.png"}));
  ASSERT_TRUE(LoadTitleScrambleCode(Data("code").c_str()));
  ASSERT_TRUE(LoadTitleNames(Data("names").c_str()));
  ASSERT_TRUE(LoadTitleFlags(GetResourcePath(6, 99)));
  EXPECT_TRUE(FindFlag("b.png"));
  EXPECT_FALSE(FindFlag("a.png"));
  EXPECT_FALSE(FindFlag("d.png"));
  EXPECT_EQ(GetTitleFlagByte(0), 2);
  EXPECT_EQ(TitleNameState(2), 1);
  EXPECT_EQ(std::string(g_TitleData.seenList.begin(), g_TitleData.seenList.end()), std::string("B.PNG\0", 6));
}

TEST_F(TitleDataTest, FlagFileFailures) {
  Put("data/names.dat", Records({"a.png"}));
  ASSERT_TRUE(LoadTitleNames(Data("names").c_str()));
  EXPECT_FALSE(LoadTitleFlags(GetResourcePath(6, 99)));  // no scramble code
  EXPECT_TRUE(g_TitleData.flags.empty());
  Put("data/code.dat", Word(7));
  ASSERT_TRUE(LoadTitleScrambleCode(Data("code").c_str()));
  const std::string path = GetResourcePath(6, 99);
  ASSERT_TRUE(LoadTitleFlags(path.c_str()));  // no file yet: all clear, nothing written
  EXPECT_FALSE(WriteTitleFlags());            // nothing seen yet
  EXPECT_TRUE(SetMeFlag("a.png", true));
  ASSERT_TRUE(LoadTitleFlags(path.c_str()));
  EXPECT_EQ(GetTitleFlagByte(0), 1);
  EXPECT_EQ(GetTitleFlagByte(5), 0);
  // A mode other than 0, 1 or 2 fails and leaves the table all clear.
  const std::string bad = Word(5) + Word(0) + "a.png";
  ASSERT_TRUE(SaveFileSafely(path.c_str(), bad.data(), static_cast<DWORD>(bad.size())));
  EXPECT_FALSE(LoadTitleFlags(path.c_str()));
  EXPECT_EQ(GetTitleFlagByte(0), 0);
  // A plain file (mode 0) is read as it stands.
  const std::string plain = Word(0) + Word(0) + "a.png";
  ASSERT_TRUE(SaveFileSafely(path.c_str(), plain.data(), static_cast<DWORD>(plain.size())));
  EXPECT_TRUE(LoadTitleFlags(path.c_str()));
  EXPECT_EQ(GetTitleFlagByte(0), 1);
  SetTitleFlagByte(5, 1);  // outside: nothing
  SetTitleFlagByte(0, 300);
  EXPECT_EQ(GetTitleFlagByte(0), 44);
}

// The flag file is written at every newly seen item: one that cannot be written (a folder in
// its place) is said once, naming it and why, and what was seen meanwhile reaches the file
// with the next write that goes through.
TEST_F(TitleDataTest, AFlagFileThatCannotBeWrittenIsSaidOnce) {
  LoadGallery();
  const auto native = *platform::DiskPathFor(GetResourcePath(6, 99));
  std::filesystem::create_directories(native + "/inside");
  ClearLogText();
  EXPECT_TRUE(SetMeFlag("a.png", true));
  EXPECT_TRUE(SetMeFlag("c.png", true));
  const std::string told = "save099.dat cannot be written (not a regular file)";
  const std::string log = LogText();
  EXPECT_NE(log.find(told), std::string::npos) << log;
  EXPECT_EQ(log.find(told), log.rfind(told)) << log;
  std::filesystem::remove_all(native);
  EXPECT_TRUE(SetMeFlag("b.png", true));
  ResetTitleData();
  LoadGallery();
  EXPECT_TRUE(FindFlag("a.png"));
  EXPECT_TRUE(FindFlag("c.png"));
}

TEST_F(TitleDataTest, RecordFilesAreReadWithinTheirRecords) {
  Put("data/long.dat", std::string(64, 'x') + Records({"b"}));
  ASSERT_TRUE(LoadTitleNames(Data("long").c_str()));
  ASSERT_EQ(g_TitleData.names.size(), 2u);
  EXPECT_EQ(g_TitleData.names[0], std::string(64, 'x'));
  Put("data/short.dat", "abc");
  EXPECT_FALSE(LoadTitleNames(Data("short").c_str()));
  EXPECT_EQ(g_TitleData.names.size(), 2u);
  EXPECT_TRUE(LoadTitleBalloons(Data("missing").c_str()));
  EXPECT_FALSE(LoadTitleBalloons(Data("short").c_str()));
  EXPECT_EQ(TitleBalloonText(0), std::string());
  // A failed page load clears the page table only.
  Put("data/pages.dat", Word(3) + Word(-1u));
  ASSERT_TRUE(LoadTitlePages(Data("pages").c_str()));
  EXPECT_EQ(g_TitleData.pageCounts, (std::vector<std::int32_t>{3, -1}));
  EXPECT_FALSE(LoadTitlePages(Data("short").c_str()));
  EXPECT_TRUE(g_TitleData.pageCounts.empty());
  EXPECT_EQ(g_TitleData.names.size(), 2u);
  EXPECT_FALSE(LoadTitleScrambleCode(Data("missing").c_str()));
  EXPECT_NE(LogText().find("Title: LoadScranbleCode error."), std::string::npos);
}

TEST_F(TitleDataTest, NinthNameIsNeverMarkedAndLogsOncePerSearch) {
  Put("data/code.dat", Word(1));
  Put("data/names.dat", Records({"1+2+3+4+5+6+7+8+9", "9"}));
  ASSERT_TRUE(LoadTitleScrambleCode(Data("code").c_str()));
  ASSERT_TRUE(LoadTitleNames(Data("names").c_str()));
  ASSERT_TRUE(LoadTitleFlags(GetResourcePath(6, 1)));
  ClearLogText();
  EXPECT_TRUE(SetMeFlag("9", false));
  EXPECT_EQ(GetTitleFlagByte(1), 1);
  EXPECT_EQ(GetTitleFlagByte(0), 0);
  EXPECT_TRUE(SetMeFlag("8", false));
  EXPECT_EQ(GetTitleFlagByte(0), 0x80);
  const std::string log = LogText();
  EXPECT_NE(log.find("Title: SetMeFlag error: item(\"1+2+3+4+5+6+7+8+9\") fname(\"9\")"), std::string::npos);
  EXPECT_EQ(log.find("fname(\"8\")"), std::string::npos);
}

TEST_F(TitleDataTest, PagesWrapAndNeedASection) {
  EXPECT_EQ(GetTitlePage(), -1);
  SetTitlePage(2);  // no section: nothing
  EXPECT_TRUE(g_TitleData.pages.empty());
  SetTitleSection(1);
  SetTitlePageMax(3);
  struct Case {
    int start, step, expected;
  } cases[] = {{3, 1, 1}, {1, -1, 3}, {2, 1, 3}, {-1, 1, 3}, {-1, -1, 3}};
  for (const Case& c : cases) {
    SetTitlePage(c.start);
    StepTitlePage(c.step);
    EXPECT_EQ(GetTitlePage(), c.expected) << c.start << " " << c.step;
  }
  SetTitlePageMax(-1);
  SetTitlePage(2);
  StepTitlePage(1);
  EXPECT_EQ(GetTitlePage(), 2);
}

// A section a script names grows the page tables up to it, and no further than the bound:
// SetTitleMode(2^31 - 1) and a page once grew a table to 8 GB.
TEST_F(TitleDataTest, PageTablesGrowOnlyUpToTheSectionBound) {
  SetTitleSection(kMaxTitleSection);
  SetTitlePageMax(4);
  SetTitlePage(2);
  EXPECT_EQ(g_TitleData.pages.size(), static_cast<std::size_t>(kMaxTitleSection) + 1);
  EXPECT_EQ(GetTitlePage(), 2);
  for (int section : {kMaxTitleSection + 1, 2147483647}) {
    SetTitleSection(section);
    SetTitlePageMax(3);
    SetTitlePage(1);
    EXPECT_EQ(GetTitlePage(), -1) << section;
    EXPECT_EQ(g_TitleData.pages.size(), static_cast<std::size_t>(kMaxTitleSection) + 1) << section;
    EXPECT_EQ(g_TitleData.pageCounts.size(), static_cast<std::size_t>(kMaxTitleSection) + 1) << section;
  }
  const std::string log = LogText();
  EXPECT_NE(log.find("SetTitlePageMax: title section 2147483647 refused (0 to 255)."), std::string::npos) << log;
  EXPECT_NE(log.find("SetTitlePage: title section 256 refused (0 to 255)."), std::string::npos) << log;
}

}  // namespace
