// A scripted run through the real backend: the script's events go through SDL (event
// queue, virtual game controller), the window procedure and the devices, and the input
// object sees them at the polls the script names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/scratch_folder.h"
#include "core/input/di_application.h"
#include "core/input/input_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "platform/input/key_codes.h"
#include "platform/instance_lock.h"
#include "platform/messages.h"
#include "platform/video/window.h"

namespace {

class ScriptedInputTest : public ::testing::Test {
 protected:
  ScratchFolder scratch_;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::ResetMessageQueue();
    ASSERT_TRUE(platform::InitVideo());
    g_presentParams.BackBufferWidth = 320;
    g_presentParams.BackBufferHeight = 200;
    // The window's single-instance lock lives in the test's own folder and goes with the test.
    platform::SetInstanceLockFolder(scratch_.path().string());
    ASSERT_NE(CreateMainWindow(), nullptr);
  }
  void TearDown() override {
    ShutdownInput();
    if (g_mainWindow) DestroyWindow(g_mainWindow);
    platform::ReleaseSingleInstance();
    platform::SetInstanceLockFolder("");
    platform::ShutdownVideo();
    platform::ResetMessageQueue();
  }
  void Play(const std::string& text) {
    auto path = scratch_.path() / "script.txt";
    std::ofstream(path) << text;
    std::string error;
    ASSERT_TRUE(PrepareInputScript(path.string(), &error)) << error;
    StartInputDevices(InputStartOptions{});
    ASSERT_NE(g_diApp, nullptr);
  }
  // Dispatches what waits (as the message loop does between ticks), then polls.
  void Frame() {
    MSG msg;
    changed = false;
    while (PeekMessageA(&msg, PM_REMOVE)) {
      DispatchMessageA(&msg);
      changed = TakeInputChanged() || changed;
    }
    AdvanceInputDevices(1.0 / 60.0, true);
  }
  // Frames up to and including the numbered one (counted from 0), each once.
  void FramesThrough(int frame) {
    for (; frames_ <= frame; ++frames_) Frame();
  }
  int frames_ = 0;
  bool changed = false;
};

TEST_F(ScriptedInputTest, EventsReachTheInputObjectAtTheirFrames) {
  Play(
      "0 key RETURN down\n"
      "0 pad button 0 down\n"
      "1 mouse move 5 -3\n"
      "1 mouse left down\n"
      "1 key RETURN up\n"
      "2 pad axis x 900\n"
      "2 pad pov 9000\n"
      "2 mouse wheel 2\n"
      "3 pad axis z 1000\n"
      "3 mouse left up\n"
      "4 focus lost\n"
      "4 key A down\n"
      "5 key A up\n"
      "6 focus gained\n"
      "6 pad axis x 0\n");
  DIApplication& in = *g_diApp;
  ASSERT_NE(in.pad, nullptr) << "the scripted pad is found like any other";
  EXPECT_EQ(in.padCaps.dwAxes, 5u);
  EXPECT_EQ(in.padCaps.dwPOVs, 1u);

  Frame();  // 0
  EXPECT_TRUE(in.IsKeyTriggered(DIK_RETURN));
  EXPECT_TRUE(in.IsPadButtonTriggered(0));

  Frame();  // 1
  EXPECT_EQ(in.keys[DIK_RETURN], 0);
  EXPECT_EQ(in.mouse.x, 5);
  EXPECT_EQ(in.mouse.y, -3);
  EXPECT_EQ(in.mouse.buttons[0], 0x80);
  EXPECT_TRUE(changed) << "a button change asks for a frame at once";

  Frame();  // 2
  EXPECT_EQ(in.padState.js.lX, 900);
  EXPECT_EQ(in.padState.js.rgdwPOV[0], 9000u);
  EXPECT_EQ(in.padState.stickX, 950);
  EXPECT_EQ(in.mouse.wheel, 240);

  Frame();  // 3
  EXPECT_EQ(in.padState.js.lZ, 1000);
  EXPECT_EQ(in.padState.js.rgbButtons[in.padRealButtons + 1], 0x80) << "Z up is a virtual button";
  EXPECT_EQ(in.mouse.buttons[0], 0);

  Frame();  // 4: another window has the focus
  EXPECT_EQ(in.keys[DIK_A], 0);
  EXPECT_EQ(in.padState.js.rgbButtons[0], 0);
  Frame();  // 5
  EXPECT_EQ(in.keys[DIK_A], 0);

  Frame();  // 6: back, with A released meanwhile and the pad still held
  EXPECT_FALSE(in.IsKeyTriggered(DIK_A));
  EXPECT_EQ(in.padState.js.rgbButtons[0], 0x80);
  EXPECT_EQ(in.padState.stickX, 1000);
}

// A tap pressed and released between two reads of the keyboard (a frame slower than the
// tap) is seen down at the next read, once; a second tap of the same key before that read
// (two quick taps within one slow frame) is handed to the reads after it, with a read that
// shows the key up between the two; taps of different keys within one frame reach the reads
// in the order they came; a tap while another window has the focus is not seen.
TEST_F(ScriptedInputTest, EveryTapBetweenTwoReadsIsSeenOnceAndOnlyWhileFocused) {
  Play(
      "0 key DOWN down\n"
      "0 key DOWN up\n"
      "2 key RETURN down\n"
      "3 key RETURN up\n"
      "3 key RETURN down\n"
      "3 key RETURN up\n"
      "4 key DOWN down\n"
      "4 key DOWN up\n"
      "4 key DOWN down\n"
      "4 key DOWN up\n"
      "4 key RETURN down\n"
      "4 key RETURN up\n"
      "20 key UP down\n"
      "20 key UP up\n"
      "20 key UP down\n"
      "20 key UP up\n"
      "20 key UP down\n"
      "26 focus lost\n"
      "26 key A down\n"
      "26 key A up\n"
      "27 focus gained\n");
  DIApplication& in = *g_diApp;
  struct Read {
    int frame;
    BYTE key;
    bool down;
    bool triggered;
    const char* why;
  };
  const Read reads[] = {
      {0, DIK_DOWN, true, true, "the tap inside one frame counts"},
      {1, DIK_DOWN, false, false, "and only once"},
      {2, DIK_RETURN, true, true, "held"},
      {3, DIK_RETURN, false, false, "released and tapped again between the reads: the release first"},
      {4, DIK_RETURN, true, true, "then the second tap, a new press"},
      {4, DIK_DOWN, false, false, "Down, Down, Return tapped meanwhile wait for the second Return"},
      {5, DIK_RETURN, false, false, "and nothing more of Return until it comes again"},
      {5, DIK_DOWN, true, true, "the first Down"},
      {6, DIK_DOWN, false, false, "the release between"},
      {7, DIK_DOWN, true, true, "the second Down"},
      {7, DIK_RETURN, false, false, "Return after it, not with it"},
      {8, DIK_RETURN, true, true, "the Return that came after the two Downs"},
      {20, DIK_UP, true, true, "three presses in one frame, the last still held: the first"},
      {21, DIK_UP, false, false, "the release between"},
      {22, DIK_UP, true, true, "the second"},
      {23, DIK_UP, false, false, "the release between"},
      {24, DIK_UP, true, true, "the third"},
      {25, DIK_UP, true, false, "still held: no new press"},
      {26, DIK_UP, false, false, "the focus went"},
      {28, DIK_A, false, false, "a tap in another window is not the game's"},
  };
  for (const Read& r : reads) {
    FramesThrough(r.frame);
    SCOPED_TRACE(r.why);
    EXPECT_EQ(in.keys[r.key] != 0, r.down) << "frame " << r.frame;
    EXPECT_EQ(in.IsKeyTriggered(r.key), r.triggered) << "frame " << r.frame;
  }
}

// A click or a pad press whose press and release both come between two reads (a frame slower
// than the press) is seen down at the next read, once; a button held across reads is down at
// each of them and up at the read after its release.
TEST_F(ScriptedInputTest, APressBetweenTwoReadsIsSeenOnce) {
  Play(
      "0 mouse left down\n"
      "0 mouse left up\n"
      "2 mouse right down\n"
      "4 mouse right up\n"
      "6 mouse left down\n"
      "6 mouse left up\n"
      "6 mouse right down\n"
      "6 mouse right up\n"
      "8 pad button 0 down\n"
      "8 pad button 0 up\n"
      "10 pad button 1 down\n"
      "12 pad button 1 up\n");
  DIApplication& in = *g_diApp;
  ASSERT_NE(in.pad, nullptr);
  struct Read {
    int frame;
    bool pad;
    int button;
    bool down;
    const char* why;
  };
  const Read reads[] = {
      {0, false, 0, true, "the click inside one frame counts"},
      {1, false, 0, false, "and only once"},
      {2, false, 1, true, "held"},
      {3, false, 1, true, "still held"},
      {4, false, 1, false, "released"},
      {6, false, 0, true, "two buttons clicked in one frame: the left"},
      {6, false, 1, true, "and the right"},
      {7, false, 0, false, "each only once"},
      {7, false, 1, false, "each only once"},
      {8, true, 0, true, "a pad press inside one frame counts"},
      {9, true, 0, false, "and only once"},
      {10, true, 1, true, "a pad button held"},
      {11, true, 1, true, "still held"},
      {12, true, 1, false, "released"},
  };
  for (const Read& r : reads) {
    FramesThrough(r.frame);
    SCOPED_TRACE(r.why);
    const BYTE state = r.pad ? in.padState.js.rgbButtons[r.button] : in.mouse.buttons[r.button];
    EXPECT_EQ(state != 0, r.down) << "frame " << r.frame;
  }
}

}  // namespace
