// The lines that open every run's log: product and version, the program's paths, and the
// local time with its offset from UTC.
#pragma once

#include <string>
#include <vector>

// withAppend: "append.pak" was found, so the product line ends in " with append".
void WriteStartLines(bool withAppend);

// The lines as WriteStartLines logs them (without line ends), for the given facts.
struct StartLineFacts {
  std::string description;
  unsigned major = 0, minor = 0, third = 0;
  bool withAppend = false;
  std::string executablePath, writePath, logPath;
  bool zoneKnown = true;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int minutesEast = 0;  // the zone's offset from UTC
};
std::vector<std::string> FormatStartLines(const StartLineFacts& facts);
