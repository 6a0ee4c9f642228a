/*
 * Lets keys drive a mouse interface by moving the system pointer between rectangles and posting
 * mouse messages. Targets are added first, then ComputeNeighbours links each one to its neighbour
 * in the four directions, and OnKey uses those links for the direction keys. The target under the
 * pointer is the current one; no separate selection is stored. Rectangles and points are in client
 * coordinates and become screen coordinates just for placing the pointer.
 */
#include "frontend/title/title_cursor.h"

#include <cstdint>

#include "platform/messages.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"

namespace {

// Compares centres strictly, so a target with the same cx is neither left nor right, and the
// target itself never qualifies.
bool InDirection(const CursorTarget& from, const CursorTarget& to, int d) {
  switch (d) {
    case 0: return to.cx < from.cx;
    case 1: return to.cy < from.cy;
    case 2: return from.cx < to.cx;
    default: return from.cy < to.cy;
  }
}

// Overlap across the direction, touching edges included.
bool Overlaps(const RECT& a, const RECT& b, int d) {
  // Left and right compare the vertical extents, up and down the horizontal ones. Rows 0 to 40 and
  // 40 to 80 touch and so count as overlapping.
  if (d == 0 || d == 2) return b.top <= a.bottom && a.top <= b.bottom;
  return b.left <= a.right && a.left <= b.right;
}

// Works in 64 bits because the square of a difference above 46340 no longer fits in 32.
std::int64_t Squared(std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy; }

// The pointer in the window's client coordinates, as a mouse message carries it.
LPARAM PointerParam(HWND window) {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  // y goes in the high word and x in the low one. Without the mask on x, a negative x would set
  // the bits of y as well.
  return static_cast<LPARAM>((static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) | (p.x & 0xFFFF));
}

// Right and bottom are excluded, which is why MoveTo aims at bottom - 1 to land inside.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

// The position is read once so that press and release agree. The messages are only queued; the
// window handles them later.
bool CCursor::Click(HWND window) {
  const LPARAM at = PointerParam(window);
  PostMessageA(window, WM_LBUTTONDOWN, 0, at);
  PostMessageA(window, WM_LBUTTONUP, 0, at);
  return true;
}

bool CCursor::Cancel(HWND window) {
  const LPARAM at = PointerParam(window);
  PostMessageA(window, WM_RBUTTONDOWN, 0, at);
  PostMessageA(window, WM_RBUTTONUP, 0, at);
  return true;
}

// SetCursorPos takes screen coordinates while the posted message carries client ones. A rectangle
// from (100, 200) to (300, 240) gives client point (200, 239).
bool CCursor::MoveTo(HWND window, int, const RECT& rect) {
  const LONG x = (rect.left + rect.right) / 2, y = rect.bottom - 1;
  POINT screen{x, y};
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  PostMessageA(window, WM_MOUSEMOVE, 0, static_cast<LPARAM>((static_cast<std::uint32_t>(y) << 16) | (x & 0xFFFF)));
  return true;
}

// The neighbours stay kNoCursorTarget until ComputeNeighbours runs, so call that again after
// adding targets. Where rectangles overlap or share a hot key, the one added first wins.
void CCursor::AddTarget(const RECT& rect, std::int32_t hotKey) {
  CursorTarget t;
  t.rect = rect;
  t.cx = (rect.left + rect.right) / 2;
  t.cy = (rect.top + rect.bottom) / 2;
  t.hotKey = hotKey;
  targets.push_back(t);
}

bool CCursor::ComputeNeighbours() {
  if (targets.empty()) return false;
  const auto n = static_cast<std::int32_t>(targets.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const CursorTarget& from = targets[static_cast<std::size_t>(i)];
    for (int d = 0; d < 4; ++d) {
      std::int32_t best = kNoCursorTarget;
      std::int64_t bestDistance = 0;
      for (std::int32_t j = 0; j < n; ++j) {
        const CursorTarget& to = targets[static_cast<std::size_t>(j)];
        // The first pass takes only targets that overlap across the direction. Going right from
        // (100, 100), one in the same row at (400, 100) beats a nearer one at (150, 200) whose
        // rectangle does not reach that row.
        if (j == i || !InDirection(from, to, d) || !Overlaps(from.rect, to.rect, d)) continue;
        const std::int64_t distance = Squared(to.cx - from.cx, to.cy - from.cy);
        if (best == kNoCursorTarget || distance < bestDistance) best = j, bestDistance = distance;
      }
      // Nothing lies straight that way, so the nearest target whose centre is in the direction is
      // taken. Ties keep the lower index.
      if (best == kNoCursorTarget) {
        float bestFar = 0;
        for (std::int32_t j = 0; j < n; ++j) {
          const CursorTarget& to = targets[static_cast<std::size_t>(j)];
          if (j == i || !InDirection(from, to, d)) continue;
          const float dx = static_cast<float>(to.cx - from.cx), dy = static_cast<float>(to.cy - from.cy);
          const float distance = dx * dx + dy * dy;
          if (best == kNoCursorTarget || distance < bestFar) best = j, bestFar = distance;
        }
      }
      // With no candidate at all a target is its own neighbour, so the key is still used and the
      // pointer stays on it.
      targets[static_cast<std::size_t>(i)].neighbours[d] = best == kNoCursorTarget ? i : best;
    }
  }
  return true;
}

std::int32_t CCursor::FindHotKey(int key) const {
  // Zero marks a target without a hot key and must not match one.
  if (key == 0) return kNoCursorTarget;
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (targets[i].hotKey == key) return static_cast<std::int32_t>(i);
  return kNoCursorTarget;
}

std::int32_t CCursor::FindTargetAt(POINT point) const {
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (Contains(targets[i].rect, point)) return static_cast<std::int32_t>(i);
  return kNoCursorTarget;
}

std::int32_t CCursor::Neighbour(std::int32_t target, int direction) const {
  if (target < 0 || static_cast<std::size_t>(target) >= targets.size() || direction < 0 || direction > 3)
    return kNoCursorTarget;
  return targets[static_cast<std::size_t>(target)].neighbours[direction];
}

bool CCursor::OnKey(HWND window, POINT point, int key) {
  if (targets.empty()) return false;
  // Hot keys are looked up before the key list, so a target can claim even an arrow key. MoveTo
  // must come before Click, which reads the pointer's position.
  if (const std::int32_t hot = FindHotKey(key); hot != kNoCursorTarget) {
    MoveTo(window, key, targets[static_cast<std::size_t>(hot)].rect);
    Click(window);
    return true;
  }
  int meaning = -1;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) {
      meaning = static_cast<int>(i);
      break;
    }
  if (meaning < 0) return false;
  if (meaning == 4) return Click(window);
  if (meaning == 5) return Cancel(window);
  std::int32_t chosen = kNoCursorTarget;
  if (const std::int32_t at = FindTargetAt(point); at != kNoCursorTarget) {
    chosen = Neighbour(at, meaning);
  } else {
    // Off every target: the nearest target lying in the direction from the pointer, else
    // the nearest of all.
    CursorTarget from;
    // Only the centre is filled in, which is enough for InDirection; a bare point has no extent
    // for Overlaps.
    from.cx = point.x, from.cy = point.y;
    std::int64_t best = 0;
    for (std::size_t j = 0; j < targets.size(); ++j) {
      const CursorTarget& to = targets[j];
      if (Contains(to.rect, point) || !InDirection(from, to, meaning)) continue;
      const std::int64_t distance = Squared(to.cx - point.x, to.cy - point.y);
      if (chosen == kNoCursorTarget || distance < best) chosen = static_cast<std::int32_t>(j), best = distance;
    }
    if (chosen == kNoCursorTarget)
      for (std::size_t j = 0; j < targets.size(); ++j) {
        const std::int64_t distance = Squared(targets[j].cx - point.x, targets[j].cy - point.y);
        if (chosen == kNoCursorTarget || distance < best) chosen = static_cast<std::int32_t>(j), best = distance;
      }
  }
  // Reached with no choice only when the current target's neighbours have not been computed, since
  // the search from outside falls back to any target.
  if (chosen == kNoCursorTarget) return false;
  return MoveTo(window, key, targets[static_cast<std::size_t>(chosen)].rect);
}
