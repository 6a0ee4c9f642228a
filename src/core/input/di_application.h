// The program's one input object: the keyboard and one game pad, the raw mouse, and
// per-input auto-repeat timers. Once per frame the frame tick advances its clock and
// polls it; screens read the two snapshots (this poll and the one before) and the
// repeat timers straight from its fields. Operations that touch the devices or the
// snapshots hold the input lock.
#pragma once

#include <memory>
#include <mutex>

#include "platform/input/input_system.h"

// Movement since the previous poll and 8 button state bytes (bit 7 = down).
struct DIMouseState {
  LONG x = 0;
  LONG y = 0;
  LONG wheel = 0;
  BYTE buttons[8] = {};
};
static_assert(sizeof(DIMouseState) == 20);

// The pad's state block, the POV turned into stick values, and the stick direction
// combined from the X/Y axes and the POV.
struct DIPadState {
  DIJOYSTATE2 js;
  LONG povX = 0;
  LONG povY = 0;
  LONG stickX = 0;
  LONG stickY = 0;
};
static_assert(sizeof(DIPadState) == 288);

// Repeat timer slots.
constexpr int kRepeatKeyFirst = 0;
constexpr int kRepeatMouseFirst = 256;
constexpr int kRepeatPadFirst = 264;
constexpr int kRepeatStickLeft = 392;
constexpr int kRepeatStickRight = 393;
constexpr int kRepeatStickUp = 394;
constexpr int kRepeatStickDown = 395;
constexpr int kRepeatTimerCount = 396;

// Device masks of SetAcquire.
constexpr DWORD kInputKeyboard = 1;
constexpr DWORD kInputMouse = 2;
constexpr DWORD kInputPad = 4;

class DIApplication {
 public:
  DIApplication();
  ~DIApplication();
  DIApplication(const DIApplication&) = delete;
  DIApplication& operator=(const DIApplication&) = delete;

  HRESULT Initialize();
  HRESULT SetKeyboardDevice();
  HRESULT SetMouseDevice();
  // With null, the attached pad with the lowest joystick ID.
  HRESULT SetPadDevice(const GUID* instance);
  HRESULT SetPadRange();
  HRESULT SetAcquire(DWORD mask, bool acquire);
  HRESULT Poll();
  LRESULT OnRawInput(LPARAM raw_input);
  void ReleaseDevices();

  bool IsKeyTriggered(unsigned key) const;
  bool IsPadButtonTriggered(unsigned button) const;
  bool IsRepeating(int index) const { return repeatTimers[index] < 0.0; }
  // Takes this poll's presses, releases, repeats and wheel turn: until the next poll every
  // input reads as it stands (held or up), none as newly pressed or released. What stays held
  // is not pressed again on the next poll either.
  void ConsumePresses();

  // Devices (null when not set up).
  std::unique_ptr<platform::input::System> directInput;
  std::unique_ptr<platform::input::Device> keyboard;
  std::unique_ptr<DIMouseState> mouseAccumulator;
  // Buttons (a bit each) pressed since the last poll, and those of them already released
  // again: a click within one frame is shown down at the next poll and up at the one after.
  BYTE mousePressesUnpolled = 0;
  BYTE mouseReleasesLate = 0;
  std::unique_ptr<platform::input::Device> pad;
  BYTE inputChanged = 0;
  HWND window = nullptr;

  DIDEVCAPS keyboardCaps;
  BYTE keys[256] = {};
  BYTE prevKeys[256] = {};
  double repeatDelay = 0.0;
  double repeatInterval = 0.0;
  double clock = 0.0;

  DIDEVCAPS mouseCaps;
  LONG buttonsSwapped = 0;
  LONG wheelThreshold = 0;
  LONG wheelStep = 0;
  DIMouseState mouse;
  DIMouseState prevMouse;

  DIDEVCAPS padCaps;
  LONG padRealButtons = 0;
  LONG axisMinimum = 0;
  LONG axisMaximum = 0;
  DIPadState padState;
  DIPadState prevPadState;
  LONG axisThreshold = 500;

  double repeatTimers[kRepeatTimerCount] = {};

 private:
  HRESULT AcquireDevice(platform::input::Device& device, const char* operation);
  HRESULT PollKeyboard();
  HRESULT PollPad();
  void CombinePov();
  void SetVirtualButtons();
  void UpdateRepeatTimers();
};

// The process-wide input object (null when the input devices could not be started).
extern DIApplication* g_diApp;
// The input lock.
std::recursive_mutex& InputLock();

// Deletes any existing object and makes and initialises a new one.
HRESULT CreateInputDevices();
// Releases and deletes the object (shut-down).
void DeleteInputDevices();
// Re-reads the mouse buttons at once, then polls.
HRESULT PollInput();
