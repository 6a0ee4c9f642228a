/*
 * Checks the settings store, which offers registry-style typed values by key and name and keeps
 * them in a text file. Most tests write through the registry calls, then read back directly, after
 * Restart, or by looking at the file itself. Others prepare the file or its neighbours first and
 * let the next registry call find them. The fixture supplies the scratch folder, the settings path
 * and the log that these checks share.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "core/registry.h"
#include "settings_fixture.h"

namespace {

using RegistryTest = SettingsFixture;

// Text counts its terminator, so abc is 4 bytes. A string list counts every terminator plus the
// closing one: a, 0, b, 0, 0 makes 5, and an empty list still takes 2. Binary data has no size of
// its own and gives 0, so its writer must pass one.
TEST(RegistryValueSize, FollowsTheTypeRules) {
  struct Case {
    DWORD type;
    const char* data;
    DWORD expected;
  } cases[] = {
      {REG_SZ, "abc", 4},
      {REG_SZ, "", 1},
      {REG_DWORD, "", 4},
      {REG_QWORD, "", 8},
      {REG_MULTI_SZ, "a\0b\0\0", 5},
      {REG_MULTI_SZ, "\0\0", 2},
      {REG_MULTI_SZ, "ab\0\0", 4},
      {REG_BINARY, "abc", 0},
      {REG_NONE, "abc", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegistryValueSize(c.type, c.data), c.expected) << c.type << " " << c.data;
}

TEST_F(RegistryTest, DefaultValuesAreNotStoredUntilChangedOnce) {
  // The arguments are the value, then its default. Equal to the default with nothing stored, the
  // write is skipped and answers -1, without even creating the file.
  EXPECT_EQ(WriteRegistryDword(8, 8, "main", "TextSpeed"), -1);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_FALSE(HasRegistryValue("main", "TextSpeed"));

  EXPECT_EQ(WriteRegistryDword(5, 8, "main", "TextSpeed"), 1);
  // The default must be written this time, or the stored 5 would remain in force.
  EXPECT_EQ(WriteRegistryDword(8, 8, "main", "TextSpeed"), 1);  // now stored: back to default
  std::int32_t v = 0;
  ASSERT_TRUE(ReadRegistryValue("main", "TextSpeed", &v, 4));
  EXPECT_EQ(v, 8);
}

TEST_F(RegistryTest, ValuesSurviveARestart) {
  const std::uint8_t rect[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(WriteRegistryValue("main", "WindowRect", REG_BINARY, rect, 16));
  ASSERT_EQ(WriteRegistryDword(0xFFFFFFFFu, 0, "main", "EvrMode2"), 1);
  // The text holds bytes above 0x7F, a backslash, a quote and a bracket, which a quoted text
  // format could confuse with its own syntax. Size 0 lets the type decide the length: 10 bytes and
  // the terminator make the 11 read back below.
  ASSERT_TRUE(WriteRegistryValue("custom", "Title", REG_SZ, "\x83\x65\x83\x58\x83\x67 \\\"]", 0));
  ASSERT_TRUE(WriteRegistryValue("custom", "List", REG_MULTI_SZ, "a\0b\0\0", 0));
  const std::uint64_t big = 0x0123456789ABCDEFull;
  ASSERT_TRUE(WriteRegistryValue("custom", "Big", REG_QWORD, &big, 0));
  // A type number outside the usual ones must be kept with its bytes, and a null pointer with size
  // 0 is a valid empty value, distinct from a missing one.
  ASSERT_TRUE(WriteRegistryValue("voice", "Odd", 0x20, "xy", 2));
  ASSERT_TRUE(WriteRegistryValue("voice", "Empty", REG_BINARY, nullptr, 0));
  Restart();

  std::uint8_t got[16] = {};
  DWORD count = 0;
  ASSERT_TRUE(ReadRegistryValue("main", "WindowRect", got, 16, &count));
  EXPECT_EQ(count, 16u);
  EXPECT_EQ(std::memcmp(got, rect, 16), 0);
  std::int32_t evr = 0;
  ASSERT_TRUE(ReadRegistryValue("main", "EvrMode2", &evr, 4));
  // A DWORD of 0xFFFFFFFF has the same bits as -1 in a signed 32-bit integer.
  EXPECT_EQ(evr, -1);
  char text[32] = {};
  ASSERT_TRUE(ReadRegistryValue("custom", "Title", text, sizeof text, &count));
  EXPECT_STREQ(text, "\x83\x65\x83\x58\x83\x67 \\\"]");
  EXPECT_EQ(count, 11u);
  char list[8] = {};
  ASSERT_TRUE(ReadRegistryValue("custom", "List", list, sizeof list, &count));
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(std::memcmp(list, "a\0b\0\0", 5), 0);
  std::uint64_t q = 0;
  ASSERT_TRUE(ReadRegistryValue("custom", "Big", &q, 8));
  EXPECT_EQ(q, big);
  char odd[2] = {};
  ASSERT_TRUE(ReadRegistryValue("voice", "Odd", odd, 2, &count));
  EXPECT_EQ(std::string(odd, 2), "xy");
  ASSERT_TRUE(ReadRegistryValue("voice", "Empty", odd, 2, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(RegistryTest, ReadsAreLimitedAndLeaveTheRestOfTheBuffer) {
  const std::int32_t hsv[4] = {10, 20, 30, 40};
  ASSERT_TRUE(WriteRegistryValue("main", "WndColorHSV", REG_BINARY, hsv, 16));
  std::int32_t buf[4] = {-1, -1, -1, -1};
  DWORD count = 99;
  // The value has 16 bytes but the buffer size given is 4, so only the first number arrives and
  // the count reports the bytes copied, not those stored.
  ASSERT_TRUE(ReadRegistryValue("main", "WndColorHSV", buf, 4, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(buf[0], 10);
  EXPECT_EQ(buf[1], -1);

  ASSERT_EQ(WriteRegistryDword(7, 0, "main", "Short"), 1);
  std::int32_t wide[2] = {-1, -1};
  ASSERT_TRUE(ReadRegistryValue("main", "Short", wide, 8, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(wide[0], 7);
  EXPECT_EQ(wide[1], -1);

  std::int32_t zeroSize = 0;
  // Size 0 does not mean an empty buffer: the whole 4-byte value is copied, so the caller must
  // have room for it.
  ASSERT_TRUE(ReadRegistryValue("main", "Short", &zeroSize, 0, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(zeroSize, 7);

  count = 99;
  // A failed read sets the count to 0, so a stale 99 cannot pass for a length.
  EXPECT_FALSE(ReadRegistryValue("main", "Missing", buf, 4, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndReadingCreatesNothing) {
  std::int32_t v = 0;
  EXPECT_FALSE(ReadRegistryValue("nokey", "x", &v, 4));
  EXPECT_FALSE(HasRegistryValue("nokey", "x"));
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

  ASSERT_EQ(WriteRegistryDword(3, 0, "Main", "CaptureFormat"), 1);
  EXPECT_TRUE(HasRegistryValue("MAIN", "captureformat"));
  ASSERT_EQ(WriteRegistryDword(4, 0, "main", "CAPTUREFORMAT"), 1);
  ASSERT_TRUE(ReadRegistryValue("main", "CaptureFormat", &v, 4));
  EXPECT_EQ(v, 4);
  // One value, keeping the spelling it was first stored with.
  std::string file = ScratchFolder::Read(SettingsFile());
  // The second write changed the value to 4 under another spelling, yet the file keeps the first
  // name and gains no second entry.
  EXPECT_NE(file.find("\"CaptureFormat\"=dword:00000004"), std::string::npos) << file;
  EXPECT_EQ(file.find("CAPTUREFORMAT"), std::string::npos);
}

TEST_F(RegistryTest, NullAndEmptySubKeyNameTheSettingsKeyItself) {
  ASSERT_EQ(WriteRegistryDword(1, 0, nullptr, "Top"), 1);
  EXPECT_TRUE(HasRegistryValue("", "Top"));
  EXPECT_FALSE(HasRegistryValue("main", "Top"));
  // A null value name and an empty one are the same name, so this value is found with "" below.
  ASSERT_TRUE(WriteRegistryValue("main", nullptr, REG_SZ, "unnamed", 0));
  char buf[16] = {};
  EXPECT_TRUE(ReadRegistryValue("main", "", buf, sizeof buf));
  EXPECT_STREQ(buf, "unnamed");
}

TEST_F(RegistryTest, DeleteRemovesOnlyThatValue) {
  ASSERT_EQ(WriteRegistryDword(1, 0, "main", "A"), 1);
  ASSERT_EQ(WriteRegistryDword(2, 0, "main", "B"), 1);
  EXPECT_TRUE(DeleteRegistryValue("main", "a"));
  // The second delete answers false because the value is already gone; a key that was never made
  // answers the same way.
  EXPECT_FALSE(DeleteRegistryValue("main", "a"));
  EXPECT_FALSE(DeleteRegistryValue("other", "a"));
  Restart();
  EXPECT_FALSE(HasRegistryValue("main", "A"));
  EXPECT_TRUE(HasRegistryValue("main", "B"));
}

TEST_F(RegistryTest, FileIsPrivateAndWrittenWithoutLeftovers) {
  ASSERT_EQ(WriteRegistryDword(1, 0, "main", "A"), 1);
  struct stat st;
  ASSERT_EQ(::stat(SettingsFile().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(folder_.File("config"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST_F(RegistryTest, TemporariesOfAWriteCutShortGoAtTheNextStart) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_.File("config"));
  // A temporary is the settings name plus a dot and six letters or digits. The .bak suffix is too
  // short and .a1B2c3x one character too long, so both must stay however old they are.
  const std::string stale = SettingsFile() + ".a1B2c3", fresh = SettingsFile() + ".zZ9yY8",
                    other = SettingsFile() + ".bak", longer = SettingsFile() + ".a1B2c3x";
  for (const std::string& f : {stale, fresh, other, longer}) ScratchFolder::Write(f, "\"half\"=dword:0");
  // Left by an earlier run: older than this one.
  for (const std::string& f : {stale, other, longer})
    fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // A time after the start marks this file as being written by the current run, so its matching
  // name alone must not get it deleted.
  fs::last_write_time(fresh, fs::file_time_type::clock::now() + std::chrono::hours(1));
  Restart();
  std::int32_t v = 0;
  // The leftover's content must not be taken for settings either.
  EXPECT_FALSE(ReadRegistryValue("main", "half", &v, 4));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));   // a write of this run is never touched
  EXPECT_TRUE(fs::exists(other));   // not a temporary's name
  EXPECT_TRUE(fs::exists(longer));
}

TEST_F(RegistryTest, ChangesByAnotherProgramAreSeen) {
  ASSERT_EQ(WriteRegistryDword(1, 0, "custom", "A"), 1);
  std::string edited = ScratchFolder::Read(SettingsFile());
  // The custom section is the only one in the file, so a line added at the end belongs to it. The
  // four bytes are little-endian and read as 1.
  edited += "\"KeyCustom\"=hex:01,00,00,00\n";
  ScratchFolder::Write(SettingsFile() + ".new", edited);
  // The edit arrives by rename, replacing the file whole while the store is in use, and the next
  // read has to notice it.
  std::filesystem::rename(SettingsFile() + ".new", SettingsFile());
  std::int32_t v = 0;
  ASSERT_TRUE(ReadRegistryValue("custom", "KeyCustom", &v, 4));
  EXPECT_EQ(v, 1);
}

TEST_F(RegistryTest, CorruptFileGivesDefaultsOneLogLineAndIsKept) {
  std::filesystem::create_directories(folder_.File("config"));
  // The header and section are well formed; only zz fails, as it is not a hexadecimal number. One
  // bad value is enough to set the whole file aside.
  const std::string garbage = "VOSTREL-SETTINGS 1\n[main]\n\"TextSpeed\"=dword:zz\n";
  ScratchFolder::Write(SettingsFile(), garbage);

  std::int32_t v = 42;
  EXPECT_FALSE(ReadRegistryValue("main", "TextSpeed", &v, 4));
  // A failed read leaves the caller's variable alone, so a default placed there beforehand
  // survives.
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(ReadRegistryValue("main", "Other", &v, 4));
  // With the bad file moved away nothing is stored, and 3 differs from the default 8, so a new
  // file is started.
  ASSERT_EQ(WriteRegistryDword(3, 8, "main", "TextSpeed"), 1);

  EXPECT_EQ(ScratchFolder::Read(SettingsFile() + ".bad"), garbage);
  ASSERT_TRUE(ReadRegistryValue("main", "TextSpeed", &v, 4));
  EXPECT_EQ(v, 3);
  std::string log = LogText();
  EXPECT_NE(log.find("Settings: "), std::string::npos) << log;
  EXPECT_NE(log.find("settings.cfg.bad"), std::string::npos) << log;
  // The first and last occurrence being the same position proves that the later reads and the
  // write added no second notice.
  EXPECT_EQ(log.find("Settings: "), log.rfind("Settings: ")) << "one line only: " << log;
}

TEST_F(RegistryTest, SecondBadFileDoesNotReplaceTheFirst) {
  std::filesystem::create_directories(folder_.File("config"));
  ScratchFolder::Write(SettingsFile() + ".bad", "first");
  ScratchFolder::Write(SettingsFile(), "second");
  EXPECT_FALSE(HasRegistryValue("main", "x"));
  EXPECT_EQ(ScratchFolder::Read(SettingsFile() + ".bad"), "first");
  // The .bad name is taken, so the next one gets a number and the earlier evidence is kept.
  EXPECT_EQ(ScratchFolder::Read(SettingsFile() + ".bad1"), "second");
}

TEST_F(RegistryTest, UnreadableFileIsMovedAsideToo) {
  // A folder where the file should be cannot be read as settings.
  std::filesystem::create_directories(SettingsFile());
  EXPECT_FALSE(HasRegistryValue("main", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile() + ".bad"));
  // Moving the folder aside frees the path, so this write can create a regular file there.
  EXPECT_EQ(WriteRegistryDword(1, 0, "main", "x"), 1);
  EXPECT_NE(LogText().find("not a regular file"), std::string::npos);
}

TEST_F(RegistryTest, NoticeWaitsForTheRunsLog) {
  ResetLogFirstWrite();
  // While the log is held the notice must wait in memory; writing it at once would disturb the
  // previous run's text.
  HoldLogUntilCreated();
  ScratchFolder::Write(logPath_, "previous run\r\n");
  std::filesystem::create_directories(folder_.File("config"));
  ScratchFolder::Write(SettingsFile(), "junk");
  EXPECT_FALSE(HasRegistryValue("main", "SafetyQuit"));
  EXPECT_EQ(LogText(), "previous run\r\n");  // the crash notice still needs it
  ASSERT_TRUE(CreateLogFile());
  // Searching backwards from position 0 can match only at the start, so the new log begins with
  // the notice and the old text is gone.
  EXPECT_EQ(LogText().rfind("Settings: ", 0), 0u) << LogText();
}

}  // namespace
