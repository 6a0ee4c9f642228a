// Small questions to the operating system: identities for seeding, the wall clock in the
// units the seeding and the log's time line use, the executable's path, memory size.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The current time as 100-nanosecond intervals since 1601-01-01 UTC.
std::uint64_t SystemTimeAsFileTime();

std::uint32_t CurrentThreadId();
std::uint32_t CurrentProcessId();

// The executable's full path ("" when it cannot be read).
std::string ExecutablePath();

// Physical memory in bytes, 0 when unknown.
std::uint64_t PhysicalMemoryBytes();

struct CalendarTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The local time and its offset east of UTC in minutes; false when the zone is unknown
// (then *utc is filled and *local is not).
bool LocalTimeWithOffset(CalendarTime* local, int* minutesEast, CalendarTime* utc);

}  // namespace platform
