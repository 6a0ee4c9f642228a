// A scripted stand-in for the input backend: tests set key, mouse and pad state and
// the results devices answer with, then drive the input object as the engine does.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/input/di_application.h"
#include "platform/input/input_system.h"
#include "platform/result_codes.h"

namespace fake_input {

// Plain control structs hold what a test scripts and what the input code did, while thin backend
// objects read and write them through shared pointers. Installed registers a factory; the input
// object gets a System from it, and that System hands out Device objects sharing the DeviceControl
// of the keyboard or of a pad. Since the state lives in the structs, a test can change keys,
// results or pads while devices exist and still read the counters after those devices are gone.
struct DeviceControl {
  bool is_pad = false;
  DIDEVICEINSTANCEA info;
  DIDEVCAPS caps;
  DWORD joystick_id = 0;
  int axes = 0;
  BYTE keys[256] = {};
  DIJOYSTATE2 js;
  HRESULT create_result = S_OK;
  HRESULT format_result = S_OK;
  HRESULT acquire_result = S_OK;
  HRESULT poll_result = S_OK;
  HRESULT range_result = S_OK;
  // Gate for Poll and GetDeviceState. A test can clear it to act out a lost device; reads then
  // fail until Acquire succeeds again.
  bool acquired = false;
  int acquire_calls = 0;
  int unacquire_calls = 0;
  // Counts CreateDevice attempts on a pad, failed ones included; the keyboard's path does not
  // touch it.
  int created = 0;
  std::vector<LONG> range_minimums;
};

class Device final : public platform::input::Device {
 public:
  explicit Device(std::shared_ptr<DeviceControl> c) : c_(std::move(c)) {}
  HRESULT SetDataFormat(platform::input::DataFormat) override { return c_->format_result; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    *caps = c_->caps;
    // Set after the copy, which would otherwise overwrite it with whatever size the scripted caps
    // hold.
    caps->dwSize = sizeof(DIDEVCAPS);
    return S_OK;
  }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override {
    *info = c_->info;
    return S_OK;
  }
  HRESULT GetJoystickId(DWORD* id) override {
    *id = c_->joystick_id;
    return S_OK;
  }
  HRESULT EnumAxes(const std::function<BOOL(PadAxis)>& fn) override {
    for (int a = 0; a < c_->axes; ++a)
      if (fn(static_cast<PadAxis>(a)) == DIENUM_STOP) break;
    return S_OK;
  }
  HRESULT SetAxisRange(PadAxis, LONG lo, LONG) override {
    c_->range_minimums.push_back(lo);
    return c_->range_result;
  }
  HRESULT Acquire() override {
    // Counted before the scripted result is looked at, so refused attempts show up too. A refusal
    // leaves `acquired` as it was.
    ++c_->acquire_calls;
    if (FAILED(c_->acquire_result)) return c_->acquire_result;
    c_->acquired = true;
    return S_OK;
  }
  HRESULT Unacquire() override {
    ++c_->unacquire_calls;
    c_->acquired = false;
    return S_OK;
  }
  HRESULT Poll() override { return c_->acquired ? c_->poll_result : DIERR_NOTACQUIRED; }
  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (!c_->acquired) return DIERR_NOTACQUIRED;
    // Copies `size` bytes from the start of the state, so the caller may ask for at most 256 bytes
    // of keys or one DIJOYSTATE2 of pad state.
    if (c_->is_pad)
      std::memcpy(data, &c_->js, size);
    else
      std::memcpy(data, c_->keys, size);
    return S_OK;
  }

 private:
  std::shared_ptr<DeviceControl> c_;
};

struct SystemControl {
  std::shared_ptr<DeviceControl> keyboard = std::make_shared<DeviceControl>();
  std::vector<std::shared_ptr<DeviceControl>> pads;
  bool active = true;
  bool raw_mouse_ok = true;
  HWND raw_target = nullptr;
  std::map<LPARAM, RAWINPUT> packets;
  LPARAM next_packet = 1;
  int swap_buttons = 0;
  int delay = 0;
  int speed = 0;
  bool async_buttons[7] = {};
  HRESULT create_result = S_OK;

  // Queues a raw mouse packet and returns its handle (what WM_INPUT carries).
  LPARAM Packet(LONG dx, LONG dy, USHORT flags = 0, SHORT wheel = 0) {
    RAWINPUT r;
    r.header.dwType = RIM_TYPEMOUSE;
    r.header.dwSize = sizeof r;
    r.mouse.lLastX = dx;
    r.mouse.lLastY = dy;
    r.mouse.usButtonFlags = flags;
    // The wheel step is signed but travels as an unsigned bit pattern: -120 is stored as 0xFF88,
    // and the reader has to cast it back to SHORT.
    r.mouse.usButtonData = static_cast<USHORT>(wheel);
    packets[next_packet] = r;
    return next_packet++;
  }
  std::shared_ptr<DeviceControl> AddPad(DWORD id, int axes, DWORD buttons, DWORD povs) {
    auto p = std::make_shared<DeviceControl>();
    p->is_pad = true;
    p->joystick_id = id;
    p->axes = axes;
    p->caps.dwAxes = static_cast<DWORD>(axes);
    p->caps.dwButtons = buttons;
    p->caps.dwPOVs = povs;
    p->caps.dwDevType = 0x10215;
    // Numbers the pads by position, 0x1000 for the first and 0x1001 for the second, so that
    // CreateDevice can tell them apart by GUID.
    p->info.guidInstance.Data1 = 0x1000 + static_cast<DWORD>(pads.size());
    p->info.dwDevType = 0x10215;
    std::strcpy(p->info.tszProductName, "Test Pad");
    std::strcpy(p->info.tszInstanceName, "Test Pad #1");
    // All bits set is DirectInput's centred POV; a zero would read as the hat held up.
    for (DWORD& pov : p->js.rgdwPOV) pov = 0xFFFFFFFFu;
    pads.push_back(p);
    return p;
  }
};

class System final : public platform::input::System {
 public:
  explicit System(std::shared_ptr<SystemControl> c) : c_(std::move(c)) {}
  HRESULT CreateDevice(const GUID& guid, std::unique_ptr<platform::input::Device>* device) override {
    if (guid == GUID_SysKeyboard) {
      if (FAILED(c_->keyboard->create_result)) return c_->keyboard->create_result;
      *device = std::make_unique<Device>(c_->keyboard);
      return S_OK;
    }
    for (auto& p : c_->pads) {
      if (!(p->info.guidInstance == guid)) continue;
      ++p->created;
      if (FAILED(p->create_result)) return p->create_result;
      *device = std::make_unique<Device>(p);
      return S_OK;
    }
    return DIERR_DEVICENOTREG;
  }
  HRESULT EnumGamePads(const std::function<BOOL(const DIDEVICEINSTANCEA&)>& fn) override {
    for (auto& p : c_->pads)
      if (fn(p->info) == DIENUM_STOP) break;
    return S_OK;
  }
  bool RegisterRawMouse(HWND window, bool remove) override {
    // The target is recorded even when the scripted answer is failure, so a test can see what was
    // asked for.
    c_->raw_target = remove ? nullptr : window;
    return c_->raw_mouse_ok;
  }
  UINT GetRawInputData(LPARAM handle, void* data, UINT* size) override {
    auto it = c_->packets.find(handle);
    if (it == c_->packets.end()) return static_cast<UINT>(-1);
    // Reading takes two calls: a null buffer gets the size and leaves the packet queued, then the
    // real read copies and erases it. A further read of the same handle returns -1.
    if (!data) {
      *size = sizeof(RAWINPUT);
      return 0;
    }
    std::memcpy(data, &it->second, sizeof(RAWINPUT));
    c_->packets.erase(it);
    return sizeof(RAWINPUT);
  }
  DWORD GetLastError() override { return 5; }
  int GetSystemMetrics(int index) override {
    if (index == SM_SWAPBUTTON) return c_->swap_buttons;
    if (index == SM_CMOUSEBUTTONS) return 5;
    if (index == SM_MOUSEWHEELPRESENT) return 1;
    return 0;
  }
  int GetKeyboardParameter(UINT action) override { return action == SPI_GETKEYBOARDDELAY ? c_->delay : c_->speed; }
  SHORT GetAsyncKeyState(int vk) override {
    // The high bit means down. Indexes 0 to 6 cover the mouse button codes, VK_LBUTTON (1) to
    // VK_XBUTTON2 (6); other keys read as up.
    return vk >= 0 && vk < 7 && c_->async_buttons[vk] ? static_cast<SHORT>(0x8000) : 0;
  }
  bool IsActiveWindow(HWND) override { return c_->active; }

 private:
  std::shared_ptr<SystemControl> c_;
};

// Installs the fake backend for the test's lifetime and tears the input object down.
class Installed {
 public:
  Installed() : control(std::make_shared<SystemControl>()) {
    // The factory captures its own share of the control, not `this`, so it does not depend on the
    // Installed object's lifetime.
    auto c = control;
    platform::input::SetInputSystemFactory([c](std::unique_ptr<platform::input::System>* out) {
      if (FAILED(c->create_result)) return c->create_result;
      *out = std::make_unique<System>(c);
      return S_OK;
    });
  }
  ~Installed() {
    DeleteInputDevices();
    platform::input::SetInputSystemFactory(nullptr);
  }
  std::shared_ptr<SystemControl> control;
};

}  // namespace fake_input
