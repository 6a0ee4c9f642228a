#include <gtest/gtest.h>

#include "core/frame_tick.h"
#include "core/message_loop.h"
#include "platform/messages.h"

namespace {

// Counts the frames a tick presents.
class CountingHost : public FrameHost {
 public:
  int presents = 0;
  double Now() override { return now += 1.0 / 60; }
  void Sleep(unsigned) override {}
  bool HasDevice() override { return true; }
  bool WindowShown() override { return true; }
  HRESULT Present() override {
    ++presents;
    return S_OK;
  }

 private:
  double now = 1.0;
};

LRESULT PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    RunFrameTicks(false);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMessageQueue();
    platform::SetEventSource({});
    FrameState() = FrameTickState{};
    SetFrameHost(&host);
  }
  void TearDown() override {
    SetFrameHost(nullptr);
    FrameState() = FrameTickState{};
    platform::ResetMessageQueue();
  }
  CountingHost host;
};

// A run limited to N frame ticks ends after N presented frames, whether the first one came
// from a repaint of the newly shown window (a tick with no time passing) or from the loop.
TEST_F(MessageLoopTest, TheFrameLimitCountsRepaintTicksAsFrames) {
  struct Case {
    bool repaint_first;
    long limit;
    int presents;
  } cases[] = {{false, 0, 0}, {false, 1, 1}, {false, 3, 3}, {true, 1, 1}, {true, 2, 2}, {true, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "repaint " << c.repaint_first << ", limit " << c.limit);
    platform::ResetMessageQueue();
    FrameState() = FrameTickState{};
    host.presents = 0;
    HWND window = CreateMessageWindow("painted", PaintingProc);
    ASSERT_NE(window, nullptr);
    if (c.repaint_first) PostMessageA(window, WM_PAINT, 0, 0);
    MessageLoopHooks hooks;
    hooks.frame_limit = c.limit;
    EXPECT_TRUE(RunMessageLoop(hooks));
    EXPECT_EQ(host.presents, c.presents);
    EXPECT_EQ(MessageLoopTicks(), c.limit);
  }
}

// With fast updates a loop turn runs two ticks (the first draws nothing); both count.
TEST_F(MessageLoopTest, SecondTicksCountTowardTheLimit) {
  FrameState().second_tick = true;
  FrameState().skip_drawing = true;
  MessageLoopHooks hooks;
  hooks.frame_limit = 2;
  EXPECT_TRUE(RunMessageLoop(hooks));
  EXPECT_EQ(MessageLoopTicks(), 2);
  EXPECT_EQ(host.presents, 1);
}

// A paused game does not advance: a limited run counts its frames without running them (no
// frame is drawn) and reads its scripted input through `paused_frame` each time.
TEST_F(MessageLoopTest, APausedLimitedRunCountsFramesWithoutRunningThem) {
  FrameState().paused = true;
  int input_reads = 0;
  MessageLoopHooks hooks;
  hooks.frame_limit = 4;
  hooks.paused_frame = [&] { ++input_reads; };
  EXPECT_TRUE(RunMessageLoop(hooks));
  EXPECT_EQ(MessageLoopTicks(), 4);
  EXPECT_EQ(host.presents, 0);
  EXPECT_EQ(input_reads, 4);
}

// A tick that cannot run (no frame host yet) still counts: a limited run ends all the same.
TEST_F(MessageLoopTest, TicksWithoutAHostStillEndALimitedRun) {
  SetFrameHost(nullptr);
  MessageLoopHooks hooks;
  hooks.frame_limit = 3;
  EXPECT_TRUE(RunMessageLoop(hooks));
  EXPECT_EQ(MessageLoopTicks(), 3);
}

}  // namespace
