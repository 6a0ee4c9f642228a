/*
 * Drives the elapsed-time functions with a hand-set counter, so the expected seconds are exact
 * arithmetic. A test installs readers made by FakeClock, calls GetElapsedTime once to fix the
 * start, then changes the fields of clock_ and reads again. The time source is shared by the whole
 * process, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/timer.h"

namespace {

struct FakeClock {
  std::int64_t count = 1000;
  bool counterWorks = true;
  std::uint32_t milliseconds = 0;

  TimeCounter Counter(double frequency) {
    TimeCounter c;
    c.frequency = frequency;
    // The readers keep a pointer to this FakeClock, so later changes to its fields are seen, and
    // it must outlive their use.
    c.read = [this](std::int64_t* out) {
      *out = count;
      return counterWorks;
    };
    c.millisecondClock = [this] { return milliseconds; };
    return c;
  }
};

class TimerTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetTimeSource(); }
  FakeClock clock_;
};

TEST_F(TimerTest, CountsSecondsFromTheFirstCall) {
  SetTimeCounterForTesting(clock_.Counter(100.0));
  EXPECT_EQ(GetElapsedTime(), 0.0);
  clock_.count += 250;
  EXPECT_DOUBLE_EQ(GetElapsedTime(), 2.5);
}

TEST_F(TimerTest, NeverGoesBackwards) {
  SetTimeCounterForTesting(clock_.Counter(10.0));
  GetElapsedTime();
  clock_.count += 30;
  EXPECT_DOUBLE_EQ(GetElapsedTime(), 3.0);
  clock_.count -= 20;  // the counter jumps back
  EXPECT_DOUBLE_EQ(GetElapsedTime(), 3.0);
  // The count is now 1035 against a start of 1000, so 35 / 10 gives 3.5. Time is still measured
  // from the start, not added to the held 3.0.
  clock_.count += 25;
  EXPECT_DOUBLE_EQ(GetElapsedTime(), 3.5);
}

TEST_F(TimerTest, FallsBackToMillisecondsAcrossTheirWrap) {
  struct Case {
    double frequency;
    bool counterWorks;
  } cases[] = {{0.0, true}, {1000.0, false}};
  for (const Case& c : cases) {
    clock_.milliseconds = 0xFFFFFF00u;
    clock_.counterWorks = c.counterWorks;
    SetTimeCounterForTesting(clock_.Counter(c.frequency));
    GetElapsedTime();
    // 0xFFFFFF00 + 0x200 wraps to 0x100; the unsigned difference is still 0x200, or 512 ms.
    clock_.milliseconds += 0x200;  // wraps past zero
    EXPECT_DOUBLE_EQ(GetElapsedTime(), 0.512);
  }
}

// The frame clock of automated runs: it moves on by whole frames only, whatever the
// counter does, and ends with ResetTimeSource.
TEST_F(TimerTest, FrameClockMovesOnlyWithTheFrames) {
  SetTimeCounterForTesting(clock_.Counter(100.0));
  UseFrameClock(1.0 / 60.0);
  EXPECT_EQ(GetElapsedTime(), 0.0);
  clock_.count += 500;
  EXPECT_EQ(GetElapsedTime(), 0.0);
  for (int i = 0; i < 90; ++i) AdvanceFrameClock();
  EXPECT_DOUBLE_EQ(GetElapsedTime(), 1.5);
  // Installing a counter replaces the frame clock and starts again from zero.
  SetTimeCounterForTesting(clock_.Counter(100.0));
  AdvanceFrameClock();  // no frame clock: nothing
  EXPECT_EQ(GetElapsedTime(), 0.0);
  clock_.count += 50;
  EXPECT_DOUBLE_EQ(GetElapsedTime(), 0.5);
}

TEST_F(TimerTest, RealClockAdvances) {
  ResetTimeSource();
  double a = GetElapsedTime();
  double b = GetElapsedTime();
  EXPECT_GE(b, a);
}

}  // namespace
