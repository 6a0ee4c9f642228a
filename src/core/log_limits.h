// The bounds of the log: a line of more than kLogLineLimit bytes is cut with a mark, and once
// the file of a run would pass its limit, a last line says so and later text reaches only the
// debugger output (a script that prints without end must not fill the disk).
#pragma once

#include <cstddef>

constexpr std::size_t kLogLineLimit = 4096;
constexpr std::size_t kLogFileLimit = std::size_t{16} << 20;
// Room kept under the limit for the line that says the file is full.
constexpr std::size_t kLogFullLineRoom = 256;

// The file's limit in bytes (0: the usual kLogFileLimit); tests make it small.
void SetLogFileLimit(std::size_t bytes);
