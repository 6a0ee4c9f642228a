// The window buttons' per-frame input: the mouse presses and releases a button, the keys
// and the pad walk along the bar and press the button under the cursor.
#include <cmath>
#include <limits>

#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/settings.h"
#include "graphics/sprite/sprite.h"
#include "platform/input/key_codes.h"
#include "scenario/message_window.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_modes.h"
#include "scenario/choice_menu.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/window_buttons.h"

namespace {

enum NavKey { kNone, kLeft, kRight, kConfirm, kCancel };

// The button the mouse went down on, kept across frames until release; kButtonCount means none.
int g_pressed = kButtonCount;
// The cursor position MouseStep last saw. MoveCursorTo updates it too, so that a move made by the
// keys is not taken for a mouse movement.
POINT g_lastCursor{0, 0};
KeyRepeat g_repeat;

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Right and bottom edges are outside, so two touching buttons never both claim a pixel.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Directions are read as held, which lets g_repeat repeat them; confirm and cancel count only on
// the frame they are triggered, and only once the bar is almost fully visible. Left wins when both
// directions are held.
int HeldNavKey() {
  if (KeyHeld(DIK_LEFT) || KeyHeld(DIK_NUMPAD4) || PadAxisBeyond(false, -90)) return kLeft;
  if (KeyHeld(DIK_RIGHT) || KeyHeld(DIK_NUMPAD6) || PadAxisBeyond(false, 90)) return kRight;
  if (ButtonBarVisibility() >= 0.9) {
    if (KeyTriggered(DIK_RETURN) || KeyTriggered(DIK_NUMPADENTER) || FunctionKeyTriggered(4) ||
        PadButtonTriggered(0) || PadButtonTriggered(3))
      return kConfirm;
    if (KeyTriggered(DIK_ESCAPE) || KeyTriggered(DIK_BACK) || FunctionKeyTriggered(5) || PadButtonTriggered(1) ||
        PadButtonTriggered(2))
      return kCancel;
  }
  return kNone;
}

// Looks at position only, so it also finds buttons that cannot be used; callers rely on this to
// answer them with a sound.
int ButtonUnder(POINT p) {
  for (int i = 0; i < kButtonCount; ++i)
    if (GetButtonSprite(i) && Inside(GetButtonRect(i), p)) return i;
  return kButtonCount;
}

int Nearest(POINT p) {
  int best = kButtonCount;
  double distance = std::numeric_limits<double>::max();
  for (int i = 0; i < kButtonCount; ++i) {
    if (!GetButtonSprite(i)) continue;
    const POINT c = Centre(GetButtonRect(i));
    const double d = std::hypot(c.x - p.x, c.y - p.y);
    if (d < distance) distance = d, best = i;
  }
  return best;
}

// The nearest button on one side along the bar, wrapping to the far end.
int Neighbour(int from, bool right) {
  // On a bar at the left or right side the buttons are compared by y, so the right key walks down
  // and the left key up.
  const bool vertical = GetButtonBarSide() == kBarLeft || GetButtonBarSide() == kBarRight;
  auto along = [&](int i) {
    const POINT c = Centre(GetButtonRect(i));
    return vertical ? c.y : c.x;
  };
  const int here = along(from);
  int best = kButtonCount, far = kButtonCount;
  for (int i = 0; i < kButtonCount; ++i) {
    if (i == from || !GetButtonSprite(i)) continue;
    const int v = along(i);
    if (right ? v > here : v < here) {
      if (best == kButtonCount || (right ? v < along(best) : v > along(best))) best = i;
    }
    // Tracks the button furthest the other way, for wrapping. With centres at 10, 50 and 90, going
    // right from 50 finds 90; from 90 nothing lies beyond, so the result is 10. A lone button has
    // no neighbour and gives kButtonCount.
    if (far == kButtonCount || (right ? v < along(far) : v > along(far))) far = i;
  }
  return best != kButtonCount ? best : far;
}

// Returns true when the mouse has used this frame's input, which includes every frame a button is
// held down. A press activates nothing; the release does, and only over the same button.
bool MouseStep() {
  ScenarioState& s = Scenario();
  if (s.cursor.x != g_lastCursor.x || s.cursor.y != g_lastCursor.y) s.buttonsKeyDriven = false;
  g_lastCursor = s.cursor;
  const int under = HoverButtons(s.cursor, true, false);
  if (MouseTriggered(0)) {
    if (under != kButtonCount) {
      if (g_pressed != kButtonCount) SetButtonState(g_pressed, kButtonEnable);
      g_pressed = under;
      SetButtonState(under, kButtonDown);
      return true;
    }
    // A click on a button that HoverButtons did not accept still counts as used and plays a sound,
    // so it does not fall through to other input.
    if (g_pressed == kButtonCount && ButtonUnder(s.cursor) != kButtonCount && IsMessageWindowActive() &&
        ButtonBarVisibility() >= 0.9) {
      velmora::sound::play("se003", 1.0f, 0.0f);
      return true;
    }
    return false;
  }
  if (g_pressed != kButtonCount && !MouseHeld(0)) {
    const int pressed = g_pressed;
    // Cleared before ActivateButton runs, so that nothing it sets off finds a button still
    // pressed.
    g_pressed = kButtonCount;
    SetButtonState(pressed, kButtonEnable);
    if (pressed == under) {
      ActivateButton(pressed, true);
      return true;
    }
  }
  return g_pressed != kButtonCount;
}

bool KeyStep(double step) {
  ScenarioState& s = Scenario();
  // Keys work the bar only while the reader waits at a page end with nothing in front. Otherwise
  // it returns before g_repeat is stepped.
  if (!s.pageWait || AutoModeFlag || SkipModeFlag || s.skipNow || !IsMessageWindowActive() || IsToplevelMenuOpen() ||
      IsChoiceShowing())
    return false;
  const int key = g_repeat.Step(step, HeldNavKey());
  if (key == kNone) return false;
  const int under = ButtonUnder(s.cursor);
  int target = kButtonCount;
  if (key == kLeft || key == kRight) {
    if (under == kButtonCount) {
      target = Nearest(s.cursor);
      if (target == kButtonCount) target = key == kLeft ? kButtonSkip : kButtonQLoad;
    } else {
      target = Neighbour(under, key == kRight);
    }
  } else if (key == kConfirm) {
    // Confirm presses a button only if the keys brought the cursor there. With a cursor placed by
    // the mouse the key is left unused.
    if (!s.buttonsKeyDriven || under == kButtonCount) return false;
    if (IsButtonUsable(under))
      ActivateButton(under, true);
    else
      velmora::sound::play("se003", 1.0f, 0.0f);
    return true;
  } else {
    MoveCursorTo(PointOffBar(under));
    velmora::sound::play("se002", 1.0f, 0.0f);
    return true;
  }
  if (target == kButtonCount || !GetButtonSprite(target)) return false;
  MoveCursorTo(Centre(GetButtonRect(target)));
  // Must follow MoveCursorTo, which records the new position; the flag then lasts until MouseStep
  // sees the cursor somewhere else.
  s.buttonsKeyDriven = true;
  return true;
}

}  // namespace

void MoveCursorTo(POINT client) {
  ScenarioState& s = Scenario();
  if (g_Settings.CursorAutoMove)
    MousePointerTarget = client;
  else
    GetCursorPlatform().MovePointer(client);
  s.cursor = client;
  g_lastCursor = client;
}

// Both steps run on each call, whatever the first returns. The mouse goes first because it may
// clear buttonsKeyDriven, which KeyStep reads.
bool HandleButtonInput(double step) {
  if (!GetButtonSprite(0)) return false;
  const bool mouse = MouseStep();
  const bool keys = KeyStep(step);
  return mouse || keys;
}
