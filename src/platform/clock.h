// The high-resolution counter and sleeping.
#pragma once

#include <cstdint>

namespace platform {
// Monotonic counter in ticks of CounterFrequency() per second.
std::int64_t QueryCounter();
std::int64_t CounterFrequency();
// Milliseconds since an arbitrary start, wrapping at 2^32.
std::uint32_t TickMilliseconds();
}  // namespace platform

// Gives up the processor for at least the given milliseconds (0 only yields).
void Sleep(unsigned milliseconds);
