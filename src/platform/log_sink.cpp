#include "platform/log_sink.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/debug_output.h"

namespace platform {

namespace {
// Constant-initialised, so a sink installed while the program's statics are built stays.
std::atomic<LogSink> g_sink{nullptr};
// Where this thread's lines go while a HeldLogLines stands.
thread_local std::vector<std::string>* t_held = nullptr;
}  // namespace

HeldLogLines::HeldLogLines() : outer_(t_held) { t_held = &lines_; }
HeldLogLines::~HeldLogLines() { t_held = outer_; }
std::vector<std::string> HeldLogLines::Take() { return std::move(lines_); }

void SetLogSink(LogSink sink) { g_sink.store(sink, std::memory_order_release); }

void LogLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (t_held) {
    char line[4096];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    if (n >= 0) t_held->emplace_back(line);
  } else if (LogSink sink = g_sink.load(std::memory_order_acquire)) {
    sink(format, args);
  } else {
    char line[4096];
    int n = std::vsnprintf(line, sizeof line - 2, format, args);
    if (n < 0) n = 0;
    if (n > static_cast<int>(sizeof line) - 3) n = static_cast<int>(sizeof line) - 3;
    line[n] = '\n';
    line[n + 1] = '\0';
    DebugOutput(line);
  }
  va_end(args);
}

}  // namespace platform
