// The poll: snapshots, auto-repeat, inactive windows, POV to stick, virtual buttons.
#include <vector>

#include "input_test_fixture.h"
#include "platform/input/key_codes.h"

namespace {

using PollTest = InputTest;

TEST_F(PollTest, RepeatSettingsFollowTheSystemsKeyboardParameters) {
  struct Case {
    int delay, speed;
    double repeat_delay, repeat_interval;
  };
  for (const Case& c : {Case{0, 0, 0.25, 0.48}, Case{1, 31, 0.5, 0.04}, Case{3, 31, 1.0, 0.04}}) {
    sys.delay = c.delay;
    sys.speed = c.speed;
    DIApplication& in = Start();
    EXPECT_DOUBLE_EQ(in.repeatDelay, c.repeat_delay) << c.delay;
    EXPECT_DOUBLE_EQ(in.repeatInterval, c.repeat_interval) << c.speed;
  }
}

TEST_F(PollTest, HeldKeyFiresOnPressThenAfterTheDelayThenEveryInterval) {
  // Delay 0.25 s, interval 0.48 s, polls every 0.125 s; pressed at the first poll.
  DIApplication& in = Start();
  std::vector<int> fired;
  sys.keyboard->keys[DIK_A] = 0x80;
  for (int poll = 1; poll <= 12; ++poll) {
    Tick(0.125);
    if (in.IsRepeating(kRepeatKeyFirst + DIK_A)) fired.push_back(poll);
  }
  // Press at 0.125; first repeat at the first poll ≥ 0.375; then ≥ 0.855 and ≥ 1.355.
  EXPECT_EQ(fired, (std::vector<int>{1, 3, 7, 11}));
  EXPECT_TRUE(in.IsKeyTriggered(DIK_A) == false);
  sys.keyboard->keys[DIK_A] = 0;
  Tick(0.125);
  EXPECT_EQ(in.repeatTimers[kRepeatKeyFirst + DIK_A], 0.0);
}

TEST_F(PollTest, TriggerIsDownNowAndUpBefore) {
  DIApplication& in = Start();
  sys.keyboard->keys[DIK_RETURN] = 0x80;
  Tick();
  EXPECT_TRUE(in.IsKeyTriggered(DIK_RETURN));
  Tick();
  EXPECT_FALSE(in.IsKeyTriggered(DIK_RETURN));
  EXPECT_TRUE(in.keys[DIK_RETURN] & 0x80);
  EXPECT_FALSE(in.IsKeyTriggered(256));
}

// What a process took in this poll is seen by no other until the next poll: no key or button
// newly down or up, no repeat firing, no wheel turn; what stays held reads as held, is not
// pressed again at the next poll, and repeats on the press's own schedule.
TEST_F(PollTest, ConsumedPressesAreNeitherNewNorReleasedAndHeldOnesRepeatOnTime) {
  DIApplication& in = Start();
  in.OnRawInput(sys.Packet(0, 0, RI_MOUSE_BUTTON_2_DOWN));
  Tick(0.125);
  sys.keyboard->keys[DIK_ESCAPE] = 0x80;
  in.OnRawInput(sys.Packet(0, 0, RI_MOUSE_BUTTON_2_UP | RI_MOUSE_WHEEL, WHEEL_DELTA));
  Tick(0.125);
  ASSERT_TRUE(in.IsKeyTriggered(DIK_ESCAPE));
  ASSERT_TRUE(in.IsRepeating(kRepeatKeyFirst + DIK_ESCAPE));
  ASSERT_TRUE(in.prevMouse.buttons[1] & 0x80);  // the right button was just released
  in.ConsumePresses();
  EXPECT_FALSE(in.IsKeyTriggered(DIK_ESCAPE));
  EXPECT_FALSE(in.IsRepeating(kRepeatKeyFirst + DIK_ESCAPE));
  EXPECT_TRUE(in.keys[DIK_ESCAPE] & 0x80);
  EXPECT_EQ(in.prevMouse.buttons[1], in.mouse.buttons[1]);
  EXPECT_EQ(in.mouse.wheel, 0);
  // Held on: no new press; the first repeat comes a delay (0.25 s) after the press.
  std::vector<int> fired;
  for (int poll = 1; poll <= 3; ++poll) {
    Tick(0.125);
    EXPECT_FALSE(in.IsKeyTriggered(DIK_ESCAPE)) << poll;
    if (in.IsRepeating(kRepeatKeyFirst + DIK_ESCAPE)) fired.push_back(poll);
  }
  EXPECT_EQ(fired, (std::vector<int>{2}));
}

TEST_F(PollTest, KeysPressedWhileAnotherWindowIsActiveAreNeverSeen) {
  DIApplication& in = Start();
  sys.active = false;
  sys.keyboard->keys[DIK_SPACE] = 0x80;
  sys.Packet(10, 10, RI_MOUSE_BUTTON_1_DOWN);
  g_diApp->OnRawInput(1);
  Tick();
  EXPECT_EQ(in.keys[DIK_SPACE], 0);
  EXPECT_EQ(in.mouse.buttons[0], 0);
  EXPECT_EQ(in.mouse.x, 0);
  // Released before the window comes back: nothing is remembered.
  sys.keyboard->keys[DIK_SPACE] = 0;
  sys.active = true;
  Tick();
  EXPECT_FALSE(in.IsKeyTriggered(DIK_SPACE));
  EXPECT_EQ(in.mouse.x, 0);
  EXPECT_EQ(in.mouse.buttons[0], 0) << "the accumulator was cleared while inactive";
}

TEST_F(PollTest, SwappedButtonsPutTheLeftPhysicalButtonInSlotOne) {
  sys.swap_buttons = 1;
  DIApplication& in = Start();
  g_diApp->OnRawInput(sys.Packet(0, 0, RI_MOUSE_BUTTON_1_DOWN));
  Tick();
  EXPECT_EQ(in.mouse.buttons[0], 0);
  EXPECT_EQ(in.mouse.buttons[1], 0x80);
}

TEST_F(PollTest, UnrecoverableKeyboardStopsThePollBeforeMouseAndPad) {
  struct Case {
    HRESULT acquire;
    bool logged, mouse_updated;
  };
  for (const Case& c : {Case{E_FAIL, true, false}, Case{E_ACCESSDENIED, false, true},
                        Case{DIERR_UNPLUGGED, false, true}}) {
    DIApplication& in = Start();
    sys.keyboard->keys[DIK_A] = 0x80;
    Tick();
    sys.keyboard->acquired = false;
    sys.keyboard->acquire_result = c.acquire;
    g_diApp->OnRawInput(sys.Packet(7, 0));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Tick(), c.acquire);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("DIApplication::Poll") != std::string::npos, c.logged) << log;
    EXPECT_EQ(in.keys[DIK_A], 0);
    EXPECT_EQ(in.mouse.x == 7, c.mouse_updated);
    sys.keyboard->acquire_result = S_OK;
  }
}

// A pad with two axes and one POV, range set to ±1000.
class PadPollTest : public InputTest {
 protected:
  DIApplication& StartWithPad(int axes = 2, DWORD buttons = 10, DWORD povs = 1) {
    sys.pads.clear();
    pad = sys.AddPad(0, axes, buttons, povs);
    DIApplication& in = Start();
    in.SetPadDevice(nullptr);
    return in;
  }
  std::shared_ptr<fake_input::DeviceControl> pad;
};

TEST_F(PadPollTest, PovFoldsIntoTheStick) {
  struct Case {
    DWORD pov;
    LONG x, y;
    LONG stick_x, stick_y;
  };
  const Case cases[] = {
      {9000, 0, 0, 1000, 0},         // right, axis at rest
      {9000, 900, 0, 950, 0},        // right with the axis pushed too: the mean
      {0, 0, 0, 0, -1000},           // up is negative
      {18000, 0, 0, 0, 1000},        // down
      {27000, 0, 0, -1000, 0},       // left
      {4500, 0, 0, 707, -707},       // diagonal
      {9000, -400, 0, 300, 0},       // axis outside the dead zone the other way
      {9000, 300, 0, 1000, 0},       // axis inside the dead zone (±330) yields to the POV
      {0xFFFFFFFFu, 300, -20, 300, -20},  // centred POV: the raw axes
      {0x0000FFFFu, 640, 5, 640, 5},      // low word 0xFFFF counts as centred
  };
  DIApplication& in = StartWithPad();
  for (const Case& c : cases) {
    pad->js.rgdwPOV[0] = c.pov;
    pad->js.lX = c.x;
    pad->js.lY = c.y;
    Tick();
    EXPECT_EQ(in.padState.stickX, c.stick_x) << c.pov << " " << c.x;
    EXPECT_EQ(in.padState.stickY, c.stick_y) << c.pov << " " << c.y;
  }
}

TEST_F(PadPollTest, PadWithoutPovUsesTheRawAxes) {
  DIApplication& in = StartWithPad(2, 10, 0);
  pad->js.rgdwPOV[0] = 9000;
  pad->js.lX = 12;
  Tick();
  EXPECT_EQ(in.padState.stickX, 12);
  EXPECT_EQ(in.padState.povX, 0);
}

TEST_F(PadPollTest, StickSwingFiresOnlyAfterPassingTheMiddle) {
  DIApplication& in = StartWithPad();
  struct Step {
    LONG x;
    bool left, right;
  };
  const Step steps[] = {{-800, true, false}, {800, false, false}, {800, false, false}, {0, false, false},
                        {800, false, true},  {-500, false, false}, {499, false, false}, {-500, true, false}};
  for (const Step& s : steps) {
    pad->js.lX = s.x;
    Tick(0.01);
    EXPECT_EQ(in.IsRepeating(kRepeatStickLeft), s.left) << s.x;
    EXPECT_EQ(in.IsRepeating(kRepeatStickRight), s.right) << s.x;
  }
}

TEST_F(PadPollTest, SecondStickBecomesVirtualButtons) {
  struct Case {
    LONG z, rx, ry, rz;
    std::vector<int> down;  // virtual buttons down, counted from the first virtual one
  };
  const Case cases[] = {
      {0, 0, 0, 0, {}},
      {-600, 0, 0, 0, {0}},
      {600, 0, 0, 0, {1}},
      {0, -501, 501, 0, {2, 5}},
      {0, 0, 0, -500, {}},  // exactly half is not beyond it
      {0, 0, 0, 999, {7}},
  };
  DIApplication& in = StartWithPad(4, 10, 0);
  EXPECT_EQ(in.padCaps.dwButtons, 18u);
  EXPECT_EQ(in.padRealButtons, 10);
  for (const Case& c : cases) {
    pad->js.lZ = c.z;
    pad->js.lRx = c.rx;
    pad->js.lRy = c.ry;
    pad->js.lRz = c.rz;
    pad->js.rgbButtons[13] = 0x80;  // a device value past the real buttons never shows
    Tick();
    std::vector<int> down;
    for (int b = 10; b < 18; ++b)
      if (in.padState.js.rgbButtons[b] & 0x80) down.push_back(b - 10);
    EXPECT_EQ(down, c.down) << c.z << " " << c.rx << " " << c.ry << " " << c.rz;
  }
}

TEST_F(PadPollTest, VirtualButtonsStopAtButton127) {
  DIApplication& in = StartWithPad(4, 124, 0);
  EXPECT_EQ(in.padCaps.dwButtons, 128u);
  pad->js.lRz = 1000;  // would be button 124 + 7
  pad->js.lZ = 1000;   // button 125
  Tick();
  EXPECT_EQ(in.padState.js.rgbButtons[125], 0x80);
  EXPECT_EQ(in.padState.js.rgbButtons[127], 0);
}

TEST_F(PadPollTest, LostPadReadsAsUpWithCentredPov) {
  struct Case {
    HRESULT acquire;
    bool logged;
  };
  for (const Case& c : {Case{DIERR_UNPLUGGED, false}, Case{E_ACCESSDENIED, false}, Case{E_FAIL, true}}) {
    DIApplication& in = StartWithPad();
    pad->js.rgbButtons[2] = 0x80;
    pad->js.lX = 900;
    Tick();
    EXPECT_TRUE(in.IsPadButtonTriggered(2));
    pad->acquired = false;
    pad->acquire_result = c.acquire;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Tick(), c.acquire);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("DIApplication::Poll") != std::string::npos, c.logged) << log;
    EXPECT_EQ(in.padState.js.rgbButtons[2], 0);
    EXPECT_EQ(in.padState.js.lX, 0);
    for (DWORD pov : in.padState.js.rgdwPOV) EXPECT_EQ(pov, 0xFFFFFFFFu);
    pad->acquire_result = S_OK;
  }
}

TEST_F(PadPollTest, ConsumedPadButtonsAndStickSwingsAreNotNew) {
  DIApplication& in = StartWithPad();
  Tick();
  pad->js.rgbButtons[2] = 0x80;
  pad->js.lY = -1000;
  Tick();
  ASSERT_TRUE(in.IsPadButtonTriggered(2));
  ASSERT_TRUE(in.IsRepeating(kRepeatStickUp));
  in.ConsumePresses();
  EXPECT_FALSE(in.IsPadButtonTriggered(2));
  EXPECT_FALSE(in.IsRepeating(kRepeatPadFirst + 2));
  EXPECT_FALSE(in.IsRepeating(kRepeatStickUp));
  EXPECT_EQ(in.prevPadState.stickY, in.padState.stickY);
  Tick();
  EXPECT_FALSE(in.IsPadButtonTriggered(2));
  EXPECT_TRUE(in.padState.js.rgbButtons[2] & 0x80);
}

TEST_F(PadPollTest, PadButtonsRepeatLikeKeys) {
  DIApplication& in = StartWithPad();
  pad->js.rgbButtons[0] = 0x80;
  std::vector<int> fired;
  for (int poll = 1; poll <= 4; ++poll) {
    Tick(0.125);
    if (in.IsRepeating(kRepeatPadFirst)) fired.push_back(poll);
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 3}));
}

}  // namespace
