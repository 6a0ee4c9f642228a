// Text-list menu input: once a frame the active menu turns the keyboard, pad, mouse buttons
// and wheel into one key with repeat and reports it to its handler (a press acting on the line
// under its own place); pointer movement moves the cursor and the focus between menus. A
// handler may delete its menu in any event (and make another, which can reuse its memory), so
// the step asks its reference to the very menu it started with after every call that can do so.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/pointer_hint.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "graphics/balloon/text_balloon.h"
#include "menu2/select_menu_state.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"

namespace {

// DirectInput key codes.
constexpr int kUp = 200, kDown = 208, kLeft = 203, kRight = 205, kPageUp = 201, kPageDown = 209;
constexpr int kEnter = 28, kPadEnter = 156, kEscape = 1, kBackspace = 14, kSpace = 57;
constexpr int kPad8 = 72, kPad2 = 80, kPad4 = 75, kPad6 = 77;

// In the order they are looked at; the keypad arrows count as the arrow keys.
constexpr int kKeys[][2] = {{kUp, kUp},       {kPad8, kUp},       {kDown, kDown},         {kPad2, kDown},
                            {kLeft, kLeft},   {kPad4, kLeft},     {kRight, kRight},       {kPad6, kRight},
                            {kPageUp, kPageUp}, {kPageDown, kPageDown}, {kEnter, kEnter}, {kPadEnter, kPadEnter},
                            {kEscape, kEscape}, {kBackspace, kBackspace}, {kSpace, kSpace}};

bool Held(const BYTE* state, int index) { return (state[index] & 0x80) != 0; }

bool IsDirection(int key) { return key == kUp || key == kDown || key == kLeft || key == kRight; }

}  // namespace

POINT SelectMenuPointer() {
  SelectMenuState& s = SelectMenus();
  POINT p{INT32_MIN, INT32_MIN};
  if (s.pointer) {
    if (!s.pointer(&p)) p = POINT{INT32_MIN, INT32_MIN};
    return p;
  }
  if (!g_mainWindow || !IsMainWindowActive()) return p;
  POINT screen;
  if (!GetCursorPos(&screen)) return p;
  ScreenToClient(g_mainWindow, &screen);
  return screen;
}

namespace {

void MovePointer(POINT client) {
  SelectMenuState& s = SelectMenus();
  if (s.movePointer) {
    s.movePointer(client);
    return;
  }
  if (!g_mainWindow) return;
  ClientToScreen(g_mainWindow, &client);
  SetCursorPos(client.x, client.y);
}

// Where the left button went down, in the main window's client coordinates: a press is
// hit-tested where it was made, not where the pointer has got to by the poll. A press and the
// motion that brought the pointer there can come in one poll (a tap, a quick click), the
// press's raw packet ahead of the motion's window message, and the pointer may move on after
// the press within that poll.
POINT SelectMenuPressPointer() {
  if (SelectMenus().pointer || !g_mainWindow || !IsMainWindowActive()) return SelectMenuPointer();
  POINT screen;
  // The buttons' roles follow the desktop's swap, as the poll's do.
  if (!platform::PointerAtPress(g_diApp && g_diApp->buttonsSwapped ? 1 : 0, &screen)) return SelectMenuPointer();
  ScreenToClient(g_mainWindow, &screen);
  return screen;
}

// The point lies on the lines of an open menu, off the active menu's cursor line.
bool OnAnotherLine(POINT p) {
  SelectMenuState& s = SelectMenus();
  RECT row{};
  if (s.active && s.active->GetItemRect(&row, -1) && PointIn(row, p)) return false;
  return std::any_of(s.menus.begin(), s.menus.end(), [p](const CSelectMenu* m) { return PointIn(m->contentRect, p); });
}

}  // namespace

struct SelectMenuInput {
  static void Step(double dt);
  static void MouseMove() { MouseMoveAt(SelectMenuPointer()); }
  static void MouseMoveAt(POINT pointer);
  static void DrawPointerPlacement(CSelectMenu* menu, const RECT& bar) {
    SelectMenuState& s = SelectMenus();
    const POINT pointer = SelectMenuPointer();
    const int middle = bar.top + (bar.bottom - bar.top) / 2;
    if ((menu->flags & (kMenuPointerFollows | kMenuMovedByKeys)) && s.dragMode == 0) {
      MovePointer(POINT{bar.right - 1, middle});
      menu->flags &= ~kMenuMovedByKeys;
    } else if (pointer.x != INT32_MIN) {
      g_pointerHint = POINT{std::clamp(pointer.x, bar.left + 8, bar.right - 8), middle};
    }
  }
};

void SelectMenuInput::Step(double dt) {
  SelectMenuState& s = SelectMenus();
  if (s.menus.empty()) return;
  s.pulseTime += dt;
  s.helpDelay = std::max(0, s.helpDelay - static_cast<int>(dt * 1000));
  for (CSelectMenu* m : s.menus) m->flags &= ~kMenuDrawn;
  DIApplication* in = g_diApp;
  // A press acts on the line under its own place: a press on a menu's line other than the
  // cursor line moves the pointer there first, as its motion message would, whichever
  // messages this poll has not handed on yet.
  const bool pressed = in && in->mouse.buttons[0] && !in->prevMouse.buttons[0];
  const POINT pressedAt = pressed ? SelectMenuPressPointer() : POINT{INT32_MIN, INT32_MIN};
  if (pressed && OnAnotherLine(pressedAt)) {
    MouseMoveAt(pressedAt);
    if (s.menus.empty()) return;
  }
  CSelectMenu* q = s.active;
  if (!q) return;
  const CSelectMenu::Ref menu(q);
  auto open = [&menu] { return menu.Get() != nullptr; };

  // The key of this frame.
  int key = 0;
  if (in) {
    for (const auto& k : kKeys)
      if (Held(in->keys, k[0])) {
        key = k[1];
        break;
      }
  }
  if (key == kUp || key == kDown) q->flags |= kMenuMovedByKeys;
  if (in && in->pad) {
    const LONG T = (in->axisMaximum > 0 ? in->axisMaximum : 1000) * 9 / 10;
    LONG ax = in->padState.js.lX, ay = in->padState.js.lY;
    if (std::labs(ax) < T / 2) ax = 0;
    if (std::labs(ay) < T / 2) ay = 0;
    if (ax != 0 && ay != 0) {
      if (std::labs(ay) > std::labs(ax)) ax = 0;
      else ay = 0;
    }
    if (!key) {
      if (ax < -T) key = kLeft;
      else if (ax > T) key = kRight;
    }
    if (ay < -T || ay > T) {
      key = ay < -T ? kUp : kDown;
      q->flags |= kMenuMovedByKeys;
    }
    for (int button = 1; button <= 8; ++button) {
      const int b = button - 1;
      if (!Held(in->padState.js.rgbButtons, b) || Held(in->prevPadState.js.rgbButtons, b)) continue;
      switch (button) {
        case 1: case 4: key = kEnter; break;
        case 2: case 3: key = kEscape; break;
        case 5: case 7: key = kPageUp; q->flags |= kMenuMovedByKeys; break;
        default: key = kPageDown; q->flags |= kMenuMovedByKeys; break;
      }
    }
  }
  // Keys held when the menu was made count only after they have all been released.
  if (key && s.keyLock) return;
  if (!key) s.keyLock = false;

  const POINT pointer = pressed ? pressedAt : SelectMenuPointer();
  const LONG threshold = in ? in->wheelThreshold : 0;
  const LONG residual = in ? std::max<LONG>(in->wheelStep, 0) : 0;
  const bool wheelOn = g_Settings.WheelEnable != 0 && threshold >= 1;
  if (wheelOn) {
    if (q->flags & (kMenuDisabled | kMenuHidden | kMenuInactive)) q->wheelAccumulator = residual;
    else q->wheelAccumulator += in->mouse.wheel;
  }

  int hit = 0;
  if (PointIn(q->upArrowRect, pointer)) hit = 1;
  if (PointIn(q->downArrowRect, pointer)) hit = 2;
  if (PointIn(q->thumbRect, pointer)) hit = 3;
  int mode = key ? 0 : 1;
  RECT row{};
  const bool onRow = q->GetItemRect(&row, -1) && PointIn(row, pointer);
  if (hit || onRow) mode = 2;

  bool fromArrow = false;
  const bool leftNow = in && in->mouse.buttons[0];
  if (pressed) {
    if (q->Count() > 0) {
      s.dragMode = hit;
      s.grabOffset = pointer.y - q->thumbRect.top;
      const SelectMenuItem* item = q->GetItem(-1);
      if (onRow && item && !(item->flags & (kItemDisabled | kItemUnchoosable))) {
        key = kEnter;
        hit = 0;
      } else if ((q->flags & (kMenuModal | kMenuDisabled)) && !(q->flags & kMenuInactive)) {
        const std::int32_t r = q->Notify(kEventChosen, -1);
        if (r != 0 || !open() || s.active != q) return;
      }
    }
  } else if (leftNow) {
    if (hit != s.dragMode) hit = 0;
  } else {
    hit = 0;
    s.dragMode = 0;
  }
  if (hit == 1 || hit == 2) {
    key = hit == 1 ? kUp : kDown;
    fromArrow = true;
  }
  if (in && in->mouse.buttons[1] && !in->prevMouse.buttons[1]) key = kEscape;

  std::int32_t step = 0;
  const std::int32_t lh = q->lineHeight;
  if (wheelOn) {
    const std::int32_t accumulated = q->wheelAccumulator;
    if (accumulated > threshold || accumulated < -threshold) {
      std::int32_t lines = (std::abs(accumulated) + threshold) / threshold;
      if (accumulated > 0) lines = -lines;
      const std::int32_t r = q->Notify(kEventWheel, lines);
      if (!open()) return;
      if (r == 0) {
        q->scroll += lines * lh;
        q->flags |= kMenuMovedByKeys;
        step = lines;
      }
      q->wheelAccumulator = accumulated > 0 ? -residual : residual;
    }
  }
  q->ClampScroll();

  if (s.dragMode == 3) {
    const std::int32_t track = (q->frameRect.bottom - q->frameRect.top) - q->thumbHeight;
    if (track > 0 && lh > 0) {
      const std::int32_t pos = std::clamp(pointer.y - q->frameRect.top - s.grabOffset, 0, track);
      q->scroll = pos * (q->contentHeight - q->HeightSetting()) / track;
      if (!(q->flags & kMenuSmooth))
        q->scroll = lh * static_cast<std::int32_t>(static_cast<double>(q->scroll) / lh + 0.5);
      std::int32_t j = 0;
      if (q->current * lh < q->scroll) j = (q->scroll - q->current * lh + lh - 1) / lh;
      while (j > -q->current - 1 && (q->current + j + 1) * lh > q->scroll + q->HeightSetting()) --j;
      step = j;
    }
    key = 0;
  }

  if (key) {
    if (key != s.lastKey) {
      s.repeatTimer = in ? in->repeatDelay : 0.5;
    } else if (key == kEnter || key == kPadEnter) {
      key = 0;
    } else {
      s.repeatTimer -= dt;
      if (s.repeatTimer > 0) {
        key = 0;
      } else {
        const double interval = in && in->repeatInterval > 0 ? in->repeatInterval : 0.1;
        while (s.repeatTimer <= 0) s.repeatTimer += interval;
      }
    }
    s.lastKey = key ? key : s.lastKey;
  } else {
    s.lastKey = 0;
  }

  g_pointerMode = mode;
  if (key) {
    if ((q->flags & (kMenuPointerFollows | kMenuMovedByKeys)) && s.dragMode == 0 && IsDirection(key))
      q->flags |= kMenuCursorMoved;
    else
      g_pointerHint = POINT{-1, -1};
  }

  // Dispatch; a non-zero answer to a move event stops the move.
  auto notify = [&](int event) {
    const std::int32_t r = q->Notify(event, q->current);
    return r;
  };
  const std::int32_t view = q->ViewHeight();
  switch (key) {
    case kEscape: case kBackspace: case kSpace:
      if (!(q->flags & kMenuInactive)) notify(kEventCancel);
      break;
    case kEnter: case kPadEnter: {
      const SelectMenuItem* item = q->GetItem(-1);
      if (q->Count() > 0 && item && !(item->flags & (kItemDisabled | kItemUnchoosable)) && !(q->flags & kMenuInactive))
        notify(kEventChosen);
      break;
    }
    case kUp:
      if ((fromArrow && notify(kEventUpArrow) != 0) || !open() || notify(kEventUp) != 0 ||
          !open()) {  // a handler may have deleted the menu
        step = 0;
        break;
      }
      step = (q->flags & kMenuPageMode) && lh > 0 ? q->scroll / lh - q->current - 1 : -1;
      break;
    case kDown:
      if ((fromArrow && notify(kEventDownArrow) != 0) || !open() || notify(kEventDown) != 0 ||
          !open()) {  // a handler may have deleted the menu
        step = 0;
        break;
      }
      step = (q->flags & kMenuPageMode) && lh > 0 ? q->scroll / lh + q->HeightSetting() / lh - q->current : 1;
      break;
    case kPageUp:
      if (notify(kEventPageUp) != 0) {
        step = 0;
        break;
      }
      step = lh > 0 ? -(view / lh) : 0;
      break;
    case kPageDown:
      if (notify(kEventPageDown) != 0) {
        step = 0;
        break;
      }
      step = lh > 0 ? view / lh : 0;
      break;
    case kLeft: notify(kEventLeft); break;
    case kRight: notify(kEventRight); break;
    default: break;
  }
  if (!open()) return;
  if (step != 0) {
    const std::int32_t before = q->current;
    q->MoveCursor(step);
    if (!open()) return;
    if (q->current == before) {
      q->scroll += step * lh;
      q->ClampScroll();
    }
  }

  // The help balloon of the cursor line.
  if (s.balloon && (!g_Settings.BalloonEnable || (q->flags & (kMenuHidden | kMenuInactive)))) CloseHelpBalloon();
  const SelectMenuItem* item = q->GetItem(-1);
  if (!s.balloon && g_Settings.BalloonEnable && q->Count() > 0 && s.helpDelay == 0 && q->current >= 0 && item &&
      item->help && *item->help && q->contentRect.right != q->contentRect.left &&
      !(q->flags & (kMenuHidden | kMenuInactive))) {
    s.balloon = CTextBalloon::CreateWithText((q->contentRect.left + q->contentRect.right) / 2,
                                             q->current * lh + q->contentRect.top - q->scroll, item->help, nullptr);
  }

  q->frameTime = dt;
  if (q->Notify(kEventFrame, q->current) == 0 && open()) q->frameTime = 0;
}

void SelectMenuInput::MouseMoveAt(POINT pointer) {
  SelectMenuState& s = SelectMenus();
  g_pointerMode = 1;
  auto onScrollPart = [&](const CSelectMenu* m) {
    return !PointIn(m->frameRect, pointer) &&
           (PointIn(m->upArrowRect, pointer) || PointIn(m->downArrowRect, pointer) || PointIn(m->thumbRect, pointer));
  };
  auto holds = [&](const CSelectMenu* m) { return PointIn(m->frameRect, pointer) || onScrollPart(m); };
  CSelectMenu* active = s.active;
  CSelectMenu* target = nullptr;
  if (active && holds(active)) {
    target = active;
  } else {
    const std::int32_t priority = active ? active->hoverPriority : 0;
    for (CSelectMenu* m : s.menus)
      if (m->hoverPriority >= priority && !(m->flags & (kMenuDisabled | kMenuInactive)) && holds(m)) {
        target = m;
        break;
      }
  }
  const CSelectMenu::Ref targetRef(target);
  auto open = [&targetRef] { return targetRef.Get() != nullptr; };
  if (target) {
    const auto packed = static_cast<std::intptr_t>((static_cast<std::uint32_t>(pointer.x) & 0xFFFFu) |
                                                   (static_cast<std::uint32_t>(pointer.y) << 16));
    target->Notify(onScrollPart(target) ? kEventHoverScroll : kEventHover, packed);
    if (!open()) return;
  }
  active = s.active;
  if (!active || !target || (target->flags & (kMenuDisabled | kMenuInactive)) ||
      ((active->flags & kMenuModal) && active != target) || target->Count() == 0)
    return;
  const std::int32_t before = target->current;
  if (PointIn(target->contentRect, pointer) && target->lineHeight > 0) {
    const std::int32_t rowIndex = (pointer.y - target->contentRect.top + target->scroll) / target->lineHeight;
    if (rowIndex < target->Count()) {
      if (target->GetItem(rowIndex)->flags & kItemDisabled) return;
      target->current = rowIndex;
    }
  }
  if (target != active) {
    active->Notify(kEventCursor, -1);
    if (!open()) return;
    target->Activate();
    if (!open()) return;
    target->Notify(kEventCursor, target->current);
    if (!open()) return;
    ResetCursorTimers();
  } else if (target->current != before) {
    target->Notify(kEventCursor, target->current);
    if (!open()) return;
    ResetCursorTimers();
  }
}

void CSelectMenu::UpdateInput(double timeStep) { SelectMenuInput::Step(timeStep); }
void CSelectMenu::OnMouseMove() { SelectMenuInput::MouseMove(); }

// Used by the drawing when it acts on a cursor move (flag 0x400).
void PlaceSelectMenuPointer(CSelectMenu* menu, const RECT& bar) { SelectMenuInput::DrawPointerPlacement(menu, bar); }
