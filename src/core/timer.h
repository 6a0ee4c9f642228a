// The program's clock: seconds since the first call, from a high-resolution counter, and
// never less than the value returned before (a counter that steps back repeats the last
// value instead). Tests swap the counter for one they drive.
#pragma once

#include <cstdint>
#include <functional>

double GetElapsedTime();

// A counter source: returns false when the counter cannot be read.
struct TimeCounter {
  std::function<bool(std::int64_t*)> read;
  double frequency = 0;                     // counts per second; 0 = no counter
  std::function<std::uint32_t()> millisecondClock;  // the fallback, milliseconds
};

// Replaces the time source and forgets the start and the last returned time.
void SetTimeCounterForTesting(TimeCounter counter);
// Goes back to the system's counters.
void ResetTimeSource();

// Automated runs: from now on the clock stands still within a frame and moves on by `step`
// seconds at each AdvanceFrameClock (once per frame tick), so a run of so many frames plays
// the same on a fast machine and on a loaded one. ResetTimeSource ends it.
void UseFrameClock(double step);
// The next frame's time; nothing unless the frame clock is in use.
void AdvanceFrameClock();
