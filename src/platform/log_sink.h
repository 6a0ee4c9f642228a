// The platform layer's lines for the program's log. The layer writes no log of its own: the
// application core's log installs itself as the sink (core/log.cpp), so the lines go through
// the same switch, length limit and file as every other line. Without a sink (a program
// that links no log) the lines go to the debugger output only.
#pragma once

#include <cstdarg>

namespace platform {

// Receives one printf-style line (without its line end) and the arguments.
using LogSink = void (*)(const char* format, va_list args);

// Null goes back to the debugger output.
void SetLogSink(LogSink sink);

// Writes one printf-style line through the sink.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
