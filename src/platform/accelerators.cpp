/*
 * Keeps each accelerator table as a heap copy of the caller's entries and, on a key press, sends
 * the command of the first virtual-key entry that fits the key and the modifiers held.
 */
#include "platform/accelerators.h"

#include "platform/key_state.h"

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  return new HACCEL__{std::vector<ACCEL>(entries, entries + count)};
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  delete table;
  return TRUE;
}

namespace {
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* msg) {
  if (!table || !msg || !window) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  auto vk = static_cast<WORD>(msg->wParam);
  // Bit 29 of lParam marks Alt as held; it is tested because F10 alone also arrives as
  // WM_SYSKEYDOWN.
  bool alt = Down(VK_MENU) || (msg->message == WM_SYSKEYDOWN && (msg->lParam & (LPARAM{1} << 29)));
  bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
  for (const ACCEL& a : table->entries) {
    if (!(a.fVirt & FVIRTKEY) || a.key != vk) continue;
    // Ctrl+Shift+S therefore passes over an entry for Ctrl+S.
    if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
        ((a.fVirt & FALT) != 0) != alt)
      continue;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return TRUE;
  }
  return FALSE;
}
