/*
 * Turns CP932 text into UTF-8, drops the CR of line ends and hands the result to stderr in one
 * call, unless the atomic switch is off.
 */
#include "platform/debug_output.h"

#include <atomic>
#include <string>

#include "platform/standard_stream.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {
std::atomic<bool> g_enabled{true};
}

void SetDebugOutputEnabled(bool enabled) { g_enabled = enabled; }

void DebugOutput(const char* text) {
  if (!g_enabled || !text) return;
  std::string utf8 = Cp932ToUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Only a CR directly before LF goes; a lone one stays.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out.push_back(utf8[i]);
  }
  WriteStandardStream(2, out.data(), out.size());  // never waits on a stderr nobody reads
}

}  // namespace platform
