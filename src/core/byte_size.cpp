/*
 * Turns a byte count into a short text by repeated division by 1024, the number of divisions
 * choosing the unit and the form.
 */
#include "core/byte_size.h"

#include <cstdio>

std::string FormatByteSize(std::int64_t bytes) {
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  char text[48];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%lld%s", static_cast<long long>(bytes), "byte");
    return text;
  }
  std::int64_t quotient = bytes;
  std::int64_t hundredths = 0;
  int divisions = 0;
  while (quotient >= 1024 && divisions < 6) {
    // Overwritten in each round, so the last remainder counts: 1600000 gives 1562 remainder 512,
    // then 1 remainder 538, and 538 * 100 / 1024 = 52 makes "1.52MB".
    hundredths = (quotient % 1024) * 100 / 1024;
    quotient /= 1024;
    ++divisions;
  }
  if (divisions == 1)
    std::snprintf(text, sizeof text, "%lld%s", static_cast<long long>(quotient), kUnits[0]);
  else
    std::snprintf(text, sizeof text, "%lld.%02lld%s", static_cast<long long>(quotient),
                  static_cast<long long>(hundredths), kUnits[divisions - 1]);
  return text;
}
