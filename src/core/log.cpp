// Interim log: lines go to stderr until the log file service is in place.
#include "core/log.h"

#include <cstdarg>
#include <cstdio>

void LogPrint(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", line);
}
