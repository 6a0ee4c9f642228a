// Timing a piece of work against its yardstick side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

// Each iteration runs one pass of the measured work and one of its yardstick, taking turns
// at going first, so that a change of the machine's speed (a shared host can switch between
// speeds for seconds at a time) falls on both alike and the ratio of one repetition compares
// passes made moments apart. A pass returns false when it failed (having said why with
// SkipWithError): the timing stops there. Before each pass the thread sleeps `settle`
// (untimed), so that helper threads the pass before left spinning are asleep again. Register
// with UseManualTime(): the benchmark's time is the measured side's; the counters give the
// yardstick's seconds per pass and "ratio", the measured side's time over the yardstick's.
template <class Measured, class Yardstick>
void TimeSideBySide(benchmark::State& state, Measured&& measured, Yardstick&& yardstick,
                    std::chrono::microseconds settle = std::chrono::microseconds(0)) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [settle](auto& pass, double* seconds) {
    if (settle.count() > 0) std::this_thread::sleep_for(settle);
    const auto start = Clock::now();
    const bool ok = pass();
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
  };
  double ours = 0, theirs = 0;
  bool yardstickFirst = false;
  for (auto _ : state) {
    double mine = 0, other = 0;
    const bool ok = yardstickFirst ? timed(yardstick, &other) && timed(measured, &mine)
                                   : timed(measured, &mine) && timed(yardstick, &other);
    if (!ok) break;
    yardstickFirst = !yardstickFirst;
    state.SetIterationTime(mine);
    ours += mine;
    theirs += other;
  }
  if (theirs > 0) {
    state.counters["yardstick_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / theirs;
  }
}
