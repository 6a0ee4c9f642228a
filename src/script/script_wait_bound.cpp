/*
 * Fits a script's requested time to what a wait can store, as seconds or as milliseconds. NaN is
 * handled first in both, because the later comparisons cannot sort it out.
 */
#include "script/script_wait_bound.h"

#include <cmath>
#include <limits>

#include "core/log.h"

namespace {

// NaN: said, and taken as no time at all.
bool NotANumber(const char* call, double seconds) {
  if (!std::isnan(seconds)) return false;
  LogPrint("%s: the time is not a number; it is taken as 0 seconds", call);
  return true;
}

}  // namespace

double ScriptWaitSeconds(const char* call, double seconds) {
  if (NotANumber(call, seconds)) return 0.0;
  if (!std::isinf(seconds)) return seconds;
  const double limit = std::copysign(std::numeric_limits<double>::max(), seconds);
  LogPrint("%s: a time of %g seconds has no end; it is taken as %g seconds", call, seconds, limit);
  return limit;
}

std::uint32_t ScriptWaitMilliseconds(const char* call, double seconds) {
  if (NotANumber(call, seconds)) return 0;
  // Negative infinity also ends here, without a log line.
  if (!(seconds > 0.0)) return 0;
  const double ms = std::trunc(seconds * 1000.0);
  // Compared as doubles before the cast, since converting an out-of-range double to an integer is
  // undefined. 0.0015 seconds gives 1.
  if (ms <= static_cast<double>(kLongestWaitMilliseconds)) return static_cast<std::uint32_t>(ms);
  LogPrint("%s: a wait of %g seconds is longer than a wait can count; it lasts %.3f seconds", call, seconds,
           kLongestWaitMilliseconds / 1000.0);
  return kLongestWaitMilliseconds;
}
