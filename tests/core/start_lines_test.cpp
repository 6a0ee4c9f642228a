/*
 * Checks the five lines written at the top of the log when the program starts. One test formats
 * made-up facts and compares the text, one writes the lines of the real run into a scratch log,
 * and one checks the zone offset that the time line depends on. The log path, the debug output
 * switch and TZ belong to the whole process, so the tests that change them set them back before
 * they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/start_lines.h"
#include "platform/debug_output.h"
#include "platform/files/disk_path.h"
#include "platform/os_queries.h"
#include "scratch_folder.h"

namespace {

TEST(StartLines, FormatFollowsTheRunsFacts) {
  struct Case {
    unsigned major, minor, third;
    bool append, zone;
    int minutesEast;
    const char* product;
    const char* time;
  } cases[] = {
      {1, 1, 1, false, true, 540, "Product: Game 1.01a", "Time: 2024/03/05 07:08:09+0900"},
      {2, 30, 0, true, true, -300, "Product: Game 2.30  with append", "Time: 2024/03/05 07:08:09-0500"},
      {1, 0, 0, false, true, 0, "Product: Game 1.00 ", "Time: 2024/03/05 07:08:09+0000"},
      {1, 0, 2, false, false, 0, "Product: Game 1.00b", "Time: 2024/03/05 07:08:09"},
  };
  for (const Case& c : cases) {
    StartLineFacts f;
    f.description = "Game";
    f.major = c.major;
    f.minor = c.minor;
    f.third = c.third;
    f.withAppend = c.append;
    f.executablePath = "\\opt\\game\\vostrel";
    f.writePath = "\\home\\u\\.local\\share\\PellumorWorks\\Vostrel\\";
    f.logPath = "\\home\\u\\.local\\share\\PellumorWorks\\Vostrel\\Vostrel.log";
    f.zoneKnown = c.zone;
    f.year = 2024, f.month = 3, f.day = 5, f.hour = 7, f.minute = 8, f.second = 9;
    f.minutesEast = c.minutesEast;
    auto lines = FormatStartLines(f);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], c.product);
    EXPECT_EQ(lines[1], "ExecutePath: " + f.executablePath);
    EXPECT_EQ(lines[2], "WritePath: " + f.writePath);
    EXPECT_EQ(lines[3], "LogPath: " + f.logPath);
    EXPECT_EQ(lines[4], c.time);
  }
}

TEST(StartLines, TheRunWritesThemAfterCreatingItsLog) {
  ScratchFolder folder;
  platform::SetDebugOutputEnabled(false);
  SetResourceFolders("PellumorWorks\\Vostrel");
  std::string path = folder.File("Vostrel.log");
  SetLogPath(platform::NativeToEngine(path).c_str());
  // The match below covers the whole log, so this old text would fail it if CreateLogFile kept it.
  ScratchFolder::Write(path, "previous run\r\n");
  ASSERT_TRUE(CreateLogFile());
  WriteStartLines(false);
  std::string log = ScratchFolder::Read(path);
  SetLogPath("");
  ResetLogFirstWrite();
  platform::SetDebugOutputEnabled(true);
  std::regex expected(
      "Product: Vostrel \\d+\\.\\d\\d.\r\n"
      "ExecutePath: \\\\.*\\\\vostrel_tests\r\n"
      "WritePath: \\\\.*\\\\PellumorWorks\\\\Vostrel\\\\\r\n"
      "LogPath: \\\\.*\\\\Vostrel\\.log\r\n"
      "Time: \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d[+-]\\d{4}\r\n");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST(StartLines, TheZoneOffsetLeavesDaylightSavingOut) {
  // Zones whose daylight saving time is on in one half of the year and off in the other:
  // whatever the date, the offset is the standard one.
  const char* saved = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string restore = saved ? saved : "";
  // TZ counts hours west of UTC as positive, the reverse of minutes_east: AEST-10 is 600 and
  // EST5EDT is -300.
  struct Case {
    const char* tz;
    int minutes_east;
  } cases[] = {{"AEST-10AEDT,M10.1.0,M4.1.0/3", 600}, {"CET-1CEST,M3.5.0,M10.5.0/3", 60},
               {"IST-5:30", 330}, {"EST5EDT,M3.2.0,M11.1.0", -300}};
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    platform::CalendarTime local, utc;
    int east = 0;
    ASSERT_TRUE(platform::LocalTimeWithOffset(&local, &east, &utc));
    EXPECT_EQ(east, c.minutes_east) << c.tz;
  }
  // An empty TZ is not the same as an unset one, so a variable that was absent is removed again.
  if (saved)
    ::setenv("TZ", restore.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
