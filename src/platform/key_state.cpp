#include "platform/key_state.h"

#include <array>
#include <atomic>

namespace {

std::array<std::atomic<bool>, 256> g_down{};
bool g_alt_alone = false;
bool g_alt_tapped = false;

bool IsKeyMessage(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

}  // namespace

SHORT GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  return g_down[static_cast<size_t>(virtual_key)] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtual_key) { return GetKeyState(virtual_key); }

namespace platform {

void NoteKeyMessage(const MSG& msg) {
  // A close request or a lost activation while Alt is held (a window manager that took Alt+F4
  // for itself, or Alt+Tab) ends the tap: its release must not put the menu bar into
  // keyboard mode under the quit question.
  if (msg.message == WM_CLOSE || (msg.message == WM_ACTIVATE && LOWORD(msg.wParam) == WA_INACTIVE)) {
    g_alt_alone = g_alt_tapped = false;
    return;
  }
  if (!IsKeyMessage(msg.message)) return;
  size_t vk = msg.wParam & 0xFF;
  bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  g_down[vk] = down;
  if (vk == VK_MENU) {
    if (down && !(msg.lParam & (LPARAM{1} << 30))) g_alt_alone = true;
    if (!down) {
      g_alt_tapped = g_alt_alone;
      g_alt_alone = false;
    }
  } else if (down) {
    g_alt_alone = false;
  }
}

bool TakeAltTappedAlone() {
  bool tapped = g_alt_tapped;
  g_alt_tapped = false;
  return tapped;
}

void ForgetAltTap() { g_alt_alone = g_alt_tapped = false; }

void ResetKeyState() {
  for (auto& k : g_down) k = false;
  g_alt_alone = g_alt_tapped = false;
}

}  // namespace platform
