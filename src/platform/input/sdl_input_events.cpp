#include "platform/input/sdl_input_events.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/input/sdl_key_table.h"
#include "platform/messages.h"
#include "platform/video/window.h"

namespace platform::input {
namespace {

struct Packet {
  LPARAM handle;
  RAWINPUT data;
};

// Packets nobody reads (a window that never dispatches) must not grow without bound.
constexpr size_t kMaxPendingPackets = 1024;
// Key changes no read has taken yet. A flood (a window that stops reading) is cut at the
// oldest end, so it cannot replay itself for many frames.
constexpr size_t kMaxPendingKeyChanges = 64;

struct KeyChange {
  BYTE code;
  bool down;
};

struct Tracked {
  std::mutex mutex;
  // Separate from `mutex`: SDL holds its watch lock while it calls Watch, which takes
  // `mutex`, so adding and removing the watch must not happen under `mutex`.
  std::mutex users_mutex;
  int users = 0;
  // The keys held now whose press was queued.
  BYTE keys[256] = {};
  // What the keyboard does, in order, until a read of it takes it. A read takes the changes
  // one after another and stops before a change it could not show apart from one it has
  // taken: a second change of a key it has pressed or released, or a press after a tap
  // (pressed and released) it has taken. So a tap shorter than a frame is still seen once,
  // two quick taps of a key within one slow frame are seen as two presses (a read showing the
  // key up between them), and taps of different keys reach the reads in the order they came
  // (Down, Down, Return moves the cursor twice before the choice).
  std::deque<KeyChange> key_changes;
  // What the last read showed of each key.
  BYTE shown[256] = {};
  // Keys tapped within the last read: shown down there, their release taken by the next one.
  std::vector<BYTE> late_releases;
  bool buttons[8] = {};
  // Pad buttons pressed since the last read of them, by the pad's instance and the button
  // (a game controller's buttons counted from kControllerButtonBase): a press released again
  // before any read saw it is still shown down once.
  std::set<std::pair<SDL_JoystickID, int>> pad_presses;
  bool focus_known = false;
  Uint32 focused = 0;
  unsigned focus_losses = 0;
  HWND raw_target = nullptr;
  LPARAM next_handle = 1;
  std::deque<Packet> packets;
};

Tracked& S() {
  static Tracked s;
  return s;
}

// SDL button numbers → raw-input button slots 0-4 (left, right, middle, X1, X2).
int SlotOfButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// Queues a packet; returns its handle, or 0 when the raw mouse is not registered.
LPARAM QueuePacket(Tracked& s, const RAWMOUSE& mouse, HWND* target) {
  if (!s.raw_target) return 0;
  Packet p{s.next_handle++, RAWINPUT{}};
  p.data.header.dwType = RIM_TYPEMOUSE;
  p.data.header.dwSize = sizeof(RAWINPUT);
  p.data.mouse = mouse;
  if (s.packets.size() >= kMaxPendingPackets) s.packets.pop_front();
  s.packets.push_back(p);
  *target = s.raw_target;
  return p.handle;
}

void QueueKeyChange(Tracked& s, BYTE code, bool down) {
  if (s.key_changes.size() >= kMaxPendingKeyChanges) {
    s.shown[s.key_changes.front().code] = s.key_changes.front().down ? 0x80 : 0;
    s.key_changes.pop_front();
  }
  s.key_changes.push_back(KeyChange{code, down});
}

// The focus went: the keys read up from now on, whatever was queued.
void ForgetKeyChanges(Tracked& s) {
  s.pad_presses.clear();
  s.key_changes.clear();
  s.late_releases.clear();
  std::memset(s.shown, 0, sizeof s.shown);
}

// One read's share of the queued changes, applied to `shown`.
void TakeKeyChanges(Tracked& s) {
  bool touched[256] = {};
  for (BYTE code : s.late_releases) {
    s.shown[code] = 0;
    touched[code] = true;
  }
  s.late_releases.clear();
  bool pressed[256] = {};
  while (!s.key_changes.empty()) {
    const KeyChange change = s.key_changes.front();
    if (change.down) {
      if (touched[change.code] || !s.late_releases.empty()) break;
      pressed[change.code] = true;
      s.shown[change.code] = 0x80;
    } else if (pressed[change.code]) {
      // Released within this read: shown down here, up at the next read.
      s.late_releases.push_back(change.code);
    } else {
      if (touched[change.code]) break;
      s.shown[change.code] = 0;
    }
    touched[change.code] = true;
    s.key_changes.pop_front();
  }
}

int Watch(void*, SDL_Event* e) {
  auto& s = S();
  HWND target = nullptr;
  LPARAM handle = 0;
  {
    std::lock_guard lock(s.mutex);
    switch (e->type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (int code = KeyCodeOfScancode(e->key.keysym.scancode)) {
          const bool down = e->type == SDL_KEYDOWN;
          // Only a fresh press of the focused game's key is queued, and the release of a key
          // whose press was.
          const bool was_down = s.keys[code] != 0;
          if (down && !was_down && !e->key.repeat && (!s.focus_known || s.focused != 0)) {
            s.keys[code] = 0x80;
            QueueKeyChange(s, static_cast<BYTE>(code), true);
          } else if (!down && was_down) {
            s.keys[code] = 0;
            QueueKeyChange(s, static_cast<BYTE>(code), false);
          }
        }
        break;
      case SDL_MOUSEMOTION: {
        RAWMOUSE m;
        m.lLastX = e->motion.xrel;
        m.lLastY = e->motion.yrel;
        handle = QueuePacket(s, m, &target);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int slot = SlotOfButton(e->button.button);
        if (slot < 0) break;
        bool down = e->type == SDL_MOUSEBUTTONDOWN;
        s.buttons[slot] = down;
        RAWMOUSE m;
        m.usButtonFlags = static_cast<USHORT>((down ? 1u : 2u) << (slot * 2));
        handle = QueuePacket(s, m, &target);
        break;
      }
      case SDL_JOYBUTTONDOWN:
        s.pad_presses.insert({e->jbutton.which, e->jbutton.button});
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        s.pad_presses.insert({e->cbutton.which, kControllerButtonBase + e->cbutton.button});
        break;
      case SDL_MOUSEWHEEL: {
        int notches = e->wheel.y;
        if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        RAWMOUSE m;
        m.usButtonFlags = RI_MOUSE_WHEEL;
        m.usButtonData = static_cast<USHORT>(static_cast<SHORT>(notches * WHEEL_DELTA));
        handle = QueuePacket(s, m, &target);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          s.focus_known = true;
          s.focused = e->window.windowID;
        } else if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          s.focus_known = true;
          s.focused = 0;
          ++s.focus_losses;
          // The keyboard's releases go to whichever window has the focus now.
          std::memset(s.keys, 0, sizeof s.keys);
          ForgetKeyChanges(s);
        }
        break;
      default:
        break;
    }
  }
  // Posting wakes the event source, which re-enters this watch: never under the lock.
  if (handle) PostMessageA(target, WM_INPUT, 0, handle);
  return 0;
}

}  // namespace

void StartEventTracking() {
  auto& s = S();
  std::lock_guard users(s.users_mutex);
  if (s.users++ == 0) SDL_AddEventWatch(Watch, nullptr);
}

void StopEventTracking() {
  auto& s = S();
  std::lock_guard users(s.users_mutex);
  if (s.users == 0 || --s.users != 0) return;
  SDL_DelEventWatch(Watch, nullptr);
  std::lock_guard lock(s.mutex);
  std::memset(s.keys, 0, sizeof s.keys);
  ForgetKeyChanges(s);
  std::memset(s.buttons, 0, sizeof s.buttons);
  s.focus_known = false;
  s.focused = 0;
  s.raw_target = nullptr;
  s.packets.clear();
}

void CopyKeyState(BYTE keys[256]) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  TakeKeyChanges(s);
  std::memcpy(keys, s.shown, sizeof s.shown);
}

bool TakePadPress(SDL_JoystickID pad, int button) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.pad_presses.erase({pad, button}) != 0;
}

SHORT MouseButtonState(int virtual_key) {
  int slot = -1;
  switch (virtual_key) {
    case VK_LBUTTON: slot = 0; break;
    case VK_RBUTTON: slot = 1; break;
    case VK_MBUTTON: slot = 2; break;
    case VK_XBUTTON1: slot = 3; break;
    case VK_XBUTTON2: slot = 4; break;
    default: return 0;
  }
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.buttons[slot] ? static_cast<SHORT>(0x8000) : 0;
}

bool IsWindowFocused(HWND window) {
  Uint32 id = 0;
  if (auto* native = static_cast<SDL_Window*>(NativeWindowOf(window))) id = SDL_GetWindowID(native);
  auto& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.focus_known) return true;
  return id != 0 && s.focused == id;
}

unsigned FocusLossCount() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.focus_losses;
}

void SetRawMouseTarget(HWND window) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.raw_target = window;
  if (!window) s.packets.clear();
}

UINT ReadRawMousePacket(LPARAM handle, void* data, UINT* size) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  for (auto it = s.packets.begin(); it != s.packets.end(); ++it) {
    if (it->handle != handle) continue;
    if (!data) {
      *size = sizeof(RAWINPUT);
      return 0;
    }
    UINT n = std::min<UINT>(*size, sizeof(RAWINPUT));
    std::memcpy(data, &it->data, n);
    s.packets.erase(it);
    return n;
  }
  return static_cast<UINT>(-1);
}

}  // namespace platform::input
