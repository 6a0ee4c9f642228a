// The widget list's input update: the devices sampled into abstract input events, which
// are then offered to the widgets of the top group drawn in the previous frame.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "core/timer.h"
#include "menu2/advancables.h"
#include "menu2/widgets.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"

namespace menu2 {
namespace {

constexpr int kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
constexpr int kPad8 = 72, kPad2 = 80, kPad4 = 75, kPad6 = 77;
constexpr int kPageUp = 201, kPageDown = 209, kHome = 199, kEnd = 207, kTab = 15;
constexpr int kEnter = 28, kPadEnter = 156, kEscape = 1, kBackspace = 14, kSpace = 57;
constexpr int kShiftL = 42, kShiftR = 54, kCtrlL = 29, kCtrlR = 157, kAltL = 56, kAltR = 184;

bool KeyDown(const InputSnapshot& in, int key) { return in.keys && (in.keys[key] & 0x80) != 0; }
bool PadDown(const InputSnapshot& in, int button) { return in.padButtons && (in.padButtons[button] & 0x80) != 0; }

// The stick's direction: 0 none, else Input_Up .. Input_Right.
int StickDirection(float x, float y) {
  if (std::hypot(x, y) < 0.5f) return 0;
  constexpr double pi = std::numbers::pi;
  double a = std::atan2(static_cast<double>(y), static_cast<double>(x));
  if (std::isnan(a)) return 0;
  while (a < 0) a += 2 * pi;
  // Adding a full turn to a tiny negative angle can round to exactly 2 pi; the remainder brings
  // that back to 0.
  a = std::fmod(a, 2 * pi);
  // Each direction owns a quarter turn centred on its axis, with y growing downwards: (0, -1)
  // gives -pi/2, then 3 pi/2 after the wrap, which is up.
  if (a >= 5 * pi / 4 && a < 7 * pi / 4) return Input_Up;
  if (a >= pi / 4 && a < 3 * pi / 4) return Input_Down;
  if (a >= 3 * pi / 4 && a < 5 * pi / 4) return Input_Left;
  return Input_Right;
}

}  // namespace

void CWidgets::ResetInput() {
  std::lock_guard lock(GroupLock());
  // Resets once and then waits for the next sample, so calling this every frame for an empty list
  // costs little.
  if (!inputSeen_) return;
  inputSeen_ = false;
  wheelAccumulator_ = g_diApp ? g_diApp->wheelStep : 0;
  // State 0 means not yet seen released, 1 released and 2 held. A key held across the reset stays
  // at 0 and posts nothing until it has been let go, so the key that closed the last menu does not
  // act on the next one opened.
  std::fill(std::begin(states_), std::end(states_), 0);
  queue_.clear();
  pointerMove_ = true;
  if (overItem_) {
    overItem_ = false;
    if (g_cursorKind == 2) g_cursorKind = 1;
  }
}

// Events carry the pointer position of the current sample, so SampleInput stores it before its
// first Post.
void CWidgets::Post(std::int32_t id, std::uint32_t flags) {
  queue_.push_back(InputEvent{id, flags, pointerX_, pointerY_});
}

void CWidgets::SampleInput(const InputSnapshot& in) {
  std::lock_guard lock(GroupLock());
  inputSeen_ = true;
  const bool shift = KeyDown(in, kShiftL) || KeyDown(in, kShiftR);
  std::uint32_t mods = 0;
  if (shift) mods |= kEventShift;
  if (KeyDown(in, kCtrlL) || KeyDown(in, kCtrlR)) mods |= kEventCtrl;
  if (KeyDown(in, kAltL) || KeyDown(in, kAltR)) mods |= kEventAlt;
  if (in.mouse[0]) mods |= kEventMouse1;
  if (in.mouse[1]) mods |= kEventMouse2;
  if (in.mouse[2]) mods |= kEventMouse3;

  pointerX_ = in.pointerX;
  pointerY_ = in.pointerY;
  if (pointerX_ != lastX_ || pointerY_ != lastY_) {
    lastX_ = pointerX_;
    lastY_ = pointerY_;
    Post(Input_MouseMove, in.pointerGlided ? mods | kEventSynthesised : mods);
    // Cleared along with a posted move; the delivery of that move sets it again if a widget
    // reports an item under the pointer. Without a move the old answer stands.
    overItem_ = false;
  } else if (pointerMove_) {
    Post(Input_MouseMove, mods | kEventSynthesised);
    overItem_ = false;
  }
  pointerMove_ = false;

  const int stick = StickDirection(in.stickX, in.stickY);
  bool on[kInputIdCount] = {};
  on[Input_Up] = KeyDown(in, kUp) || KeyDown(in, kPad8) || stick == Input_Up;
  on[Input_Down] = KeyDown(in, kDown) || KeyDown(in, kPad2) || stick == Input_Down;
  on[Input_Left] = KeyDown(in, kLeft) || KeyDown(in, kPad4) || stick == Input_Left;
  on[Input_Right] = KeyDown(in, kRight) || KeyDown(in, kPad6) || stick == Input_Right;
  on[Input_PageUp] = (KeyDown(in, kPageUp) && !shift) || PadDown(in, 4) || in.mouse[4];
  on[Input_PageDown] = (KeyDown(in, kPageDown) && !shift) || PadDown(in, 5) || in.mouse[3];
  on[Input_PageLeft] = KeyDown(in, kPageUp) && shift;
  on[Input_PageRight] = KeyDown(in, kPageDown) && shift;
  on[Input_Home] = KeyDown(in, kHome) && !shift;
  on[Input_End] = KeyDown(in, kEnd) && !shift;
  on[Input_HomeColumn] = KeyDown(in, kHome) && shift;
  on[Input_EndColumn] = KeyDown(in, kEnd) && shift;
  on[Input_PrevWidget] = (KeyDown(in, kTab) && shift) || PadDown(in, 6);
  on[Input_NextWidget] = (KeyDown(in, kTab) && !shift) || PadDown(in, 7);
  on[Input_Decide] = KeyDown(in, kEnter) || KeyDown(in, kPadEnter) || PadDown(in, 0) || PadDown(in, 3);
  on[Input_Cancel] = KeyDown(in, kEscape) || KeyDown(in, kBackspace) || KeyDown(in, kSpace) || PadDown(in, 1) ||
                     PadDown(in, 2);
  on[Input_MouseLeft] = in.mouse[0];
  on[Input_MouseRight] = in.mouse[1];
  static constexpr int kPairs[][2] = {{Input_Left, Input_Right},         {Input_Up, Input_Down},
                                      {Input_Decide, Input_Cancel},      {Input_PageUp, Input_PageDown},
                                      {Input_PageLeft, Input_PageRight}, {Input_Home, Input_End},
                                      {Input_HomeColumn, Input_EndColumn}, {Input_PrevWidget, Input_NextWidget},
                                      {Input_MouseLeft, Input_MouseRight}};
  // Opposites held together cancel out. Left and right both down count as both released, which
  // also ends a press already under way.
  for (const auto& p : kPairs)
    if (on[p[0]] && on[p[1]]) on[p[0]] = on[p[1]] = false;

  // Releases are posted before presses, so a frame that swaps one input for another ends the old
  // one first.
  for (int id = 1; id <= 20; ++id) {
    if (on[id]) continue;
    if (states_[id] == 2) Post(id, mods);
    states_[id] = 1;
  }
  for (int id = 1; id <= 20; ++id) {
    if (!on[id]) continue;
    if (states_[id] == 1) {
      states_[id] = 2;
      repeatAt_[id] = in.now + in.repeatDelay;
      Post(id, mods | kEventPressed);
    } else if (states_[id] == 2 && in.now >= repeatAt_[id]) {
      // Counted from now rather than from the missed due time, so a long frame yields one repeat
      // and no burst. With a delay of 0.5 and an interval of 0.1, a press at 10.0 repeats at the
      // first sample from 10.5 on, then at least 0.1 later.
      repeatAt_[id] = in.now + in.repeatInterval;
      Post(id, mods | kEventPressed | kEventRepeat);
    }
  }

  if (in.wheelEnabled && in.wheelStep > 0) {
    wheelAccumulator_ += in.wheel;
    if (wheelAccumulator_ < -in.wheelStep) {
      // Overshoot is dropped and the total restarts on the opposite side. With a step of 100 and a
      // rest of 20, a total of -130 posts one wheel-down and becomes 20, so the next needs more
      // than 120 further down.
      wheelAccumulator_ = in.wheelRest;
      Post(Input_WheelDown, mods | kEventPressed);
      Post(Input_WheelDown, mods);
    }
    if (wheelAccumulator_ > in.wheelStep) {
      wheelAccumulator_ = -in.wheelRest;
      Post(Input_WheelUp, mods | kEventPressed);
      Post(Input_WheelUp, mods);
    }
  }
}

void CWidgets::DeliverQueued() {
  std::lock_guard lock(GroupLock());
  // The frame's events all go to the group that was on top when its delivery began: a key
  // that opens a new group does not take the events after it (a pointer press of the same
  // frame) to menus that no player has seen yet.
  SortIfNeeded();
  const int group = entries_.empty() ? 0 : entries_.front().item->group;
  while (!queue_.empty()) {
    const InputEvent e = queue_.front();
    queue_.pop_front();
    // Handlers may remove the last widget; the remaining events are then discarded.
    if (!entries_.empty()) Dispatch(group, 0, e);
  }
  if (!entries_.empty()) g_cursorKind = overItem_ ? 2 : 1;
  if (placementFrames > 0) {
    SortIfNeeded();
    if (entries_.empty()) {
      placementFrames = 0;
    } else {
      bool looking = true, anyDrawn = false, found = false;
      PlacePointerPass(looking, entries_.front().item->group, anyDrawn, found);
      // A request that was found ends the wait whatever PlacePointer returned. Otherwise only
      // frames with a drawn widget count down, which gives a new widget time to reach the screen
      // before its request is dropped.
      if (found) placementFrames = 0;
      else if (anyDrawn) --placementFrames;
      if (placementFrames < 1) ClearPointerRequests();
    }
  }
}

namespace {

// The input devices as the sampling sees them.
InputSnapshot SnapshotDevices() {
  // The snapshot points into these buffers, so its key and button data hold only until the next
  // call.
  static unsigned char keys[256], buttons[128];
  std::lock_guard inputLock(InputLock());
  InputSnapshot s;
  DIApplication* in = g_diApp;
  std::copy(std::begin(in->keys), std::end(in->keys), keys);
  s.keys = keys;
  for (int b = 0; b < 5; ++b) s.mouse[b] = (in->mouse.buttons[b] & 0x80) != 0;
  if (in->pad) {
    std::copy(std::begin(in->padState.js.rgbButtons), std::end(in->padState.js.rgbButtons), buttons);
    s.padButtons = buttons;
    auto axis = [&](LONG v) -> float {
      // Each half of the axis is scaled by its own limit: with limits of -1000 and 500, both -500
      // and 250 come out as half deflection. A limit of zero gives 0 instead of a division by
      // zero.
      if (v >= 0) return in->axisMaximum > 0 ? static_cast<float>(v) / static_cast<float>(in->axisMaximum) : 0.0f;
      return in->axisMinimum < 0 ? static_cast<float>(v) / static_cast<float>(-in->axisMinimum) : 0.0f;
    };
    s.stickX = axis(in->padState.js.lX);
    s.stickY = axis(in->padState.js.lY);
  }
  if (g_mainWindow && IsMainWindowActive()) {
    POINT p;
    if (GetCursorPos(&p)) {
      ScreenToClient(g_mainWindow, &p);
      s.pointerX = p.x;
      s.pointerY = p.y;
      s.pointerGlided = PointerOnGlide(POINT{p.x, p.y});
    }
  }
  s.wheel = in->mouse.wheel;
  s.wheelStep = in->wheelThreshold;
  s.wheelRest = in->wheelStep;
  s.wheelEnabled = g_Settings.WheelEnable != 0;
  s.now = GetElapsedTime();
  s.repeatDelay = in->repeatDelay;
  s.repeatInterval = in->repeatInterval;
  return s;
}

}  // namespace

void UpdateWidgets(double dt) {
  CWidgets& list = GetWidgets();
  {
    // Held across sampling and delivery, and taken again inside both, so the lock has to be
    // recursive. SnapshotDevices takes the input lock under it; code that needs both must keep
    // that order or risk a deadlock.
    std::lock_guard lock(GroupLock());
    if (list.Empty()) {
      list.ResetInput();
    } else if (g_diApp) {
      list.SampleInput(SnapshotDevices());
      list.DeliverQueued();
    }
  }
  // Runs for an empty list too, as a balloon can be waiting or shown without widgets.
  list.StepBalloon(dt);
  if (!AdvancablesEmpty()) AdvanceAll(dt);
}

}  // namespace menu2
