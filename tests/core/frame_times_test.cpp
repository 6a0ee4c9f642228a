#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>
#include <vector>

#include "core/frame_times.h"
#include "scratch_folder.h"

namespace {

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Line {
  long tick = 0;
  double wall_ms = 0, cpu_ms = 0, end = 0;
};

std::vector<Line> ReadLines(const std::string& file) {
  std::vector<Line> lines;
  std::istringstream in(ScratchFolder::Read(file));
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    Line l;
    unsigned long long draws = 0;
    std::istringstream(text) >> l.tick >> l.wall_ms >> l.cpu_ms >> l.end >> draws;
    lines.push_back(l);
  }
  return lines;
}

// Work the main thread does between two ticks (a message that saves the game) belongs to the
// frame it delays; the loop's waits for messages do not.
TEST(FrameTimes, AFrameRunsFromTheEndOfTheTickBeforeItLeavingOutTheLoopsWaits) {
  ScratchFolder scratch;
  const std::string file = scratch.File("times.txt");
  ASSERT_TRUE(OpenFrameTimes(file));
  // Taken before the first tick ends, so that the bound below holds however long the thread
  // waits for a core between two statements.
  const double start = Now(CLOCK_MONOTONIC);
  { FrameTimeScope first(1); }
  const double cpu_start = Now(CLOCK_THREAD_CPUTIME_ID);
  // Between the ticks: 20 ms of work, then a 30 ms wait for messages.
  while (Now(CLOCK_THREAD_CPUTIME_ID) - cpu_start < 0.020) {
  }
  const double asleep = FrameTimesNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const double woke = FrameTimesNow();
  NoteFrameWait(asleep, woke);
  { FrameTimeScope second(2); }
  const double end = Now(CLOCK_MONOTONIC);
  CloseFrameTimes();

  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].tick, 2);
  EXPECT_GE(lines[1].cpu_ms, 20.0);  // the work between the ticks counts
  EXPECT_GE(lines[1].wall_ms, 20.0);
  // ... and the wait does not: the frame's wall time is at most what passed besides it.
  EXPECT_LE(lines[1].wall_ms, (end - start - (woke - asleep)) * 1e3 + 1.0);
  EXPECT_GE(woke - asleep, 0.030);
}

// A file opened again starts afresh: its first frame does not reach back to a tick of the
// file before, nor lose a wait noted while no file was open.
TEST(FrameTimes, AFileOpenedAgainStartsItsFirstFrameAtItsOwnTick) {
  ScratchFolder scratch;
  ASSERT_TRUE(OpenFrameTimes(scratch.File("first.txt")));
  { FrameTimeScope earlier(1); }
  CloseFrameTimes();
  EXPECT_EQ(FrameTimesNow(), 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string file = scratch.File("times.txt");
  ASSERT_TRUE(OpenFrameTimes(file));
  const double start = Now(CLOCK_MONOTONIC);
  { FrameTimeScope first(1); }
  const double end = Now(CLOCK_MONOTONIC);
  CloseFrameTimes();
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0].wall_ms, (end - start) * 1e3 + 0.5);
}

}  // namespace
