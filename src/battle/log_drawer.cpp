#include "battle/log_drawer.h"

#include <cstdarg>
#include <cstdio>

namespace velmora::battle {

void log_drawer_t::push(const std::string& text) {
  lines.push_back(text);
  hold = kHoldSeconds;
}

void log_drawer_t::printf(const char* format, ...) {
  char buffer[4096];
  buffer[0] = '\0';
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  push_formatted(buffer);
}

}  // namespace velmora::battle
