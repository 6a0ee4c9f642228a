// Byte counts as the log and the settings pages show them: "1023byte", "1KB", "1.50GB".
#pragma once

#include <cstdint>
#include <string>

// Below 1024 (or negative) the count and "byte". Larger counts are divided by 1024 until the
// quotient is below 1024, stepping through KB, MB, GB, TB, PB and EB: after one division the
// whole kilobytes ("1KB" for 1536), after more the quotient with two decimals, the hundredths
// of the last division's remainder, truncated ("1.50GB"). Each call returns its own text, so
// two sizes can go into one line.
std::string FormatByteSize(std::int64_t bytes);
