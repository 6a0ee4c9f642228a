/*
 * Runs the message window's button bar: sprites made from a frame sprite, their states, their
 * place on screen and what a press does. RefreshButtons asks IsButtonUsable which buttons are
 * enabled, HoverButtons sets the states from a point, and PlaceButtons applies slide and lift to
 * the sprites. Measured rectangles are cached without the lift, and the public getters add it.
 * InvalidateButtonGeometry must run whenever the sprites change, or the old rectangles stay in
 * use.
 */
#include "scenario/window_buttons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/menu_resources.h"
#include "core/audio/sound_cache.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/movie/ds_movie9.h"
#include "core/process.h"
#include "core/settings.h"
#include "core/view.h"
#include "core/window_host.h"
#include "graphics/sprite/sprite.h"
#include "platform/messages.h"
#include "scenario/message_window.h"
#include "scenario/reader_keys.h"
#include "scenario/save_slots.h"
#include "scenario/scenario_modes.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"

namespace {

constexpr const char* kNames[kButtonCount] = {"SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"};
// The last two states share one picture but stay distinct values, since HoverButtons treats them
// differently.
constexpr const char* kStateNames[4] = {"ENABLE", "OVER", "DOWN", "DOWN"};
// In a rectangle's left edge this means "not measured yet"; the other edges are then meaningless.
constexpr LONG kUnset = 0x7FFFFFFF;

struct Button {
  ISprite* sprite = nullptr;
  int state = kButtonEnable;
  bool enabled = true;
  RECT rect{kUnset, 0, 0, 0};
};

Button g_buttons[kButtonCount];
RECT g_bounds{kUnset, 0, 0, 0};
RECT g_hot{kUnset, 0, 0, 0};
int g_side = kBarUnknown;
bool g_sideKnown = false;
int g_splitY = 0;
// 1 is fully in place, 0 is slid out by the bar's whole thickness.
double g_visibility = 1.0;
// The bar is made for the lower window and stands over it. While only the upper window is
// shown the bar goes up with it by this many pixels (0 otherwise); the cached rectangles are
// kept where the lower window has them. `g_placedLift` is the lift the sprites were last
// placed with, which their measured bounds carry.
int g_lift = 0;
int g_placedLift = 0;

// Backs the pointer that ButtonName returns, so that text lasts only until the next ButtonName
// call.
std::string g_animation;

void Play(const char* name) { velmora::sound::play(name, 1.0f, 0.0f); }

void ApplyAnimation(int index) {
  Button& b = g_buttons[index];
  if (!b.sprite) return;
  // The visible bit is carried over, so changing the picture neither shows a hidden button nor
  // hides a shown one.
  const std::uint32_t visible = b.sprite->flags & kSpriteVisible;
  b.sprite->SetAnimation(ButtonName(index), 9 | visible, 0.0);
  b.sprite->flags = (b.sprite->flags & ~kSpriteVisible) | visible;
}

bool ScenarioReady() {
  return IsTopProcess("Script") && !IsMoviePlaying() && !IsToplevelMenuOpen() &&
         !GetWindowHost().IsSaveLoadMenuOpen();
}

bool InputLocked() { return GetSystemFlag(kSystemFlagPlayerInputOff); }

// The right and bottom edges lie outside, so buttons that touch never both contain a point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int ClientWidth() { return static_cast<int>(g_presentParams.BackBufferWidth); }
int ClientHeight() { return static_cast<int>(g_presentParams.BackBufferHeight); }

bool KeyDriven() { return Scenario().buttonsKeyDriven; }

// Declared early because CreateWindowButtons needs it before its definition further down.
RECT BarRect();

}  // namespace

// Returns the key when it should act, else 0. A new key acts at once and then waits RepeatDelay;
// after that it acts every RepeatInterval. With a delay of 0.5 and an interval of 0.1, a held key
// acts at about 0, 0.5 and 0.6. Passing 0 for "no key" makes the next press of the same key count
// as new.
int KeyRepeat::Step(double step, int key) {
  if (key == lastKey) {
    countdown = std::max(0.0, countdown - step);
  } else {
    countdown = 0.0;
    firstPress = true;
  }
  lastKey = key;
  // The exact comparison works because std::max above stops the countdown at 0.0.
  if (countdown == 0.0 && key != 0) {
    const bool first = firstPress;
    countdown = first ? RepeatDelay() : RepeatInterval();
    firstPress = false;
    return key;
  }
  if (countdown > 0.0) firstPress = false;
  return 0;
}

const char* ButtonName(int index) {
  const Button& b = g_buttons[index];
  char text[32];
  std::snprintf(text, sizeof text, "%s_%s", kNames[index], b.enabled ? kStateNames[b.state] : "DISABLE");
  g_animation = text;
  return g_animation.c_str();
}

void CreateWindowButtons(const ISprite& frame) {
  // Frees the earlier sprites and forgets their rectangles. The enabled flags and states survive,
  // so a rebuilt bar looks as it did before.
  DeleteWindowButtons();
  for (int i = 0; i < kButtonCount; ++i) {
    auto* sprite = new ISprite();
    sprite->CopyState(frame);
    // The copied state points at the same data as the frame, so each button takes a reference of
    // its own.
    if (sprite->data) sprite->data->AddRef();
    sprite->serial = NextSpriteSerial();
    g_buttons[i].sprite = sprite;
    PlaceWindowSprite(sprite, CurrentView().rect.left, CurrentView().rect.bottom);
    sprite->flags |= kSpriteVisible;
    SetButtonEnabled(i, g_buttons[i].enabled, g_buttons[i].state);
    ApplyAnimation(i);
  }
  g_placedLift = 0;  // placed over the lower window until PlaceButtons lifts them
  // Measured before PlaceButtons adds any slide; otherwise a half-hidden bar would be cached in
  // the wrong place.
  g_bounds = BarRect();
  PlaceButtons();
}

void DeleteWindowButtons() {
  for (Button& b : g_buttons) {
    delete b.sprite;
    b.sprite = nullptr;
  }
  InvalidateButtonGeometry();
}

void InvalidateButtonGeometry() {
  for (Button& b : g_buttons) b.rect.left = kUnset;
  g_bounds.left = kUnset;
  g_hot.left = kUnset;
  g_sideKnown = false;
  g_side = kBarUnknown;
}

// A side already worked out stays cached until InvalidateButtonGeometry, so the split only counts
// from then on.
void SetButtonBarSplit(int y) { g_splitY = y; }

int GetButtonState(int index) { return index >= 0 && index < kButtonCount ? g_buttons[index].state : 0; }
bool IsButtonEnabled(int index) { return index >= 0 && index < kButtonCount && g_buttons[index].enabled; }
ISprite* GetButtonSprite(int index) { return index >= 0 && index < kButtonCount ? g_buttons[index].sprite : nullptr; }

void SetButtonState(int index, int state) {
  if (index < 0 || index >= kButtonCount || state < 0 || state > 3) return;
  Button& b = g_buttons[index];
  if (b.state == state) return;
  b.state = state;
  // The hover sound plays only on a change into this state. HoverButtons sets a hovered AUTO
  // button to over and back to its mode state on each call, so without the exception the sound
  // would repeat as long as auto mode runs.
  if (state == kButtonOver && b.enabled && !Scenario().skipNow && !(index == kButtonAuto && AutoModeFlag))
    Play("se004");
  ApplyAnimation(index);
}

// A state outside 0 to 3 leaves the present state alone and changes only the enabled flag.
void SetButtonEnabled(int index, bool enabled, int state) {
  if (index < 0 || index >= kButtonCount) return;
  g_buttons[index].enabled = enabled;
  if (state >= 0 && state <= 3) g_buttons[index].state = state;
  ApplyAnimation(index);
}

bool IsButtonUsable(int kind) {
  const bool ready = ScenarioReady();
  const bool locked = InputLocked();
  switch (kind) {
    case kButtonSkip:
      // A running mode keeps its button usable whatever else holds, so it can be switched off
      // again; the same goes for AUTO.
      return SkipModeFlag || (ready && !locked && !GetSystemFlag(kSystemFlagSkippingBlocked) && !IsBacklogOpen() &&
                              AllSelectMenusHidden());
    case kButtonAuto: return AutoModeFlag || (ready && !locked && !IsBacklogOpen() && AllSelectMenusHidden());
    case kButtonLog: return ready && !locked && !GetSystemFlag(kSystemFlagBacklogBlocked) && BacklogHasEntries();
    case kButtonMenu: return ready && GetWindowHost().CanOpenSystemMenu();
    case kButtonSave: return ready && GetWindowHost().CanOpenSystemMenu() && GetSystemFlag(kSystemFlagSaveAllowed);
    case kButtonQSave: return ready && GetSystemFlag(kSystemFlagSaveAllowed);
    case kButtonLoad: return ready && GetWindowHost().CanOpenSystemMenu() && GetSystemFlag(kSystemFlagLoadAllowed);
    case kButtonQLoad:
      if (!ready || !GetSystemFlag(kSystemFlagLoadAllowed)) return false;
      // The headers are read before the quick save flag is looked at, so the flag reflects them.
      ReadSaveSlotHeaders();
      return g_quickSaveExists != 0;
    default: return false;
  }
}

void RefreshButtons() {
  for (int i = 0; i < kButtonCount; ++i) {
    const bool usable = IsButtonUsable(i);
    // Only a difference is applied, so unchanged buttons do not have their animation set again.
    if (usable != g_buttons[i].enabled) SetButtonEnabled(i, usable, g_buttons[i].state);
  }
}

void ActivateButton(int kind, bool open) {
  switch (kind) {
    case kButtonSkip:
    case kButtonAuto:
      if (kind == kButtonSkip)
        ToggleSkipMode();
      else
        ToggleAutoMode();
      // Updates the button states right away, so the mode just switched shows on its button.
      HoverButtons(Scenario().cursor, false, false);
      Play("se001");
      return;
    case kButtonLog:
      // OpenBacklog comes last in the chain, so it is tried only when the backlog is closed and
      // the button usable.
      if (open && !IsBacklogOpen() && IsButtonUsable(kButtonLog) && OpenBacklog()) {
        Play("se001");
      } else if (!open && IsBacklogOpen()) {
        CloseBacklog();
        Play("se002");
      } else {
        Play("se003");
      }
      return;
    case kButtonMenu:
      if (open) {
        // The call toggles, so an open menu is ruled out first; otherwise a request to open would
        // close it.
        const bool opened = !FindProcess("SystemMenu") && GetWindowHost().ToggleSystemMenu();
        Play(opened ? "se001" : "se003");
        if (opened) Scenario().softwareCursor = {-1, -1};
      } else {
        Play("se002");
        if (FindProcess("SystemMenu"))
          GetWindowHost().ToggleSystemMenu();
        else
          Play("se003");
      }
      return;
    case kButtonSave:
    case kButtonLoad:
      Play("se001");
      OpenSaveLoadMenu(kind == kButtonSave);
      return;
    case kButtonQSave:
      // Posted rather than run here, so the quick save happens later, when the main window handles
      // the message.
      if (g_mainWindow) PostMessageA(g_mainWindow, WM_COMMAND, kCmdQuickSave, 0);
      return;
    case kButtonQLoad:
      if (g_mainWindow) PostMessageA(g_mainWindow, WM_COMMAND, kCmdQuickLoad, 0);
      return;
    default: Play("se003"); return;
  }
}

namespace {

RECT Lifted(RECT r, int dy) {
  // An empty rectangle is not moved, so it remains recognisable as "no button".
  if (r.left >= r.right) return r;
  r.top += dy;
  r.bottom += dy;
  return r;
}

// A button's rectangle where the bar stands over the lower window.
RECT BarButtonRect(int index) {
  Button& b = g_buttons[index];
  if (b.rect.left != kUnset || !b.sprite) return b.sprite ? b.rect : RECT{0, 0, 0, 0};
  RECT r = b.sprite->bounds;
  if (r.left >= r.right || r.top >= r.bottom) {
    // Never drawn yet: measured as a draw would place it (an invisible draw, drawing nothing).
    b.sprite->Measure();
    r = b.sprite->bounds;
  }
  // An empty measurement is not cached, so the next call measures again.
  if (r.left >= r.right) return RECT{0, 0, 0, 0};
  // The bounds carry the lift of the last placement, which may differ from g_lift. With a lift of
  // -200, a measured top of 300 is cached as 500, and GetButtonRect turns it back into 300.
  b.rect = Lifted(r, -g_placedLift);
  return b.rect;
}

// The union of the buttons where the bar stands over the lower window.
RECT BarRect() {
  if (g_bounds.left != kUnset) return g_bounds;
  // Starts inside out, with left and top at the largest value and right and bottom near the
  // smallest, so the first button replaces all four edges.
  RECT all{kUnset, kUnset, static_cast<LONG>(0x80000001), static_cast<LONG>(0x80000001)};
  bool any = false;
  for (int i = 0; i < kButtonCount; ++i) {
    if (!g_buttons[i].sprite) continue;
    const RECT r = BarButtonRect(i);
    if (r.left >= r.right) continue;
    any = true;
    all.left = std::min(all.left, r.left);
    all.top = std::min(all.top, r.top);
    all.right = std::max(all.right, r.right);
    all.bottom = std::max(all.bottom, r.bottom);
  }
  if (!any) return RECT{0, 0, 0, 0};
  g_bounds = all;
  return all;
}

}  // namespace

RECT GetButtonRect(int index) { return Lifted(BarButtonRect(index), g_lift); }

RECT GetButtonsRect() { return Lifted(BarRect(), g_lift); }

void SetButtonBarLift(int dy) {
  if (dy == g_lift) return;
  g_lift = dy;
  // Only the hot rectangle contains the lift; the other cached rectangles stay valid.
  g_hot.left = kUnset;
  PlaceButtons();
}

// A bar taller than wide is at the left or right, any other at the top or bottom, judged by its
// centre. In a client 1280 wide, a tall bar from x 1200 to 1270 has its centre at 1235, past 640,
// so it is on the right. The lift is left out, so raising the bar cannot change its side. An
// unmeasured bar is not cached as unknown.
int GetButtonBarSide() {
  if (g_sideKnown) return g_side;
  const RECT b = BarRect();
  if (b.right <= b.left) return kBarUnknown;
  const POINT c = Centre(b);
  if (b.bottom - b.top > b.right - b.left)
    g_side = c.x >= ClientWidth() / 2 ? kBarRight : kBarLeft;
  else
    g_side = c.y < g_splitY ? kBarTop : kBarBottom;
  g_sideKnown = true;
  return g_side;
}

// The area that brings a hidden bar back: the full length of its side, with a margin of 16 scaled
// pixels. A bar nearer than 32 to the screen edge has the area run past that edge. At scale 1 and
// height 720, a bottom bar from 680 to 710 gives 664 to 736.
RECT GetButtonHotRect() {
  if (g_hot.left != kUnset) return g_hot;
  const double m = CurrentView().scale;
  const int a = static_cast<int>(16 * m), bb = static_cast<int>(32 * m);
  const RECT b = GetButtonsRect();
  const int w = ClientWidth(), h = ClientHeight();
  RECT r{0, 0, 0, 0};
  switch (GetButtonBarSide()) {
    case kBarTop: r = {-a, b.top < bb ? -a : b.top - a, w + a, b.bottom + a}; break;
    case kBarBottom: r = {-a, b.top - a, w + a, (h - b.bottom < bb ? h : b.bottom) + a}; break;
    case kBarLeft: r = {b.left < bb ? -a : b.left - a, -a, b.right + a, h + a}; break;
    case kBarRight: r = {b.left - a, -a, (w - b.right < bb ? w : b.right) + a, h + a}; break;
    default: return r;
  }
  g_hot = r;
  return r;
}

void PlaceButtons() {
  const RECT b = BarRect();
  // The bar slides by its own thickness: at visibility 0.25 a bottom bar 40 pixels high moves 30
  // down. Offsets are set anew each time, never added up.
  const double away = 1.0 - g_visibility;
  double dx = 0, dy = 0;
  switch (GetButtonBarSide()) {
    case kBarTop: dy = -away * (b.bottom - b.top); break;
    case kBarBottom: dy = away * (b.bottom - b.top); break;
    case kBarLeft: dx = -away * (b.right - b.left); break;
    case kBarRight: dx = away * (b.right - b.left); break;
    default: break;
  }
  for (Button& button : g_buttons) {
    if (!button.sprite) continue;
    button.sprite->offset[0] = static_cast<float>(CurrentView().rect.left + dx);
    button.sprite->offset[1] = static_cast<float>(CurrentView().rect.bottom + dy + g_lift);
  }
  // Recorded together with the offsets, because BarButtonRect subtracts it from bounds measured
  // afterwards.
  g_placedLift = g_lift;
}

double ButtonBarVisibility() { return g_visibility; }
// Stores the value only; the sprites move at the next PlaceButtons.
void SetButtonBarVisibility(double visibility) { g_visibility = visibility; }

// Returns the first button under the point, or kButtonCount for none. Unless `force` is set or the
// buttons are key driven, nothing counts as hovered, and `ignoreRules` lets unusable buttons count
// too. A bar less than 0.9 visible is left untouched.
int HoverButtons(POINT point, bool force, bool ignoreRules) {
  if (!IsMessageWindowActive() || g_visibility < 0.9) return kButtonCount;
  int under = kButtonCount;
  for (int i = 0; i < kButtonCount; ++i) {
    if (!g_buttons[i].sprite) continue;
    const bool hovered = (force || KeyDriven()) && (ignoreRules || IsButtonUsable(i)) && Inside(GetButtonRect(i), point);
    if (hovered && under == kButtonCount) under = i;
    if (g_buttons[i].state != kButtonDown) SetButtonState(i, hovered ? kButtonOver : kButtonEnable);
  }
  // Has to follow the loop, which has just overwritten the mode buttons' states.
  if (Scenario().skipNow) SetButtonState(kButtonSkip, kButtonModeDown);
  if (AutoModeFlag) SetButtonState(kButtonAuto, kButtonModeDown);
  return under;
}

void UpdateButtonVisibility(double step) {
  if (!g_Settings.MsgBtnAutoHide) {
    g_visibility = 1.0;
  } else if (IsMessageWindowActive()) {
    // The hot rectangle ignores the slide, so a bar that has slid out can still be called back.
    const bool inside = Inside(GetButtonHotRect(), Scenario().cursor);
    // A full slide takes 0.2 in the unit of `step`: a step of 0.05 changes the visibility by 0.25,
    // so four steps suffice.
    g_visibility = std::clamp(g_visibility + (inside ? step : -step) / 0.2, 0.0, 1.0);
  }
  PlaceButtons();
}

POINT PointOffBar(int index) {
  const double m = CurrentView().scale;
  const int gap = static_cast<int>(24 * m);
  // Without a valid button, the point keeps the cursor's x and lies just above the view's bottom
  // edge.
  if (index < 0 || index >= kButtonCount) return {Scenario().cursor.x, CurrentView().rect.bottom - gap};
  const RECT r = GetButtonRect(index);
  const POINT c = Centre(r);
  switch (GetButtonBarSide()) {
    case kBarTop: return {c.x, r.bottom + gap};
    case kBarBottom: return {c.x, r.top - gap};
    case kBarLeft: return {r.right + gap, c.y};
    case kBarRight: return {r.left - gap, c.y};
    // With the side unknown, the point goes below the button unless fewer than 32 scaled pixels
    // remain there.
    default: return {c.x, ClientHeight() - r.bottom < 32 * m ? r.top - gap : r.bottom + gap};
  }
}

bool WarpCursorToButtons() {
  if (!IsMessageWindowActive() || IsToplevelMenuOpen() || IsChoiceShowing()) return false;
  // Forced and without the rules, so a disabled button under the cursor counts as well. The cursor
  // is then moved off that button, to the inner side of the bar.
  const int under = HoverButtons(Scenario().cursor, true, true);
  if (under == kButtonCount) return false;
  MoveCursorTo(PointOffBar(under));
  return true;
}

void DrawWindowButtons(int alpha) {
  // Clamped to one byte before the shift, as it replaces the top byte of the colour: 128 gives
  // 0x80000000.
  const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  // Drawn from last to first, so where buttons overlap the lower index is on top, the same one
  // HoverButtons returns.
  for (int i = kButtonCount - 1; i >= 0; --i) {
    ISprite* sprite = g_buttons[i].sprite;
    if (!sprite) continue;
    sprite->colour = (sprite->colour & 0x00FFFFFFu) | a;
    sprite->Draw(true);
  }
}
