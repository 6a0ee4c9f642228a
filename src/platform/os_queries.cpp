/*
 * Answers small questions about the process, the machine and the clock with direct Linux and C
 * library calls. The functions keep no state of their own, and those that can fail report it by an
 * empty string, zero or false.
 */
#include "platform/os_queries.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace platform {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kEpochDifference = 11644473600ull;

// std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
CalendarTime FromTm(const std::tm& t) {
  return CalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace

std::uint64_t SystemTimeAsFileTime() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // Seconds become units of 100 ns; the start of 1970 gives 116444736000000000.
  return (static_cast<std::uint64_t>(ts.tv_sec) + kEpochDifference) * 10000000ull +
         static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<std::size_t>(n));
}

std::uint64_t PhysicalMemoryBytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  // Both factors are widened first so that the product is computed in 64 bits.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

bool LocalTimeWithOffset(CalendarTime* local, int* minutesEast, CalendarTime* utc) {
  ::tzset();
  std::time_t now = std::time(nullptr);
  std::tm t{};
  if (::localtime_r(&now, &t)) {
    *local = FromTm(t);
    // The zone's standard offset: daylight saving time does not count (tzset has set
    // `timezone`, seconds west of UTC).
    *minutesEast = static_cast<int>(-::timezone / 60);
    return true;
  }
  if (::gmtime_r(&now, &t)) *utc = FromTm(t);
  return false;
}

}  // namespace platform
