// The cores a pool of workers is sized for: the machine's physical cores, no more than the
// processors the process may run on.
#include "platform/cpu_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <thread>

namespace {

TEST(CpuCores, APinnedThreadCountsOnlyTheProcessorsItMayRunOn) {
  const int physical = platform::PhysicalCoreCount();
  ASSERT_GT(physical, 0);
  EXPECT_GE(platform::UsableCoreCount(), 1);
  EXPECT_LE(platform::UsableCoreCount(), physical);
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  // One processor, then two, of those the test may use (a thread's affinity is its own).
  int pinned[2] = {-1, -1};
  for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) pinned[found++] = cpu;
  for (int count = 1; count <= 2; ++count) {
    if (pinned[count - 1] < 0) break;
    int usable = 0;
    std::thread([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int i = 0; i < count; ++i) CPU_SET(pinned[i], &set);
      if (::sched_setaffinity(0, sizeof set, &set) == 0) usable = platform::UsableCoreCount();
    }).join();
    SCOPED_TRACE(count);
    EXPECT_EQ(usable, std::min(count, physical));
  }
}

}  // namespace
