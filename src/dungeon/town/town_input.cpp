/*
 * Answers the town menus' questions about this frame's input from the state held in g_diApp. The
 * key, mouse, pad and stick tests answer false while that object does not exist, and button
 * numbers out of range are false too. Shift and confirm are combined from these single tests, and
 * the click rule adds the pointer's place in the back buffer.
 */
#include "dungeon/town/town_input.h"

#include <cstdlib>

#include "core/globals.h"
#include "core/input/di_application.h"
#include "menu2/select_menu_state.h"
#include "scenario/interface_sound.h"

namespace {

// Repeat timers: keys 0-255, mouse buttons 256-263, pad buttons 264-391.
constexpr int kMouseTimers = 256, kPadTimers = 264;

// Keys, mouse and pad share one timer array, so callers add their offset first: mouse button 1 is
// timer 257, pad button 3 is 267.
bool Firing(int index) {
  return g_diApp && index >= 0 && index < kRepeatTimerCount && g_diApp->IsRepeating(index);
}

}  // namespace

bool TownKeyTriggered(int key) { return g_diApp && key >= 0 && key < 256 && g_diApp->IsKeyTriggered(key); }
bool TownKeyHeld(int key) { return g_diApp && key >= 0 && key < 256 && (g_diApp->keys[key] & 0x80); }
bool TownKeyFiring(int key) { return key >= 0 && key < 256 && Firing(key); }

bool TownMouseTriggered(int button) {
  return g_diApp && button >= 0 && button < 8 && (g_diApp->mouse.buttons[button] & 0x80) &&
         !(g_diApp->prevMouse.buttons[button] & 0x80);
}
bool TownMouseFiring(int button) { return button >= 0 && button < 8 && Firing(kMouseTimers + button); }

bool TownPadTriggered(int button) {
  return g_diApp && button >= 0 && button < 128 && g_diApp->IsPadButtonTriggered(static_cast<unsigned>(button));
}
bool TownPadFiring(int button) { return button >= 0 && button < 128 && Firing(kPadTimers + button); }

bool TownShiftHeld() { return TownKeyHeld(kTownKeyLeftShift) || TownKeyHeld(kTownKeyRightShift); }

bool TownConfirmPressed() {
  return TownMouseTriggered(0) || TownKeyTriggered(kTownKeyEnter) || TownKeyTriggered(kTownKeyPadEnter) ||
         TownPadTriggered(0) || TownPadTriggered(3);
}

bool TownClickAllowed() {
  // Without a new click the answer is true, so Enter or a pad button works wherever the pointer
  // is.
  if (!TownMouseTriggered(0)) return true;
  const POINT p = SelectMenuPointer();  // none while the game window is not active
  return p.x != INT32_MIN && p.x >= 0 && p.y >= 0 && p.x < static_cast<LONG>(g_presentParams.BackBufferWidth) &&
         p.y < static_cast<LONG>(g_presentParams.BackBufferHeight);
}

bool TownStickPushed(int dy) {
  if (!g_diApp) return false;
  const LONG zone = g_diApp->axisThreshold;
  const LONG before = g_diApp->prevPadState.js.lY, now = g_diApp->padState.js.lY;
  // The stick must have been inside the zone last frame, so holding it counts once. With a zone of
  // 300, going from 100 to -400 is one push up.
  if (std::labs(before) >= zone) return false;
  return dy < 0 ? now <= -zone : now >= zone;
}

void PlayTownSound(const char* name) { PlayInterfaceSound(name); }
