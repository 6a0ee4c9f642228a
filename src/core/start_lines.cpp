/*
 * Gathers the facts of a run and turns them into the opening log lines. WriteStartLines fills a
 * StartLineFacts from the module's version record, the paths and the clock, and FormatStartLines
 * builds the text from that alone, so the same facts give the same lines.
 */
#include "core/start_lines.h"

#include <cstdio>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/version.h"
#include "platform/os_queries.h"

std::vector<std::string> FormatStartLines(const StartLineFacts& f) {
  char buf[4096];
  std::vector<std::string> lines;
  std::snprintf(buf, sizeof buf, "Product: %s%s %d.%02d%c%s", f.description.c_str(), "", f.major,
                f.minor, VersionLetter(f.third), f.withAppend ? " with append" : "");
  lines.emplace_back(buf);
  lines.push_back("ExecutePath: " + f.executablePath);
  lines.push_back("WritePath: " + f.writePath);
  lines.push_back("LogPath: " + f.logPath);
  if (f.zoneKnown) {
    // The offset is minutes * 100 / 60, so +9:00 prints +0900.
    std::snprintf(buf, sizeof buf, "Time: %04d/%02d/%02d %02d:%02d:%02d%+05d", f.year, f.month,
                  f.day, f.hour, f.minute, f.second, f.minutesEast * 100 / 60);
  } else {
    std::snprintf(buf, sizeof buf, "Time: %04d/%02d/%02d %02d:%02d:%02d", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
  }
  lines.emplace_back(buf);
  return lines;
}

void WriteStartLines(bool withAppend) {
  StartLineFacts f;
  const VS_FIXEDFILEINFO* info = GetModuleVersionInfo();
  f.description = GetProductDescription();
  // Each version half packs two 16-bit numbers: 0x00010002 gives major 1 and minor 2, printed as
  // 1.02.
  f.major = HIWORD(info->dwProductVersionMS);
  f.minor = LOWORD(info->dwProductVersionMS);
  f.third = HIWORD(info->dwProductVersionLS);
  f.withAppend = withAppend;
  f.executablePath = GetModuleFilePath();
  f.writePath = GetResourcePath(5, "");
  f.logPath = GetLogPath();
  platform::CalendarTime local, utc;
  f.zoneKnown = platform::LocalTimeWithOffset(&local, &f.minutesEast, &utc);
  // Without a known zone the UTC fields are used, and the formatter then prints the time with no
  // offset.
  const platform::CalendarTime& t = f.zoneKnown ? local : utc;
  f.year = t.year;
  f.month = t.month;
  f.day = t.day;
  f.hour = t.hour;
  f.minute = t.minute;
  f.second = t.second;
  // The line goes through "%s" so that a percent sign in a path is not read as a format.
  for (const std::string& line : FormatStartLines(f)) LogPrint("%s", line.c_str());
}
