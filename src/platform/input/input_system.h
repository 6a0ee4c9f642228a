// The input devices as the input object sees them: devices shaped like DirectInput
// devices (data format, cooperative level, acquisition, poll, state block, capabilities),
// the raw mouse as packets posted to a window as WM_INPUT, and the few system queries
// the input object makes. The SDL backend stands behind CreateInputSystem; tests install
// a factory of their own.
#pragma once

#include <functional>
#include <memory>

#include "platform/input/input_types.h"

namespace platform::input {

enum class DataFormat { kKeyboard, kJoystick2 };

class Device {
 public:
  virtual ~Device() = default;
  virtual HRESULT SetDataFormat(DataFormat format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) = 0;
  // The joystick ID property (lower IDs are the preferred pads).
  virtual HRESULT GetJoystickId(DWORD* id) = 0;
  // Calls fn for each axis object until it answers DIENUM_STOP.
  virtual HRESULT EnumAxes(const std::function<BOOL(PadAxis)>& fn) = 0;
  virtual HRESULT SetAxisRange(PadAxis axis, LONG minimum, LONG maximum) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT Poll() = 0;
  // size is 256 for the keyboard format and sizeof(DIJOYSTATE2) for the joystick one.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
};

class System {
 public:
  virtual ~System() = default;
  // GUID_SysKeyboard or a pad's instance GUID; DIERR_DEVICENOTREG when nothing matches.
  virtual HRESULT CreateDevice(const GUID& guid, std::unique_ptr<Device>* device) = 0;
  // Calls fn for each attached game controller until it answers DIENUM_STOP.
  virtual HRESULT EnumGamePads(const std::function<BOOL(const DIDEVICEINSTANCEA&)>& fn) = 0;

  // Registers (or with remove, unregisters) the raw mouse; packets are posted as
  // WM_INPUT (lParam = the packet's handle) to the window. False on failure.
  virtual bool RegisterRawMouse(HWND window, bool remove) = 0;
  // With data null: *size = the packet's size, returns 0. Otherwise copies at most *size
  // bytes and returns the bytes copied; (UINT)-1 for an unknown handle.
  virtual UINT GetRawInputData(LPARAM handle, void* data, UINT* size) = 0;
  virtual DWORD GetLastError() = 0;

  virtual int GetSystemMetrics(int index) = 0;
  // SPI_GETKEYBOARDDELAY (0-3) and SPI_GETKEYBOARDSPEED (0-31).
  virtual int GetKeyboardParameter(UINT action) = 0;
  // Bit 15 set while the mouse button (VK_LBUTTON …) is down.
  virtual SHORT GetAsyncKeyState(int virtual_key) = 0;
  // False while another window has the focus.
  virtual bool IsActiveWindow(HWND window) = 0;
};

using SystemFactory = std::function<HRESULT(std::unique_ptr<System>*)>;

// Starts the input backend (the SDL joystick and controller subsystems); a failure is
// returned and leaves *system null.
HRESULT CreateInputSystem(std::unique_ptr<System>* system);
// Replaces the backend (tests); null restores the SDL one.
void SetInputSystemFactory(SystemFactory factory);

}  // namespace platform::input
