/*
 * Reads the shared input object afresh on each call, so nothing is remembered between frames and
 * telling a new press from a held one is left to the caller. The key, mouse and pad readers answer
 * false or 0 while there is no input object, and the decide and cancel tests are built from them.
 */
#include "battle/input/input_tests.h"

#include <cmath>

#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "platform/video/window.h"
#include "core/settings.h"
#include "platform/input/key_codes.h"

namespace velmora::battle {

bool key_held(int key) { return g_diApp && (g_diApp->keys[key & 0xFF] & 0x80) != 0; }
bool mouse_held(int button) { return g_diApp && (g_diApp->mouse.buttons[button & 7] & 0x80) != 0; }
bool pad_on() { return g_Settings.PadEnable != 0 && g_diApp != nullptr; }
bool pad_button_held(int button) {
  return pad_on() && (g_diApp->padState.js.rgbButtons[button & 127] & 0x80) != 0;
}
bool mouse_present() { return g_diApp && g_diApp->mouseAccumulator != nullptr; }
long wheel_delta() { return g_diApp ? g_diApp->mouse.wheel : 0; }

bool pointer_in_client() {
  if (!g_mainWindow) return false;
  RECT r{};
  if (!GetClientRect(g_mainWindow, &r)) return false;
  const POINT p = GetCursorPlatform().PointerPosition();
  // The right and bottom edges are outside: in a client 800 wide, x 799 counts and x 800 does not.
  return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom;
}

bool decide_key_held() {
  return key_held(DIK_RETURN) || key_held(DIK_NUMPADENTER) || pad_button_held(0) || pad_button_held(3);
}
bool cancel_key_held() {
  return key_held(DIK_ESCAPE) || key_held(DIK_BACK) || key_held(DIK_SPACE) || pad_button_held(1) ||
         pad_button_held(2);
}
bool decide_held() { return (mouse_held(0) && pointer_in_client()) || decide_key_held(); }
bool cancel_held() { return (mouse_held(1) && pointer_in_client()) || cancel_key_held(); }

int stick_sector() {
  if (!pad_on()) return -1;
  const double mid = (static_cast<double>(g_diApp->axisMinimum) + g_diApp->axisMaximum) / 2.0;
  const double half = (static_cast<double>(g_diApp->axisMaximum) - g_diApp->axisMinimum) / 2.0;
  if (half <= 0.0) return -1;
  const double x = (g_diApp->padState.js.lX - mid) / half;
  const double y = (g_diApp->padState.js.lY - mid) / half;
  if (std::sqrt(x * x + y * y) <= 0.5) return -1;
  double angle = std::atan2(y, x);
  if (angle < 0) angle += 2.0 * M_PI;
  // Rounds to the nearest eighth of a turn; the remainder folds 8 back to 0, so 350 degrees gives
  // 7.78, then 8, then sector 0.
  return static_cast<int>(std::lround(angle / (M_PI / 4.0))) % 8;
}

}  // namespace velmora::battle
