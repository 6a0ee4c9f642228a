/*
 * Measures elapsed seconds from one shared time source, which is set up lazily by the first
 * GetElapsedTime. The frame clock, when set, takes precedence over the counters; the switching
 * functions replace the whole source, so start, frame count and last value begin anew.
 */
#include "core/timer.h"

#include "platform/clock.h"

namespace {

TimeCounter SystemCounter() {
  TimeCounter c;
  c.frequency = static_cast<double>(platform::CounterFrequency());
  c.read = [](std::int64_t* out) {
    *out = platform::QueryCounter();
    return true;
  };
  c.millisecondClock = [] { return platform::TickMilliseconds(); };
  return c;
}

struct TimeSource {
  TimeCounter counter = SystemCounter();
  bool created = false;
  bool useCounter = false;
  double frequency = 0;
  std::int64_t startCount = 0;
  std::uint32_t startMilliseconds = 0;
  double lastReturned = 0;
  double frameStep = 0;  // > 0: the frame clock is in use
  long long frames = 0;
};

TimeSource g_source;

void Create(TimeSource& s) {
  s.created = true;
  std::int64_t count = 0;
  if (s.counter.frequency > 0 && s.counter.read && s.counter.read(&count)) {
    s.frequency = s.counter.frequency;
    s.startCount = count;
    s.useCounter = true;
  }
  // Taken even when the counter works, because a later failed read falls back to this clock and
  // needs its start.
  s.startMilliseconds = s.counter.millisecondClock ? s.counter.millisecondClock() : 0;
}

}  // namespace

double GetElapsedTime() {
  TimeSource& s = g_source;
  if (s.frameStep > 0) return static_cast<double>(s.frames) * s.frameStep;
  if (!s.created) Create(s);
  double t;
  std::int64_t count = 0;
  if (s.useCounter && s.counter.read(&count)) {
    t = static_cast<double>(count - s.startCount) / s.frequency;
  } else {
    std::uint32_t now = s.counter.millisecondClock ? s.counter.millisecondClock() : 0;
    // Unsigned subtraction survives one wrap of the 32-bit clock: from 0xFFFFFF00 to 0x100 is 512
    // ms, or 0.512 s.
    t = static_cast<double>(static_cast<std::uint32_t>(now - s.startMilliseconds)) * 0.001;
  }
  // Keeps the result from running backwards, also when a call switches between the two clocks.
  if (t > s.lastReturned) s.lastReturned = t;
  return s.lastReturned;
}

void SetTimeCounterForTesting(TimeCounter counter) {
  g_source = TimeSource();
  g_source.counter = std::move(counter);
}

void ResetTimeSource() { g_source = TimeSource(); }

void UseFrameClock(double step) {
  g_source = TimeSource();
  g_source.frameStep = step;
}

void AdvanceFrameClock() {
  if (g_source.frameStep > 0) ++g_source.frames;
}
