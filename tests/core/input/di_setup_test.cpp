// Setting up the devices, acquisition, the raw mouse and the start-up step.
#include <string>

#include "core/input/input_services.h"
#include "input_test_fixture.h"
#include "platform/input/key_codes.h"

namespace {

using SetupTest = InputTest;

TEST_F(SetupTest, FailedBackendLeavesNoInputObject) {
  sys.create_result = E_FAIL;
  // Capturing starts before the call because the failure is reported on stderr while it runs. The
  // test expects the HRESULT back, its name in the log and a null global.
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateInputDevices(), E_FAIL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DIApplication::Initialize: E_FAIL"), std::string::npos);
  EXPECT_EQ(g_diApp, nullptr);
}

TEST_F(SetupTest, MouseCapabilitiesComeFromTheSystem) {
  DIApplication& in = Start();
  EXPECT_EQ(in.mouseCaps.dwSize, 44u);
  EXPECT_EQ(in.mouseCaps.dwDevType, 0x112u);
  EXPECT_EQ(in.mouseCaps.dwButtons, 5u);
  EXPECT_EQ(in.mouseCaps.dwAxes, 3u);
  EXPECT_EQ(in.wheelThreshold, 60);
  EXPECT_EQ(in.wheelStep, 59);
  EXPECT_EQ(sys.raw_target, g_mainWindow);
  EXPECT_EQ(in.window, g_mainWindow);
}

// CreateInputDevices() is called here instead of Start(), so the refusal is met by the explicit
// SetMouseDevice() call, whose output is captured. Creating the devices still succeeds; the mouse
// step alone returns E_FAIL and leaves the accumulator null.
TEST_F(SetupTest, RefusedRawMouseIsLoggedWithTheErrorNumber) {
  sys.raw_mouse_ok = false;
  ASSERT_EQ(CreateInputDevices(), S_OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_diApp->SetMouseDevice(), E_FAIL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DIApplication::SetMouseDevice: 5"), std::string::npos);
  EXPECT_EQ(g_diApp->mouseAccumulator, nullptr);
}

TEST_F(SetupTest, AcquireWithNoPadTouchesOnlyTheKeyboard) {
  DIApplication& in = Start();
  // Acquisitions are compared with this count because the fixture's start may already have
  // acquired the keyboard. Asking for an absent pad is still S_OK, and the mouse flag by itself
  // must not add a keyboard acquisition.
  int before = sys.keyboard->acquire_calls;
  EXPECT_EQ(in.SetAcquire(kInputKeyboard | kInputMouse | kInputPad, true), S_OK);
  EXPECT_EQ(sys.keyboard->acquire_calls, before + 1);
  EXPECT_EQ(in.SetAcquire(kInputMouse, true), S_OK);
  EXPECT_EQ(sys.keyboard->acquire_calls, before + 1);
}

TEST_F(SetupTest, KeyboardAcquireFailureLeavesThePadAlone) {
  auto pad = sys.AddPad(0, 2, 4, 0);
  DIApplication& in = Start();
  in.SetPadDevice(nullptr);
  struct Case {
    HRESULT keyboard;
    bool logged;
  };
  // The keyboard's failure code is returned and the pad's count stays put, so a failed keyboard
  // ends the call before the pad. E_ACCESSDENIED is returned just like E_FAIL but must not be
  // logged.
  for (const Case& c : {Case{E_FAIL, true}, Case{E_ACCESSDENIED, false}}) {
    sys.keyboard->acquire_result = c.keyboard;
    int pad_calls = pad->acquire_calls;
    testing::internal::CaptureStderr();
    EXPECT_EQ(in.SetAcquire(7, true), c.keyboard);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("DIApplication::SetAcquire") != std::string::npos, c.logged) << log;
    EXPECT_EQ(pad->acquire_calls, pad_calls);
  }
}

// The ids arrive as 3, 1, 2, so the lowest is neither first nor last: keeping the first pad found
// would pick 3, and keeping the last would pick 2.
TEST_F(SetupTest, EnumerationKeepsThePadWithTheLowestId) {
  auto a = sys.AddPad(3, 2, 4, 0);
  auto b = sys.AddPad(1, 2, 4, 0);
  auto c = sys.AddPad(2, 2, 4, 0);
  DIApplication& in = Start();
  in.SetPadDevice(nullptr);
  EXPECT_TRUE(b->acquired);
  EXPECT_FALSE(a->acquired);
  EXPECT_FALSE(c->acquired);
}

// No id can be lower than 0, so the search may end there. The ids arrive as 2, 0, 1, and the pad
// with id 1 must not even be created.
TEST_F(SetupTest, EnumerationStopsAtIdZero) {
  auto a = sys.AddPad(2, 2, 4, 0);
  auto b = sys.AddPad(0, 2, 4, 0);
  auto c = sys.AddPad(1, 2, 4, 0);
  Start().SetPadDevice(nullptr);
  EXPECT_TRUE(b->acquired);
  EXPECT_EQ(c->created, 0);
}

TEST_F(SetupTest, PadSetUpLogsTheDeviceAndRaisesTheButtonCount) {
  sys.AddPad(0, 5, 10, 1);
  DIApplication& in = Start();
  testing::internal::CaptureStderr();
  EXPECT_EQ(in.SetPadDevice(nullptr), S_OK);
  std::string log = testing::internal::GetCapturedStderr();
  // The button line shows the raised count, then the real one: 10 real buttons plus 8 virtual ones
  // give 18.
  for (const char* line : {"Device Name: Test Pad(Test Pad #1)", "Device Type: game pad (0x15, sub:0x02)",
                           "Axes: 5", "Buttons: 18 (10)", "POVs: 1", "Driver Version: 0"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(in.axisMinimum, -1000);
  EXPECT_EQ(in.axisMaximum, 1000);
}

TEST_F(SetupTest, NoPadIsLoggedAndLeavesThePadUnset) {
  DIApplication& in = Start();
  testing::internal::CaptureStderr();
  // Finding no pad is a normal outcome: the call returns S_OK and the log is the one sign of it.
  EXPECT_EQ(in.SetPadDevice(nullptr), S_OK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no devices."), std::string::npos);
  EXPECT_EQ(in.pad, nullptr);
}

TEST_F(SetupTest, RefusedAxisRangePutsTheOldRangeBack) {
  auto pad = sys.AddPad(0, 3, 4, 0);
  pad->range_result = E_INVALIDARG;
  DIApplication& in = Start();
  testing::internal::CaptureStderr();
  in.SetPadDevice(nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DIApplication::SetPadRange: E_INVALIDARG"),
            std::string::npos);
  // The fake records the minimums it is asked to set: first the wanted -1000, which is refused,
  // then the old 0. axisMinimum must end on 0 too, to match the range in force.
  EXPECT_EQ(pad->range_minimums, (std::vector<LONG>{-1000, 0}));
  EXPECT_EQ(in.axisMinimum, 0);
}

TEST_F(SetupTest, StartUpFallsBackToTheFirstPadUnlessAccessWasDenied) {
  struct Case {
    bool enabled;
    bool stored;
    HRESULT stored_create, stored_acquire;
    int expected;  // index of the open pad, -1 none
  };
  const Case cases[] = {
      {true, false, S_OK, S_OK, 0},                        // nothing stored: first pad
      {true, true, S_OK, S_OK, 1},                         // the stored pad
      {true, true, DIERR_DEVICENOTREG, S_OK, 0},           // stored pad gone: first pad
      {true, true, S_OK, E_ACCESSDENIED, 1},               // held elsewhere: kept, no fallback
      {false, true, S_OK, S_OK, -1},                       // pads switched off
  };
  for (const Case& c : cases) {
    // The fake system outlives each round of the loop, so the pads of the case before are dropped
    // first.
    sys.pads.clear();
    auto first = sys.AddPad(0, 2, 4, 0);
    auto stored = sys.AddPad(1, 2, 4, 0);
    stored->create_result = c.stored_create;
    stored->acquire_result = c.stored_acquire;
    InputStartOptions options;
    options.pad_enabled = c.enabled;
    if (c.stored) options.pad_guid = stored->info.guidInstance;
    testing::internal::CaptureStderr();
    StartInputDevices(options);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(g_diApp, nullptr);
    // The first pad is looked at first, so an acquisition of it gives 0 even if the stored pad was
    // tried as well. Expecting 1 for E_ACCESSDENIED therefore also proves that no fallback took
    // place.
    int open = first->acquire_calls ? 0 : stored->acquire_calls ? 1 : -1;
    EXPECT_EQ(g_diApp->pad != nullptr, c.expected >= 0);
    EXPECT_EQ(open, c.expected) << c.enabled << c.stored << c.stored_create << c.stored_acquire;
    ShutdownInput();
  }
}

// Packets add up until a poll takes them: x is 3 + 4 = 7, y is -2 + 1 = -1, and the wheel is 2 *
// 120 = 240. The second packet also shows that a wheel turn leaves inputChanged at 0.
TEST_F(SetupTest, RawMouseGathersMovementWheelAndButtonChanges) {
  DIApplication& in = Start();
  in.OnRawInput(sys.Packet(3, -2));
  in.OnRawInput(sys.Packet(4, 1, RI_MOUSE_WHEEL, 2 * WHEEL_DELTA));
  EXPECT_EQ(in.inputChanged, 0) << "movement alone is no change";
  in.OnRawInput(sys.Packet(0, 0, RI_MOUSE_BUTTON_2_DOWN | RI_MOUSE_BUTTON_5_DOWN));
  EXPECT_EQ(in.inputChanged, 1);
  // Cleared by hand so that the next check sees the effect of the following packet alone.
  in.inputChanged = 0;
  in.OnRawInput(sys.Packet(0, 0, RI_MOUSE_BUTTON_1_UP));  // already up
  EXPECT_EQ(in.inputChanged, 0);
  in.OnRawInput(12345);  // unknown packet
  Tick();
  EXPECT_EQ(in.mouse.x, 7);
  EXPECT_EQ(in.mouse.y, -1);
  EXPECT_EQ(in.mouse.wheel, 240);
  EXPECT_EQ(in.mouse.buttons[1], 0x80);
  EXPECT_EQ(in.mouse.buttons[4], 0x80);
  Tick();
  EXPECT_EQ(in.mouse.x, 0) << "movement is per poll";
  EXPECT_EQ(in.mouse.buttons[1], 0x80) << "buttons stay";
  EXPECT_TRUE(TakeInputChanged() == false);
}

TEST_F(SetupTest, PollInputAfterAnActivatingClickShowsTheButtonDown) {
  DIApplication& in = Start();
  // No raw packet is sent here: the button shows up through the system's asynchronous button
  // state, which PollInput() must take in.
  sys.async_buttons[VK_LBUTTON] = true;
  EXPECT_EQ(PollInput(), S_OK);
  EXPECT_EQ(in.mouse.buttons[0], 0x80);
  EXPECT_TRUE(TakeInputChanged());
  // Taking the flag clears it, so the same change is not reported twice. The release further down
  // counts as a new change.
  EXPECT_FALSE(TakeInputChanged());
  sys.async_buttons[VK_LBUTTON] = false;
  PollInput();
  EXPECT_EQ(in.mouse.buttons[0], 0);
  EXPECT_TRUE(TakeInputChanged());
}

TEST_F(SetupTest, ReacquireTimerWaitsForTheWindowThenAcquiresOnce) {
  std::uint64_t now = 1000;
  // The clock reads the local `now` by reference, so time moves when the test adds to it. It has
  // to be reset before the test returns, or it would refer to a dead variable.
  platform::SetTimerClock([&] { return now; });
  DIApplication& in = Start();
  // The devices are released first, so that a later acquired keyboard can be put down to the
  // timer.
  in.SetAcquire(7, false);
  sys.active = false;
  StartReacquireTimer();
  // The timer's work happens when its message is dispatched, so moving the clock does nothing
  // until this loop has emptied the queue.
  auto run_due = [&] {
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
  };
  now += 10;
  run_due();
  EXPECT_FALSE(sys.keyboard->acquired) << "inactive: the timer waits";
  sys.active = true;
  now += 10;
  run_due();
  EXPECT_TRUE(sys.keyboard->acquired);
  int calls = sys.keyboard->acquire_calls;
  // Steps of 10 were enough for the timer to act before, so after 50 a timer still running would
  // raise the acquire count.
  now += 50;
  run_due();
  EXPECT_EQ(sys.keyboard->acquire_calls, calls) << "the timer was killed";
  ShutdownInput();
  platform::SetTimerClock(nullptr);
}

}  // namespace

namespace {

TEST_F(SetupTest, DuringAMoviePadButtonsZeroToThreeActAsEnter) {
  struct Case {
    int button;
    bool enter;
  };
  // Buttons 3 and 4 sit on either side of the limit: 3 is the last to act as Enter, 4 the first
  // that does not.
  for (const Case& c : {Case{0, true}, Case{3, true}, Case{4, false}}) {
    sys.pads.clear();
    auto pad = sys.AddPad(0, 2, 8, 0);
    testing::internal::CaptureStderr();
    StartInputDevices(InputStartOptions{});
    testing::internal::GetCapturedStderr();
    // This step records the button as up, so that the press set next reads as new in the following
    // step.
    AdvanceInputForMovie(0.1, true);
    pad->js.rgbButtons[c.button] = 0x80;
    EXPECT_EQ(AdvanceInputForMovie(0.1, true), c.enter) << c.button;
    EXPECT_FALSE(AdvanceInputForMovie(0.1, true)) << "held is not pressed again";
    ShutdownInput();
  }
}

}  // namespace
