// The platform layer's lines for the program's log. The layer writes no log of its own: the
// application core's log installs itself as the sink (core/log.cpp), so the lines go through
// the same switch, length limit and file as every other line. Without a sink (a program
// that links no log) the lines go to the debugger output only.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace platform {

// Receives one printf-style line (without its line end) and the arguments.
using LogSink = void (*)(const char* format, va_list args);

// Null goes back to the debugger output.
void SetLogSink(LogSink sink);

// Writes one printf-style line through the sink.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While one stands, the lines this thread writes through LogLine are kept (formatted, in their
// order) instead of written, for a part of the log where they would stand among lines of
// another kind; Take gives them, and the caller writes them where they belong.
class HeldLogLines {
 public:
  HeldLogLines();
  ~HeldLogLines();
  HeldLogLines(const HeldLogLines&) = delete;
  HeldLogLines& operator=(const HeldLogLines&) = delete;
  std::vector<std::string> Take();

 private:
  std::vector<std::string> lines_;
  std::vector<std::string>* outer_;
};

}  // namespace platform
