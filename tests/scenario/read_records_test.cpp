// The read-page and choice records: page bits, the files' forms, damaged files kept aside, and
// answers written once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/files_fixture.h"
#include "core/settings.h"
#include "scenario/read_records.h"
#include "scenario/scenario_modes.h"

namespace {

// The records live in the process, not in the fixture, so they are reset before and after each
// test; otherwise one test's pages would count as read in the next.
class ReadRecordsTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    ResetReadRecordsForTest();
  }
  void TearDown() override {
    ResetReadRecordsForTest();
    FilesFixture::TearDown();
  }
  // Spelled out by hand rather than asked of the code under test, so the existence checks below
  // also pin the folder the records are written to.
  std::string SaveFolder() const { return folder_.File("home") + "/PellumorWorks/Vostrel/save"; }
  // Number 900 is the read-page file and 901 the choice file.
  std::string File(int number) const { return SaveFolder() + "/save" + std::to_string(number) + ".dat"; }
  void WriteFile(int number, const std::vector<std::uint8_t>& bytes) const {
    std::filesystem::create_directories(SaveFolder());
    ScratchFolder::Write(File(number), std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(ReadRecordsTest, PagesSetTheirBitsAndGrowTheEntry) {
  // The entry is named by the bare script name: folder and extension are dropped. Page 0 is bit 0
  // of byte 0, hence 0x01.
  EXPECT_TRUE(MarkPageRead("script\\prologue.scb", 0));
  ASSERT_EQ(ReadTextRecord().size(), 1u);
  EXPECT_EQ(ReadTextRecord()[0].script, "prologue");
  EXPECT_EQ(ReadTextRecord()[0].bits, std::vector<std::uint8_t>({0x01}));
  EXPECT_TRUE(IsCurrentPageUnread());
  EXPECT_TRUE(FlushReadText());
  EXPECT_TRUE(std::filesystem::exists(File(900)));

  EXPECT_TRUE(MarkPageRead("PROLOGUE", 17));  // names compare without case
  // Page 17 is bit 1 of byte 2 (17 = 2 * 8 + 1), so the entry grows to three bytes and the skipped
  // byte 1 is zero.
  EXPECT_EQ(ReadTextRecord()[0].bits, std::vector<std::uint8_t>({0x01, 0x00, 0x02}));
  EXPECT_FALSE(MarkPageRead("prologue", 0));
  EXPECT_FALSE(IsCurrentPageUnread());
  EXPECT_FALSE(FlushReadText());  // a page read before writes nothing
  EXPECT_FALSE(MarkPageRead("prologue", -1));

  // The file holds what was marked: a new run reads it back.
  FlushReadText();
  // Page 3 adds 0x08 to byte 0, which turns 0x01 into the 0x09 expected after the reload. It also
  // gives the flush something new to write.
  MarkPageRead("prologue", 3);
  ASSERT_TRUE(FlushReadText());
  // The reset forgets the record in memory but leaves the file, so page 17 can only be known as
  // read below if the file was loaded.
  ResetReadRecordsForTest();
  EXPECT_FALSE(MarkPageRead("prologue", 17));
  EXPECT_EQ(ReadTextRecord()[0].bits, std::vector<std::uint8_t>({0x09, 0x00, 0x02}));
}

TEST_F(ReadRecordsTest, AnUnreadPageEndsSkipModeUnlessUnseenPagesMaySkip) {
  const int saved = g_Settings.MsgSkipUnseen;
  for (int unseen : {0, 1}) {
    // Makes page 5 unread again; without it the second round would mark a page already read and
    // prove nothing about the setting.
    ResetReadRecordsForTest();
    g_Settings.MsgSkipUnseen = unseen;
    SkipModeFlag = 1;
    MarkPageRead("a", 5);
    // With 0 the unread page clears the flag, with 1 the flag stays set, so the expected flag
    // equals the setting.
    EXPECT_EQ(SkipModeFlag, unseen) << unseen;
  }
  SkipModeFlag = 0;
  g_Settings.MsgSkipUnseen = saved;
}

TEST_F(ReadRecordsTest, EveryTruncationOfBothFilesIsRefused) {
  // The entry without bits and the empty answer list put zero counts into both files.
  const std::vector<ReadTextEntry> pages = {{"a", {1, 2}}, {"bb", {}}};
  const std::vector<ChoiceEntry> choices = {{"a", {{1, -1}, {}}}, {"c", {{7}}}};
  const std::vector<std::uint8_t> pageFile = SerializeReadTextFile(pages);
  const std::vector<std::uint8_t> choiceFile = SerializeChoiceFile(choices);
  std::vector<ReadTextEntry> p;
  std::vector<ChoiceEntry> c;
  ASSERT_TRUE(ParseReadTextFile(pageFile.data(), pageFile.size(), &p));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].bits, pages[0].bits);
  ASSERT_TRUE(ParseChoiceFile(choiceFile.data(), choiceFile.size(), &c));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].choices, choices[0].choices);
  // Each proper prefix must fail, the empty one included, so the parser has to check the bytes
  // left before each read.
  for (std::size_t n = 0; n < pageFile.size(); ++n)
    EXPECT_FALSE(ParseReadTextFile(pageFile.data(), n, &p)) << n;
  for (std::size_t n = 0; n < choiceFile.size(); ++n)
    EXPECT_FALSE(ParseChoiceFile(choiceFile.data(), n, &c)) << n;
  // Counts far beyond the bytes held.
  const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(ParseReadTextFile(huge.data(), huge.size(), &p));
  EXPECT_FALSE(ParseChoiceFile(huge.data(), huge.size(), &c));
}

TEST_F(ReadRecordsTest, ADamagedFileIsKeptAsideAndTheRecordStartsEmpty) {
  // 0xFF marks pages 0 to 7 as read. Were the cut file believed, marking page 0 would return
  // false.
  std::vector<std::uint8_t> file = SerializeReadTextFile({{"a", {0xFF}}});
  file.resize(file.size() - 1);
  WriteFile(900, file);
  EXPECT_TRUE(MarkPageRead("a", 0));  // the damaged record is not believed
  EXPECT_TRUE(std::filesystem::exists(File(900) + ".bad"));
  EXPECT_NE(LogText().find("is damaged"), std::string::npos);
  // Written after the page record was already in use: the choice file is loaded separately, at the
  // first choice recorded.
  WriteFile(901, {1, 0, 0});
  EXPECT_TRUE(RecordChoice("a", 0, 3));
  EXPECT_TRUE(std::filesystem::exists(File(901) + ".bad"));
}

TEST_F(ReadRecordsTest, AnAnswerGivenTwiceIsWrittenOnce) {
  EXPECT_TRUE(RecordChoice("script\\day1.scb", 2, 5));
  ASSERT_TRUE(std::filesystem::exists(File(901)));
  // With the file gone, its return or absence shows whether the next call wrote.
  std::filesystem::remove(File(901));
  // True means the answer is in the record, not that a write took place.
  EXPECT_TRUE(RecordChoice("DAY1", 2, 5));
  EXPECT_FALSE(std::filesystem::exists(File(901)));  // nothing new: no write
  // -1 is a valid answer, whereas a choice number of -1 is refused below.
  EXPECT_TRUE(RecordChoice("day1", 2, -1));
  EXPECT_TRUE(std::filesystem::exists(File(901)));
  EXPECT_FALSE(RecordChoice("day1", -1, 0));
  ASSERT_EQ(ChoiceRecord().size(), 1u);
  // Choice 2 is the third list; choices 0 and 1 are filled in as empty ones.
  ASSERT_EQ(ChoiceRecord()[0].choices.size(), 3u);
  EXPECT_EQ(ChoiceRecord()[0].choices[2], std::vector<std::int32_t>({5, -1}));
}

// Both records grow by the numbers scripts give: up to the bounds they grow, past them nothing
// is recorded and the log names the command (`_page` 2^31 - 1 once grew a record by 256 MB,
// `_select` 2^31 - 1 would have grown one by 48 GB).
TEST_F(ReadRecordsTest, PagesAndChoicesPastTheirBoundsAreNotRecorded) {
  EXPECT_TRUE(MarkPageRead("a", kMaxRecordedPage));
  ASSERT_EQ(ReadTextRecord().size(), 1u);
  // 1048575 / 8 + 1 = 131072 bytes, the most one script's entry can take.
  EXPECT_EQ(ReadTextRecord()[0].bits.size(), static_cast<std::size_t>(kMaxRecordedPage) / 8 + 1);
  for (int page : {kMaxRecordedPage + 1, 2147483647}) {
    EXPECT_FALSE(MarkPageRead("a", page)) << page;
    // A script not seen before must not gain even an empty entry, which the record size of 1 below
    // confirms.
    EXPECT_FALSE(MarkPageRead("b", page)) << page;
  }
  EXPECT_EQ(ReadTextRecord().size(), 1u);
  EXPECT_EQ(ReadTextRecord()[0].bits.size(), static_cast<std::size_t>(kMaxRecordedPage) / 8 + 1);

  EXPECT_TRUE(RecordChoice("a", kMaxRecordedChoice, 1));
  for (int choice : {kMaxRecordedChoice + 1, 2147483647}) {
    EXPECT_FALSE(RecordChoice("a", choice, 1)) << choice;
    EXPECT_FALSE(RecordChoice("b", choice, 1)) << choice;
  }
  ASSERT_EQ(ChoiceRecord().size(), 1u);
  EXPECT_EQ(ChoiceRecord()[0].choices.size(), static_cast<std::size_t>(kMaxRecordedChoice) + 1);
  const std::string log = LogText();
  EXPECT_NE(log.find("_page: page 2147483647 of \"b\" is not recorded as read (0 to 1048575)."), std::string::npos)
      << log;
  EXPECT_NE(log.find("_select: choice 65536 of \"a\" is not recorded (0 to 65535)."), std::string::npos) << log;
}

}  // namespace
