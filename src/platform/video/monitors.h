// Displays as monitors: each SDL display's bounds on the desktop. Tests can replace the
// list with rectangles of their own.
#pragma once

#include <vector>

#include "platform/win_types.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
  DWORD cbSize = sizeof(MONITORINFO);
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;
};

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYMENU = 15;
// The primary display's size for SM_CXSCREEN and SM_CYSCREEN, the menu bar's height for
// SM_CYMENU; 0 for anything else.
int GetSystemMetrics(int index);

namespace platform {
// The displays, the primary first.
std::vector<RECT> DisplayRects();
// Replaces the displays (an empty list goes back to the real ones).
void SetDisplayRectsForTesting(std::vector<RECT> rects);
// The display that shares the most area with the rectangle, or when none does the one
// nearest to it; -1 for an empty list.
int NearestDisplay(const std::vector<RECT>& displays, const RECT& rect);
}  // namespace platform
