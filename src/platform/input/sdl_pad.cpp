/*
 * Presents an SDL pad as a DirectInput-style joystick and gives each connected pad its GUID and
 * description. A pad that SDL knows as a game controller is read through the controller API with a
 * fixed layout; others go through the plain joystick API with the axes, buttons and hats they
 * report. Poll refreshes SDL's values; a state read then gathers them, adds the presses noted by
 * the event tracking and scales the axes to the ranges set by the caller.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/input/sdl_devices.h"
#include "platform/input/sdl_input_events.h"
#include "platform/result_codes.h"
#include "platform/text_encoding.h"

namespace platform::input {
namespace {

// The index is the pad's button number: button 4 is the left shoulder, whatever SDL's own value
// for it. The first ten are reported for every controller, the rest only as far as the hardware
// has them.
constexpr SDL_GameControllerButton kButtons[kControllerButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,      SDL_CONTROLLER_BUTTON_MISC1,
    SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,    SDL_CONTROLLER_BUTTON_PADDLE3,
    SDL_CONTROLLER_BUTTON_PADDLE4,    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

constexpr DWORD kCentred = 0xFFFFFFFFu;

// The result is in hundredths of a degree, clockwise from up. Opposite directions cancel first, so
// up, down and right together give 9000, plain right.
DWORD PovOfDirections(bool up, bool down, bool left, bool right) {
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return kCentred;
}

DWORD PovOfHat(Uint8 hat) {
  return PovOfDirections(hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
}

class SdlPad final : public SdlDeviceBase {
 public:
  SdlPad(int index, SDL_GameController* controller, SDL_Joystick* joystick)
      : index_(index), controller_(controller), joystick_(joystick), info_(PadInstance(index)) {
    // Until SetAxisRange changes it, a centred axis reads 32768 (32767.5 rounded up).
    ranges_.fill({0, 65535});
  }
  ~SdlPad() override {
    // A controller owns its joystick, so closing the controller is enough; only a joystick opened
    // directly is closed itself.
    if (controller_)
      SDL_GameControllerClose(controller_);
    else if (joystick_)
      SDL_JoystickClose(joystick_);
  }

  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    *caps = DIDEVCAPS{};
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = Attached() ? DIDC_ATTACHED : 0;
    caps->dwDevType = info_.dwDevType;
    caps->dwAxes = static_cast<DWORD>(AxisCount());
    caps->dwButtons = static_cast<DWORD>(ButtonCount());
    caps->dwPOVs = static_cast<DWORD>(PovCount());
    caps->dwFirmwareRevision = SDL_JoystickGetFirmwareVersion(joystick_);
    caps->dwHardwareRevision = SDL_JoystickGetProductVersion(joystick_);
    return DI_OK;
  }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* info) override {
    *info = info_;
    return DI_OK;
  }
  HRESULT GetJoystickId(DWORD* id) override {
    *id = static_cast<DWORD>(index_);
    return DI_OK;
  }
  HRESULT EnumAxes(const std::function<BOOL(PadAxis)>& fn) override {
    for (int a = 0; a < AxisCount(); ++a)
      if (fn(static_cast<PadAxis>(a)) == DIENUM_STOP) break;
    return DI_OK;
  }
  HRESULT SetAxisRange(PadAxis axis, LONG minimum, LONG maximum) override {
    int a = static_cast<int>(axis);
    // The minimum must lie below the maximum, since Scale clamps between the two.
    if (a < 0 || a >= AxisCount() || minimum >= maximum) return DIERR_INVALIDPARAM;
    ranges_[a] = {minimum, maximum};
    return DI_OK;
  }
  HRESULT Poll() override {
    HRESULT hr = CheckAcquired();
    if (FAILED(hr)) return hr;
    // SDL's getters return the values of the last update, so without this a read could show an old
    // position.
    SDL_JoystickUpdate();
    return DI_OK;
  }
  HRESULT GetDeviceState(DWORD size, void* data) override {
    if (!has_format_ || format_ != DataFormat::kJoystick2 || size != sizeof(DIJOYSTATE2) || !data)
      return DIERR_INVALIDPARAM;
    HRESULT hr = CheckAcquired();
    if (FAILED(hr)) return hr;
    auto* st = static_cast<DIJOYSTATE2*>(data);
    *st = DIJOYSTATE2{};
    LONG* axes[8] = {&st->lX, &st->lY, &st->lZ, &st->lRx, &st->lRy, &st->lRz, &st->rglSlider[0], &st->rglSlider[1]};
    // Axes the pad lacks get raw 0, the middle of their range, rather than the minimum.
    for (int a = 0; a < 8; ++a) *axes[a] = Scale(a, a < AxisCount() ? RawAxis(a) : 0);
    for (DWORD& pov : st->rgdwPOV) pov = kCentred;
    for (int b = 0; b < ButtonCount(); ++b) st->rgbButtons[b] = ButtonDown(b) ? 0x80 : 0;
    if (controller_) {
      st->rgdwPOV[0] = PovOfDirections(Pressed(SDL_CONTROLLER_BUTTON_DPAD_UP), Pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                                       Pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                                       Pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    } else {
      for (int h = 0; h < PovCount(); ++h) st->rgdwPOV[h] = PovOfHat(SDL_JoystickGetHat(joystick_, h));
    }
    return DI_OK;
  }

 protected:
  bool Attached() override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }

 private:
  int AxisCount() const { return controller_ ? 5 : std::min(SDL_JoystickNumAxes(joystick_), 8); }
  int PovCount() const { return controller_ ? 1 : std::clamp(SDL_JoystickNumHats(joystick_), 0, 4); }
  int ButtonCount() const {
    // The state structure has room for 128 buttons; the limit keeps a state read within it.
    if (!controller_) return std::clamp(SDL_JoystickNumButtons(joystick_), 0, 128);
    int count = 10;
    // Counts up to the highest button present, so numbers do not shift over gaps: with a touchpad
    // (16) and no paddles the count is 17.
    for (int b = 10; b < kControllerButtonCount; ++b)
      if (SDL_GameControllerHasButton(controller_, kButtons[b])) count = b + 1;
    return count;
  }
  bool Pressed(SDL_GameControllerButton b) const { return SDL_GameControllerGetButton(controller_, b) != 0; }
  // Held now, or pressed since the last read (a press shorter than a frame is seen once).
  bool ButtonDown(int b) const {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    // The press is taken first on purpose: if a held button ended the test early, its press would
    // stay noted and show up again after the release.
    if (controller_) return TakePadPress(id, kControllerButtonBase + kButtons[b]) || Pressed(kButtons[b]);
    return TakePadPress(id, b) || SDL_JoystickGetButton(joystick_, b) != 0;
  }
  // -32767 … 32767 (the lowest value folded onto its neighbour so the range is even).
  int RawAxis(int a) const {
    int v = 0;
    if (!controller_) {
      v = SDL_JoystickGetAxis(joystick_, a);
    } else {
      switch (a) {
        case 0: v = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX); break;
        case 1: v = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY); break;
        case 2:
          // Both triggers share one axis: left fully pulled gives 32767, right gives -32767, and
          // both together cancel to 0.
          v = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT) -
              SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
          break;
        case 3: v = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX); break;
        case 4: v = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTY); break;
        default: break;
      }
    }
    return std::clamp(v, -32767, 32767);
  }
  LONG Scale(int a, int raw) const {
    auto [lo, hi] = ranges_[a];
    // Raw -32767 lands on lo and 32767 on hi; with a range of -1000 to 1000, raw 16384 gives 500.
    // Working in double keeps hi - lo from overflowing LONG.
    double v = lo + std::round((raw + 32767.0) * (static_cast<double>(hi) - lo) / 65534.0);
    return static_cast<LONG>(std::clamp<double>(v, lo, hi));
  }

  int index_;
  SDL_GameController* controller_;
  SDL_Joystick* joystick_;
  DIDEVICEINSTANCEA info_;
  std::array<std::pair<LONG, LONG>, 8> ranges_;
};

}  // namespace

// -1 marks a number outside the table; the injection's button setter ignores negative values.
int ControllerButtonOfPadButton(int b) {
  return b >= 0 && b < kControllerButtonCount ? kButtons[b] : -1;
}

GUID PadInstanceGuid(int device_index) {
  SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(device_index);
  // Pads of one model can share an SDL GUID. The count of equal ones at lower indices, mixed into
  // the last byte, tells them apart: the first keeps its GUID, the second has the lowest bit
  // flipped. The result follows the current device order, so it can change when a twin is
  // unplugged.
  int twins = 0;
  for (int i = 0; i < device_index; ++i) {
    SDL_JoystickGUID other = SDL_JoystickGetDeviceGUID(i);
    if (std::memcmp(other.data, sdl.data, sizeof sdl.data) == 0) ++twins;
  }
  GUID guid;
  static_assert(sizeof(GUID) == sizeof(sdl.data));
  std::memcpy(&guid, sdl.data, sizeof guid);
  guid.Data4[7] ^= static_cast<BYTE>(twins);
  return guid;
}

DIDEVICEINSTANCEA PadInstance(int device_index) {
  DIDEVICEINSTANCEA info;
  info.guidInstance = PadInstanceGuid(device_index);
  SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(device_index);
  // The product GUID leaves out the twin count, so pads with equal SDL GUIDs share it.
  std::memcpy(&info.guidProduct, sdl.data, sizeof info.guidProduct);
  // HID device, standard sub-type.
  info.dwDevType = 0x10000u | (2u << 8) |
                   (SDL_IsGameController(device_index) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK);
  const char* name = SDL_JoystickNameForIndex(device_index);
  std::string text = Utf8ToCp932(name ? name : "");
  std::strncpy(info.tszProductName, text.c_str(), sizeof info.tszProductName - 1);
  std::strncpy(info.tszInstanceName, text.c_str(), sizeof info.tszInstanceName - 1);
  return info;
}

// The SdlPad takes over the opened handle and closes it. A failed open gives null, which
// CreateDevice reports as E_FAIL.
std::unique_ptr<Device> MakeSdlPad(int device_index) {
  if (SDL_IsGameController(device_index)) {
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) return nullptr;
    return std::make_unique<SdlPad>(device_index, c, SDL_GameControllerGetJoystick(c));
  }
  SDL_Joystick* j = SDL_JoystickOpen(device_index);
  if (!j) return nullptr;
  return std::make_unique<SdlPad>(device_index, nullptr, j);
}

}  // namespace platform::input
