// Timing a piece of work against its yardstick side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

// The median of the values (0 when there are none).
inline double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half), values.end());
  const double upper = values[half];
  if (values.size() % 2) return upper;
  return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half))) / 2;
}

// CPU seconds used so far by every thread of the process.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Each iteration runs one pass of the measured work and one of its yardstick, taking turns
// at going first, so that a change of the machine's speed (a shared host can switch between
// speeds for seconds at a time) falls on both alike and each pair compares passes made
// moments apart. A pass returns false when it failed (having said why with SkipWithError):
// the timing stops there. Before each pass `prepare(measuredNext)` runs untimed (a fresh
// font for a cold pass, say). After each pass the thread sleeps `settle`, so that helper
// threads the pass left spinning are asleep before the next pass starts; their CPU time in
// that while still counts for the pass that woke them. Register with UseManualTime(): the
// benchmark's time is the measured side's. Counters: "ratio", the median over the pairs of
// the measured side's wall time over the yardstick's; "cpu_ratio", the same for the CPU time
// of all the process's threads; "yardstick_s", the yardstick's mean seconds per pass; "pairs".
template <class Measured, class Yardstick, class Prepare>
void TimeSideBySide(benchmark::State& state, Measured&& measured, Yardstick&& yardstick,
                    std::chrono::microseconds settle, Prepare&& prepare) {
  using Clock = std::chrono::steady_clock;
  struct Took {
    double wall = 0, cpu = 0;
  };
  const auto timed = [&](bool isMeasured, auto& pass, Took* took) {
    prepare(isMeasured);
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    const bool ok = pass();
    took->wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (settle.count() > 0) std::this_thread::sleep_for(settle);
    took->cpu = ProcessCpuSeconds() - cpu;
    return ok;
  };
  std::vector<double> wallRatios, cpuRatios;
  double theirs = 0;
  bool yardstickFirst = false;
  for (auto _ : state) {
    Took mine, other;
    const bool ok = yardstickFirst ? timed(false, yardstick, &other) && timed(true, measured, &mine)
                                   : timed(true, measured, &mine) && timed(false, yardstick, &other);
    if (!ok) break;
    yardstickFirst = !yardstickFirst;
    state.SetIterationTime(mine.wall);
    theirs += other.wall;
    if (other.wall > 0) wallRatios.push_back(mine.wall / other.wall);
    if (other.cpu > 0) cpuRatios.push_back(mine.cpu / other.cpu);
  }
  if (!wallRatios.empty()) {
    state.counters["yardstick_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio"] = MedianOf(wallRatios);
    state.counters["pairs"] = static_cast<double>(wallRatios.size());
  }
  if (!cpuRatios.empty()) state.counters["cpu_ratio"] = MedianOf(cpuRatios);
}

template <class Measured, class Yardstick>
void TimeSideBySide(benchmark::State& state, Measured&& measured, Yardstick&& yardstick,
                    std::chrono::microseconds settle = std::chrono::microseconds(0)) {
  TimeSideBySide(state, measured, yardstick, settle, [](bool) {});
}
