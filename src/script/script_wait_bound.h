// The times a script gives its waits (_wait, _strict_wait, FLD_SetWait, UNIT_SetWait,
// _curtain). A wait holds only the script that asked for it, however long it is: a number of
// seconds is kept as it stands where the wait keeps seconds, and only what the wait's own
// count cannot hold is bounded, at the count's limit, with a line naming the call.
#pragma once

#include <cstdint>

// The longest timed wait, in the milliseconds of its unsigned count (about 49.7 days).
constexpr std::uint32_t kLongestWaitMilliseconds = 0xFFFFFFFFu;

// A wait kept in seconds (a double): `seconds` as it stands, negative ones too (each call
// says what they mean). NaN has no length and becomes 0; an infinite time becomes the
// largest finite one of the same sign. Both are said in the log, naming `call`.
double ScriptWaitSeconds(const char* call, double seconds);

// A wait kept in whole milliseconds of an unsigned count: trunc(seconds × 1000), 0 for a
// time of 0 or below. NaN becomes 0 and a time past the count (an infinite one too)
// kLongestWaitMilliseconds; both are said in the log, naming `call`.
std::uint32_t ScriptWaitMilliseconds(const char* call, double seconds);
