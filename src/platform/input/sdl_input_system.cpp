// SDL backend of the input devices.
#include <SDL2/SDL.h>

#include "platform/input/input_system.h"
#include "platform/input/sdl_devices.h"
#include "platform/input/sdl_input_events.h"
#include "platform/log_sink.h"
#include "platform/result_codes.h"

namespace platform::input {
namespace {

class SdlInputSystem final : public System {
 public:
  SdlInputSystem() {
    // Focus rules are the devices' own (foreground acquisition); SDL must not drop pad
    // input on its own when no window of ours has the keyboard focus (hidden windows of
    // automated runs never get it).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Pads are optional: a machine without the joystick subsystem still has a keyboard
    // and a mouse.
    pads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!pads_) LogLine("input: game pads unavailable (%s)", SDL_GetError());
    StartEventTracking();
  }
  ~SdlInputSystem() override {
    SetRawMouseTarget(nullptr);
    StopEventTracking();
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  HRESULT CreateDevice(const GUID& guid, std::unique_ptr<Device>* device) override {
    device->reset();
    if (guid == GUID_SysKeyboard) {
      *device = MakeSdlKeyboard();
      return DI_OK;
    }
    if (!pads_) return DIERR_DEVICENOTREG;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!(PadInstanceGuid(i) == guid)) continue;
      *device = MakeSdlPad(i);
      return *device ? DI_OK : E_FAIL;
    }
    return DIERR_DEVICENOTREG;
  }

  HRESULT EnumGamePads(const std::function<BOOL(const DIDEVICEINSTANCEA&)>& fn) override {
    if (!pads_) return DI_OK;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (fn(PadInstance(i)) == DIENUM_STOP) break;
    return DI_OK;
  }

  bool RegisterRawMouse(HWND window, bool remove) override {
    SetRawMouseTarget(remove ? nullptr : window);
    return true;
  }
  UINT GetRawInputData(LPARAM handle, void* data, UINT* size) override {
    return ReadRawMousePacket(handle, data, size);
  }
  DWORD GetLastError() override { return 0; }

  int GetSystemMetrics(int index) override {
    switch (index) {
      // SDL reports buttons as the pointer mapping already arranges them.
      case SM_SWAPBUTTON: return 0;
      case SM_CMOUSEBUTTONS: return 5;
      case SM_MOUSEWHEELPRESENT: return 1;
      default: return 0;
    }
  }
  // The desktop's repeat settings are not visible through SDL: the usual defaults
  // (half a second, then 30 per second).
  int GetKeyboardParameter(UINT action) override {
    return action == SPI_GETKEYBOARDDELAY ? 1 : action == SPI_GETKEYBOARDSPEED ? 31 : 0;
  }
  SHORT GetAsyncKeyState(int virtual_key) override { return MouseButtonState(virtual_key); }
  bool IsActiveWindow(HWND window) override { return IsWindowFocused(window); }

 private:
  bool pads_ = false;
};

SystemFactory& Factory() {
  static SystemFactory factory;
  return factory;
}

}  // namespace

HRESULT CreateInputSystem(std::unique_ptr<System>* system) {
  system->reset();
  if (Factory()) return Factory()(system);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    LogLine("input: %s", SDL_GetError());
    return DIERR_NOTINITIALIZED;
  }
  *system = std::make_unique<SdlInputSystem>();
  return DI_OK;
}

void SetInputSystemFactory(SystemFactory factory) { Factory() = std::move(factory); }

}  // namespace platform::input
