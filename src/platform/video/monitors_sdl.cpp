// SDL backend of the monitor queries.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/video/monitors.h"
#include "platform/video/window_frame.h"

namespace {

// While this list is not empty, it stands in for the SDL displays in every query here.
std::vector<RECT>& TestRects() {
  static std::vector<RECT> rects;
  return rects;
}

std::int64_t Overlap(const RECT& a, const RECT& b) {
  std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both sides must be positive: rectangles apart on both axes would give -10 * -20 = 200, a false
  // overlap. Edges that only touch count as none.
  return w > 0 && h > 0 ? w * h : 0;
}

// Distance along one axis between the ranges [a0, a1) and [b0, b1); 0 when they meet.
std::int64_t Gap(LONG a0, LONG a1, LONG b0, LONG b1) {
  // Widened before subtracting so that far-apart coordinates do not overflow. For [0, 1024) and
  // [1200, 1300) the gap is 176.
  if (a1 <= b0) return static_cast<std::int64_t>(b0) - a1;
  if (b1 <= a0) return static_cast<std::int64_t>(a0) - b1;
  return 0;
}

}  // namespace

namespace platform {

// The list is never empty: without SDL video, or when no bounds can be read, one 1024 by 576
// display is assumed. GetSystemMetrics relies on this when it takes the front entry.
std::vector<RECT> DisplayRects() {
  if (!TestRects().empty()) return TestRects();
  std::vector<RECT> rects;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(i, &r) == 0) rects.push_back(RECT{r.x, r.y, r.x + r.w, r.y + r.h});
    }
  }
  if (rects.empty()) rects.push_back(RECT{0, 0, 1024, 576});
  return rects;
}

void SetDisplayRectsForTesting(std::vector<RECT> rects) { TestRects() = std::move(rects); }

// Overlap decides first: for displays at 0 to 1920 and 1920 to 3840, a window from 1800 to 2200
// shares 120 columns with the first and 280 with the second, so the second wins. Equal overlaps go
// to the earlier display.
int NearestDisplay(const std::vector<RECT>& displays, const RECT& rect) {
  int best = -1;
  std::int64_t best_overlap = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    std::int64_t o = Overlap(displays[i], rect);
    if (o > best_overlap) {
      best_overlap = o;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (size_t i = 0; i < displays.size(); ++i) {
    const RECT& d = displays[i];
    std::int64_t dx = Gap(rect.left, rect.right, d.left, d.right);
    std::int64_t dy = Gap(rect.top, rect.bottom, d.top, d.bottom);
    // Squared distances order the same way as real ones, so no root is needed; a tie keeps the
    // earlier display.
    std::int64_t distance = dx * dx + dy * dy;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace platform

// A handle is the display's index plus one, which keeps null free to mean no monitor.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  auto displays = platform::DisplayRects();
  // Without a rectangle there is nothing to be near, so both other flags give the primary.
  if (!rect) return flags == MONITOR_DEFAULTTONULL ? nullptr : reinterpret_cast<HMONITOR>(1);
  int index = platform::NearestDisplay(displays, *rect);
  // NearestDisplay also answers for a rectangle off every display, so this flag and the primary
  // one must test for real overlap themselves. The nearest flag takes its answer as it stands.
  if (flags == MONITOR_DEFAULTTONULL) {
    RECT r = *rect;
    bool meets = false;
    for (auto& d : displays) meets |= Overlap(d, r) > 0;
    if (!meets) return nullptr;
  } else if (flags == MONITOR_DEFAULTTOPRIMARY) {
    bool meets = false;
    for (auto& d : displays) meets |= Overlap(d, *rect) > 0;
    if (!meets) index = 0;
  }
  return index < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index) + 1);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  auto displays = platform::DisplayRects();
  auto index = reinterpret_cast<std::uintptr_t>(monitor);
  // The handle is checked against the present list, so one whose index is past its end fails.
  if (!info || index == 0 || index > displays.size()) return FALSE;
  info->rcMonitor = displays[index - 1];
  // The work area starts as the whole display and shrinks only if SDL reports usable bounds;
  // replaced displays keep the whole.
  info->rcWork = displays[index - 1];
  if (TestRects().empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(static_cast<int>(index - 1), &r) == 0)
      info->rcWork = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
  }
  info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int GetSystemMetrics(int index) {
  // Answered before the displays are queried, as it does not depend on them.
  if (index == SM_CYMENU) return platform::MenuBarHeight();
  auto displays = platform::DisplayRects();
  const RECT& primary = displays.front();
  if (index == SM_CXSCREEN) return primary.right - primary.left;
  if (index == SM_CYSCREEN) return primary.bottom - primary.top;
  return 0;
}
