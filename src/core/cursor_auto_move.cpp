// Cursor auto-move: menus set a target and the pointer glides there a fixed fraction of
// the remaining way per 1/60 s, until it arrives or the user moves the mouse.
#include "core/cursor.h"
#include "core/cursor_state.h"
#include "core/settings.h"

namespace {

constexpr double kAutoMoveStep = 1.0 / 60.0;

void ClearTarget() { MousePointerTarget = POINT{-1, -1}; }

// A move of less than a pixel snaps onto the target.
double Approach(double position, int target, int speed) {
  double move = (target - position) / speed;
  return (move > -1.0 && move < 1.0) ? target : position + move;
}

}  // namespace

void MoveCursorToward() {
  CursorState& s = Cursor();
  CursorPlatform& platform = GetCursorPlatform();
  POINT mouse = platform.PointerPosition();
  const POINT target = MousePointerTarget;
  if (!g_Settings.CursorAutoMove || target.x < 0) {
    s.autoMoveX = mouse.x;
    s.autoMoveY = mouse.y;
    return;
  }
  bool known = s.autoMoveX >= 0.0;
  if (known && (mouse.x != static_cast<int>(s.autoMoveX) || mouse.y != static_cast<int>(s.autoMoveY))) {
    ClearTarget();  // the user moved the mouse
    return;
  }
  if (mouse.x == target.x && mouse.y == target.y) {
    ClearTarget();
    return;
  }
  if (!known) {
    s.autoMoveX = mouse.x;
    s.autoMoveY = mouse.y;
  }
  // A stored speed below 1 would never arrive (or move away); it glides at the fastest.
  int speed = g_Settings.CursorSpeed < 1 ? 1 : g_Settings.CursorSpeed;
  s.autoMoveX = Approach(s.autoMoveX, target.x, speed);
  s.autoMoveY = Approach(s.autoMoveY, target.y, speed);
  platform.MovePointer(POINT{static_cast<int>(s.autoMoveX), static_cast<int>(s.autoMoveY)});
}

bool PointerOnGlide(POINT client) {
  const CursorState& s = Cursor();
  return g_Settings.CursorAutoMove && MousePointerTarget.x >= 0 && s.autoMoveX >= 0.0 &&
         client.x == static_cast<int>(s.autoMoveX) && client.y == static_cast<int>(s.autoMoveY);
}

void UpdateCursorAutoMove(double step) {
  CursorState& s = Cursor();
  if (!g_Settings.CursorAutoMove || MousePointerTarget.x < 0) {
    s.autoMoveAccumulator = 0.0;  // a new glide starts on the next whole step
    MoveCursorToward();
    return;
  }
  s.autoMoveAccumulator += step;
  while (s.autoMoveAccumulator >= kAutoMoveStep) {
    s.autoMoveAccumulator -= kAutoMoveStep;
    MoveCursorToward();
  }
}
