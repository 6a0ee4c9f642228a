/*
 * Turns scripted input into what SDL would report for real devices. Keys, mouse and focus changes
 * are built as SDL events and queued through one push helper, so the backend's event watch sees
 * them like real ones. Pad input goes instead to a virtual SDL joystick, which must be attached
 * first; until then the pad calls do nothing. One shared state holds that joystick, the modifiers
 * held down and the pointer's place, so later calls build on earlier ones.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/input_injection.h"
#include "platform/input/key_codes.h"
#include "platform/input/sdl_devices.h"
#include "platform/input/sdl_key_table.h"
#include "platform/log_sink.h"
#include "platform/video/window.h"

namespace platform::input {
namespace {

struct Injector {
  SDL_Joystick* pad = nullptr;
  Uint16 mods = 0;
  // The pointer in client coordinates; -1 means no move has been injected yet.
  int x = -1, y = -1;
};

Injector& I() {
  static Injector injector;
  return injector;
}

Uint32 WindowId(HWND window) {
  auto* native = static_cast<SDL_Window*>(NativeWindowOf(window));
  return native ? SDL_GetWindowID(native) : 0;
}

Uint16 ModOfKey(int code) {
  switch (code) {
    case DIK_LSHIFT: return KMOD_LSHIFT;
    case DIK_RSHIFT: return KMOD_RSHIFT;
    case DIK_LCONTROL: return KMOD_LCTRL;
    case DIK_RCONTROL: return KMOD_RCTRL;
    case DIK_LMENU: return KMOD_LALT;
    case DIK_RMENU: return KMOD_RALT;
    default: return 0;
  }
}

void Push(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  if (SDL_PushEvent(&e) < 0) LogLine("input script: event dropped (%s)", SDL_GetError());
}

// -1000 … 1000 → the joystick's -32767 … 32767.
Sint16 StickValue(int value) {
  // 500 becomes 16383.5, rounded to 16384; values beyond -1000 and 1000 are held at the ends.
  return static_cast<Sint16>(std::lround(std::clamp(value, -1000, 1000) * 32767.0 / 1000.0));
}

// A trigger's 0 … 1000 → the joystick value whose controller reading is that share of
// the trigger's travel (the controller maps -32768 … 32767 onto 0 … 32767).
Sint16 TriggerValue(int value) {
  // 0 gives -32768 (released), 500 gives 0 (half pulled) and 1000 gives 32766. Negative values
  // clamp to 0, which the Z axis relies on to release the other trigger.
  long v = std::lround(std::clamp(value, 0, 1000) * 32767.0 / 1000.0) * 2 - 32768;
  return static_cast<Sint16>(std::clamp<long>(v, -32768, 32767));
}

// The pad takes each change at once, as a real pad reports each press and release: a press
// and release within one frame are two changes, not none.
void SetPadButton(int sdl_button, bool down) {
  if (!I().pad || sdl_button < 0) return;
  SDL_JoystickSetVirtualButton(I().pad, sdl_button, down ? 1 : 0);
  SDL_JoystickUpdate();
}

}  // namespace

bool AttachScriptedPad() {
  auto& in = I();
  if (in.pad) return true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LogLine("input script: no game controller support (%s)", SDL_GetError());
    return false;
  }
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  in.pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (!in.pad) {
    LogLine("input script: cannot attach the scripted pad (%s)", SDL_GetError());
    // A failed attach leaves neither a device nor a subsystem count behind, so it can be tried
    // again.
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return false;
  }
  // Triggers rest released.
  SDL_JoystickSetVirtualAxis(in.pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(in.pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  return true;
}

void DetachScriptedPad() {
  auto& in = I();
  if (!in.pad) return;
  // The id has to be read while the joystick is still open. Device indices shift as pads come and
  // go, so the loop finds the current index by this id.
  SDL_JoystickID id = SDL_JoystickInstanceID(in.pad);
  SDL_JoystickClose(in.pad);
  in.pad = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

namespace {
// The script moves the pointer over the client area; SDL's events count from the window's
// corner, above the menu bar of a framed window.
POINT InWindow(HWND window, int x, int y) {
  POINT p{x, y};
  RECT frame{};
  if (!ClientToScreen(window, &p) || !GetWindowRect(window, &frame)) return POINT{x, y};
  return POINT{p.x - frame.left, p.y - frame.top};
}
}  // namespace

void InjectKey(HWND window, int code, bool down) {
  auto sc = static_cast<SDL_Scancode>(ScancodeOfKeyCode(code));
  if (sc == SDL_SCANCODE_UNKNOWN) return;
  auto& in = I();
  // Updated before the event is built, so a Shift press already carries its own modifier and its
  // release no longer does. Left and right keys have separate bits: releasing one leaves the other
  // held.
  if (Uint16 mod = ModOfKey(code)) in.mods = down ? (in.mods | mod) : (in.mods & ~mod);
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = WindowId(window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = in.mods;
  Push(e);
  // A key that types a character types it, as a real keyboard's press does with text
  // input on: the window gets the character after the key.
  if (!down) return;
  const SDL_Keycode sym = e.key.keysym.sym;
  char typed = 0;
  if (sym >= SDLK_a && sym <= SDLK_z)
    typed = static_cast<char>((in.mods & KMOD_SHIFT) ? sym - SDLK_a + 'A' : sym);
  else if ((sym >= SDLK_0 && sym <= SDLK_9) || sym == SDLK_SPACE)
    typed = static_cast<char>(sym);
  if (!typed) return;
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = e.key.windowID;
  t.text.text[0] = typed;
  Push(t);
}

void InjectMouseMove(HWND window, int dx, int dy) {
  auto& in = I();
  RECT rc{0, 0, 1024, 576};
  GetClientRect(window, &rc);
  // The first move starts from the centre, 512,288 for a 1024 by 576 client area. The clamp below
  // keeps x at 0 or above, so this happens once.
  if (in.x < 0) {
    in.x = rc.right / 2;
    in.y = rc.bottom / 2;
  }
  // The inner max keeps the clamp's bounds in order when the client area is empty.
  in.x = std::clamp(in.x + dx, 0, std::max<int>(rc.right - 1, 0));
  in.y = std::clamp(in.y + dy, 0, std::max<int>(rc.bottom - 1, 0));
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId(window);
  POINT at = InWindow(window, in.x, in.y);
  e.motion.x = at.x;
  e.motion.y = at.y;
  // The relative motion stays unclamped: at x 1000 in a 1024-wide area, dx 100 stops the pointer
  // at 1023 but still reports 100.
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Push(e);
}

void InjectMouseButton(HWND window, int button, bool down) {
  static constexpr Uint8 kButtons[5] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                                        SDL_BUTTON_X2};
  if (button < 0 || button > 4) return;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId(window);
  e.button.button = kButtons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // Before the first move the click lands at the client area's corner; the stored -1 stays, so a
  // later move still starts from the centre.
  POINT at = InWindow(window, std::max(I().x, 0), std::max(I().y, 0));
  e.button.x = at.x;
  e.button.y = at.y;
  Push(e);
}

void InjectMouseWheel(HWND window, int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowId(window);
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Push(e);
}

void InjectFocus(HWND window, bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId(window);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

void InjectPadButton(int button, bool down) { SetPadButton(ControllerButtonOfPadButton(button), down); }

// Unlike buttons, axis values wait for the next joystick update, such as the one in the pad's
// Poll; of two changes before it only the last one shows.
void InjectPadAxis(PadAxis axis, int value) {
  SDL_Joystick* pad = I().pad;
  if (!pad) return;
  switch (axis) {
    case PadAxis::kX: SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, StickValue(value)); break;
    case PadAxis::kY: SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, StickValue(value)); break;
    case PadAxis::kRx: SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, StickValue(value)); break;
    case PadAxis::kRy: SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, StickValue(value)); break;
    case PadAxis::kZ:
      // Z is the left trigger up and the right trigger down.
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, TriggerValue(value));
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, TriggerValue(-value));
      break;
    default: break;
  }
}

void InjectPadPov(DWORD pov) {
  bool up = false, down = false, left = false, right = false;
  if ((pov & 0xFFFF) != 0xFFFF) {
    // Rounds to the nearest of eight directions, clockwise from up: 4500 gives 1 (up and right),
    // while 35000 rounds to 8 and wraps to 0 (up).
    int eighth = static_cast<int>(std::lround((pov % 36000) / 4500.0)) % 8;
    up = eighth == 7 || eighth == 0 || eighth == 1;
    right = eighth >= 1 && eighth <= 3;
    down = eighth >= 3 && eighth <= 5;
    left = eighth >= 5 && eighth <= 7;
  }
  // All four are set on each call so that the old direction is released. Each takes effect at
  // once: going from right to up passes through up-right for a moment.
  SetPadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, up);
  SetPadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, down);
  SetPadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, left);
  SetPadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right);
}

}  // namespace platform::input
