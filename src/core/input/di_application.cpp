/*
 * Sets up, acquires and releases the keyboard, raw mouse and game pad, and answers whether a key
 * or button has just gone down. CreateInputDevices has to succeed before the set-up methods, which
 * reach the hardware through directInput. The keyboard and pad set-ups configure a local device
 * and move it into its member only once that has worked, so a failure there leaves the earlier
 * device in place. A press is a difference between the current and previous snapshots, which
 * ConsumePresses removes by making them agree.
 */
#include "core/input/di_application.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/log.h"
#include "core/main_window.h"
#include "core/result_names.h"
#include "platform/result_codes.h"

using platform::input::DataFormat;
using platform::input::Device;

DIApplication* g_diApp = nullptr;

// The mutex is recursive because SetPadDevice calls SetPadRange while already holding it; a plain
// mutex could not be locked twice by one thread.
std::recursive_mutex& InputLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

// A device that keeps answering "input lost" must not hang the caller.
constexpr int kMaxLostRetries = 100;

// Repeats only while the answer is "input lost", for at most 100 calls in total, and returns the
// last result. Any other failure goes back at once.
HRESULT AcquireOrUnacquire(Device& device, bool acquire) {
  HRESULT hr;
  int tries = 0;
  do {
    hr = acquire ? device.Acquire() : device.Unacquire();
  } while (hr == DIERR_INPUTLOST && ++tries < kMaxLostRetries);
  return hr;
}

const char* DeviceTypeName(DWORD type) {
  // The low byte holds the device type and the next one the subtype, so 0x112 is a mouse of
  // subtype 1.
  switch (type & 0xFF) {
    case 0x12: return "mouse";
    case 0x13: return "keyboard";
    case 0x14: return "joystick";
    case 0x15: return "game pad";
    case 0x16: return "steering type";
    case 0x17: return "for Flight Simulator";
    case 0x18: return "for 1st person";
    case 0x1A: return "screen pointer";
    case 0x1B: return "remote control device";
    case 0x1C: return "supplemental";
    default: return "unknown";
  }
}

void LogResult(const char* operation, HRESULT hr) { LogPrint("%s: %s", operation, ResultName(hr)); }

}  // namespace

DIApplication::DIApplication() {
  // All bits set means a centred POV. Zero would read as a POV pushed up.
  for (int i = 0; i < 4; ++i) padState.js.rgdwPOV[i] = prevPadState.js.rgdwPOV[i] = 0xFFFFFFFFu;
}

DIApplication::~DIApplication() { ReleaseDevices(); }

HRESULT DIApplication::Initialize() {
  HRESULT hr = platform::input::CreateInputSystem(&directInput);
  if (FAILED(hr)) LogResult("DIApplication::Initialize", hr);
  return hr;
}

HRESULT DIApplication::AcquireDevice(Device& device, const char* operation) {
  HRESULT hr = AcquireOrUnacquire(device, true);
  // Another program having priority is normal while the window is in the background.
  if (FAILED(hr) && hr != DIERR_OTHERAPPHASPRIO) LogResult(operation, hr);
  return hr;
}

HRESULT DIApplication::SetKeyboardDevice() {
  std::lock_guard lock(InputLock());
  std::unique_ptr<Device> device;
  HRESULT hr = directInput->CreateDevice(GUID_SysKeyboard, &device);
  if (SUCCEEDED(hr)) hr = device->SetDataFormat(DataFormat::kKeyboard);
  if (SUCCEEDED(hr)) hr = device->SetCooperativeLevel(g_mainWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  if (FAILED(hr)) {
    LogResult("DIApplication::SetKeyboardDevice", hr);
    return hr;
  }
  keyboard = std::move(device);
  window = g_mainWindow;
  keyboardCaps = DIDEVCAPS{};
  keyboardCaps.dwSize = sizeof(DIDEVCAPS);
  hr = keyboard->GetCapabilities(&keyboardCaps);
  if (FAILED(hr)) {
    LogResult("DIApplication::SetKeyboardDevice", hr);
    return hr;
  }
  int delay = directInput->GetKeyboardParameter(SPI_GETKEYBOARDDELAY);
  // The system delay setting runs from 0 to 3, giving 0.25 to 1 second. The speed setting runs
  // from 0 to 31 and maps to 2.5 to 30 repeats a second; the factor 1.2 stretches the interval, so
  // speed 31 gives 0.04 seconds and speed 0 gives 0.48.
  int speed = directInput->GetKeyboardParameter(SPI_GETKEYBOARDSPEED);
  repeatDelay = (delay + 1) * 0.25;
  repeatInterval = 1.2 / (speed * 27.5 / 31.0 + 2.5);
  return AcquireDevice(*keyboard, "DIApplication::SetKeyboardDevice");
}

HRESULT DIApplication::SetMouseDevice() {
  if (!directInput->RegisterRawMouse(g_mainWindow, false)) {
    LogPrint("%s: %d", "DIApplication::SetMouseDevice", static_cast<int>(directInput->GetLastError()));
    return E_FAIL;
  }
  // Its existence also marks the raw mouse as registered: ReleaseDevices unregisters only when it
  // is set.
  mouseAccumulator = std::make_unique<DIMouseState>();
  window = g_mainWindow;
  mouseCaps = DIDEVCAPS{};
  mouseCaps.dwSize = sizeof(DIDEVCAPS);
  mouseCaps.dwDevType = 0x112;
  mouseCaps.dwButtons = static_cast<DWORD>(directInput->GetSystemMetrics(SM_CMOUSEBUTTONS));
  mouseCaps.dwFlags = mouseCaps.dwButtons != 0 ? 1 : 0;
  mouseCaps.dwAxes = directInput->GetSystemMetrics(SM_MOUSEWHEELPRESENT) ? 3 : 2;
  buttonsSwapped = directInput->GetSystemMetrics(SM_SWAPBUTTON);
  wheelThreshold = mouseCaps.dwAxes == 3 ? 60 : 0;
  wheelStep = mouseCaps.dwAxes == 3 ? 59 : 0;
  return S_OK;
}

HRESULT DIApplication::SetPadDevice(const GUID* instance) {
  std::lock_guard lock(InputLock());
  std::unique_ptr<Device> device;
  HRESULT hr = S_OK;
  if (instance) {
    hr = directInput->CreateDevice(*instance, &device);
  } else {
    // The attached pad with the lowest joystick ID; ID 0 cannot be beaten.
    DWORD best = 0;
    // The first pad that opens is taken whatever its ID, then replaced by any lower one. With IDs
    // 2, 0, 1 the pad with 2 is taken, 0 replaces it and the search stops before 1. Pads that
    // cannot be opened or asked for their ID are passed over.
    hr = directInput->EnumGamePads([&](const DIDEVICEINSTANCEA& info) {
      std::unique_ptr<Device> candidate;
      DWORD id = 0;
      if (FAILED(directInput->CreateDevice(info.guidInstance, &candidate)) || FAILED(candidate->GetJoystickId(&id)))
        return DIENUM_CONTINUE;
      if (!device || id < best) {
        device = std::move(candidate);
        best = id;
      }
      return device && best == 0 ? DIENUM_STOP : DIENUM_CONTINUE;
    });
    if (SUCCEEDED(hr) && !device) {
      LogPrint("no devices.");
      // Having no pad attached is not an error, and a pad set up earlier stays in use.
      return S_OK;
    }
  }
  DIDEVCAPS caps;
  // DirectInput requires the structure's size to be filled in before the query.
  caps.dwSize = sizeof(DIDEVCAPS);
  DIDEVICEINSTANCEA info;
  if (SUCCEEDED(hr)) hr = device->SetDataFormat(DataFormat::kJoystick2);
  if (SUCCEEDED(hr)) hr = device->SetCooperativeLevel(g_mainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (SUCCEEDED(hr)) hr = device->GetCapabilities(&caps);
  if (SUCCEEDED(hr)) hr = device->GetDeviceInfo(&info);
  if (FAILED(hr)) {
    LogResult("DIApplication::SetPadDevice", hr);
    return hr;
  }
  // The hardware's own count is saved before the next line raises the reported one. With more than
  // two axes 10 buttons become 18, while 124 stop at 128, the size of the button array.
  padRealButtons = static_cast<LONG>(caps.dwButtons);
  if (caps.dwAxes > 2) caps.dwButtons = std::min<DWORD>(caps.dwButtons + 8, 128);
  padCaps = caps;
  LogPrint("Device Name: %s(%s)", info.tszProductName, info.tszInstanceName);
  LogPrint("Device Type: %s (0x%02x, sub:0x%02x)", DeviceTypeName(info.dwDevType), info.dwDevType & 0xFF,
           (info.dwDevType >> 8) & 0xFF);
  LogPrint("Axes: %d", static_cast<int>(caps.dwAxes));
  LogPrint("Buttons: %d (%d)", static_cast<int>(caps.dwButtons), static_cast<int>(padRealButtons));
  LogPrint("POVs: %d", static_cast<int>(caps.dwPOVs));
  LogPrint("Firmware Revision: %d", static_cast<int>(caps.dwFirmwareRevision));
  LogPrint("Hardware Revision: %d", static_cast<int>(caps.dwHardwareRevision));
  LogPrint("Driver Version: %d", static_cast<int>(caps.dwFFDriverVersion));
  // The old pad lets go first, since both objects may stand for the same hardware opened for
  // exclusive use.
  if (pad) pad->Unacquire();
  pad = std::move(device);
  window = g_mainWindow;
  hr = AcquireDevice(*pad, "DIApplication::SetPadDevice");
  SetPadRange();
  return hr;
}

HRESULT DIApplication::SetPadRange() {
  std::lock_guard lock(InputLock());
  if (!pad) return E_FAIL;
  // Two results come out: the enumeration's own, and through the pointer that of the last axis
  // tried. The walk stops at the first axis that refuses, which the enumeration need not report as
  // a failure, so both are checked.
  auto set_all = [&](LONG lo, LONG hi, HRESULT* each) {
    return pad->EnumAxes([&](PadAxis axis) {
      *each = pad->SetAxisRange(axis, lo, hi);
      return SUCCEEDED(*each) ? DIENUM_CONTINUE : DIENUM_STOP;
    });
  };
  HRESULT each = S_OK;
  HRESULT hr = set_all(-1000, 1000, &each);
  if (SUCCEEDED(hr) && SUCCEEDED(each)) {
    axisMinimum = -1000;
    axisMaximum = 1000;
    return S_OK;
  }
  if (FAILED(each)) LogResult("DIApplication::SetPadRange", each);
  if (FAILED(hr)) LogResult("DIApplication::SetPadRange", hr);
  HRESULT ignored = S_OK;
  // Axes before the refusing one already have the new range, so the last recorded range is applied
  // again to match the fields.
  set_all(axisMinimum, axisMaximum, &ignored);
  return FAILED(each) ? each : hr;
}

// The keyboard goes first, and its failure skips the pad. A device that is not set up counts as
// success, and the mouse bit has no effect here.
HRESULT DIApplication::SetAcquire(DWORD mask, bool acquire) {
  std::lock_guard lock(InputLock());
  HRESULT hr = S_OK;
  if ((mask & kInputKeyboard) && keyboard) hr = AcquireOrUnacquire(*keyboard, acquire);
  if (SUCCEEDED(hr) && (mask & kInputPad) && pad) hr = AcquireOrUnacquire(*pad, acquire);
  if (FAILED(hr) && hr != DIERR_OTHERAPPHASPRIO) LogResult("DIApplication::SetAcquire", hr);
  return hr;
}

// The input system goes last because unregistering the mouse still needs it. Each member is tested
// and then emptied, so a second call, as from the destructor, finds nothing to do.
void DIApplication::ReleaseDevices() {
  std::lock_guard lock(InputLock());
  if (keyboard) keyboard->Unacquire();
  keyboard.reset();
  if (mouseAccumulator) {
    if (directInput) directInput->RegisterRawMouse(window, true);
    mouseAccumulator.reset();
  }
  if (pad) pad->Unacquire();
  pad.reset();
  directInput.reset();
}

bool DIApplication::IsKeyTriggered(unsigned key) const {
  if (key > 255) return false;
  return (keys[key] & 0x80) && !(prevKeys[key] & 0x80);
}

// There is no range check as there is for keys: the caller must pass a button below 128.
bool DIApplication::IsPadButtonTriggered(unsigned button) const {
  return (padState.js.rgbButtons[button] & 0x80) && !(prevPadState.js.rgbButtons[button] & 0x80);
}

// With both snapshots equal, a key at 0x80 now and 0 before no longer counts as triggered, yet
// still reads as held. Of the mouse only buttons and wheel are touched, so its movement remains
// readable.
void DIApplication::ConsumePresses() {
  std::lock_guard lock(InputLock());
  std::copy(std::begin(keys), std::end(keys), std::begin(prevKeys));
  std::copy(std::begin(mouse.buttons), std::end(mouse.buttons), std::begin(prevMouse.buttons));
  mouse.wheel = 0;
  prevPadState = padState;
  // A timer that fired in this poll now waits for its next repeat (or stays 0 when up).
  for (double& timer : repeatTimers)
    if (timer < 0.0) timer = -timer;
}

HRESULT CreateInputDevices() {
  DeleteInputDevices();
  g_diApp = new (std::nothrow) DIApplication;
  if (!g_diApp) return E_OUTOFMEMORY;
  HRESULT hr = g_diApp->Initialize();
  // Deleting the half-made object sets the global pointer back to null, so callers can test that
  // pointer alone.
  if (FAILED(hr)) DeleteInputDevices();
  return hr;
}

void DeleteInputDevices() {
  if (!g_diApp) return;
  g_diApp->ReleaseDevices();
  delete g_diApp;
  g_diApp = nullptr;
}
