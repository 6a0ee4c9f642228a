/*
 * Reads the steady clock in nanoseconds, which fixes the counter frequency at 10^9, and derives
 * the millisecond tick from it.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

std::int64_t QueryCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t CounterFrequency() { return 1000000000; }

// The cast keeps the low 32 bits, so compare ticks by unsigned difference.
std::uint32_t TickMilliseconds() {
  return static_cast<std::uint32_t>(QueryCounter() / 1000000);
}

}  // namespace platform

void Sleep(unsigned milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
