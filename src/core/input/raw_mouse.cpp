// The raw mouse: packets from WM_INPUT gather movement, wheel and button changes in the
// accumulator between polls; PollInput re-reads the buttons at once.
#include <cstring>
#include <vector>

#include "core/input/di_application.h"

LRESULT DIApplication::OnRawInput(LPARAM raw_input) {
  // One buffer for the whole run: it grows only when a packet is larger than any before.
  static std::vector<BYTE> buffer;
  if (!directInput) return 0;
  UINT size = 0;
  if (directInput->GetRawInputData(raw_input, nullptr, &size) != 0) return 0;
  if (buffer.size() < size) buffer.resize(size + 64);
  UINT got = directInput->GetRawInputData(raw_input, buffer.data(), &size);
  if (got == static_cast<UINT>(-1) || got < 40) return 0;
  RAWINPUT packet;
  std::memcpy(&packet, buffer.data(), std::min<size_t>(got, sizeof packet));
  std::lock_guard lock(InputLock());
  if (packet.header.dwType != RIM_TYPEMOUSE || !mouseAccumulator) return 0;
  DIMouseState& acc = *mouseAccumulator;
  const RAWMOUSE& m = packet.mouse;
  acc.x += m.lLastX;
  acc.y += m.lLastY;
  for (int i = 0; i < 5; ++i) {
    USHORT down = static_cast<USHORT>(1u << (2 * i)), up = static_cast<USHORT>(2u << (2 * i));
    const BYTE bit = static_cast<BYTE>(1u << i);
    if (acc.buttons[i] && !(mouseReleasesLate & bit)) {
      if (m.usButtonFlags & up) {
        // A release before any poll saw the press waits for the poll after the one that does.
        if (mousePressesUnpolled & bit)
          mouseReleasesLate |= bit;
        else
          acc.buttons[i] = 0;
        inputChanged = 1;
      }
    } else if (m.usButtonFlags & down) {
      acc.buttons[i] = 0x80;
      mousePressesUnpolled |= bit;
      mouseReleasesLate &= static_cast<BYTE>(~bit);
      inputChanged = 1;
    }
  }
  if (m.usButtonFlags & RI_MOUSE_WHEEL) acc.wheel += static_cast<SHORT>(m.usButtonData);
  return 0;
}

HRESULT PollInput() {
  if (!g_diApp) return E_FAIL;
  std::lock_guard lock(InputLock());
  if (DIMouseState* acc = g_diApp->mouseAccumulator.get()) {
    acc->x = acc->y = acc->wheel = 0;
    static constexpr int kVirtualKeys[5] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    for (int i = 0; i < 8; ++i) {
      BYTE b = 0;
      if (i < 5 && (g_diApp->directInput->GetAsyncKeyState(kVirtualKeys[i]) & 0x8000)) b = 0x80;
      // A click no poll has shown yet stays down for this one.
      if (g_diApp->mouseReleasesLate & (1u << i)) b = 0x80;
      if (acc->buttons[i] != b) g_diApp->inputChanged = 1;
      acc->buttons[i] = b;
    }
  }
  return g_diApp->Poll();
}
