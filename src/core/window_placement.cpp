/*
 * Computes window positions within a monitor area and moves the stored window rectangle to and
 * from the registry.
 */
#include "core/window_placement.h"

#include <algorithm>

#include "core/registry.h"
#include "platform/video/monitors.h"

RECT CentredIn(const RECT& area, LONG width, LONG height) {
  // A width of 800 in an area from 0 to 1920 gives left = 560; a width of 2000 gives -40, the same
  // overhang on both sides.
  LONG left = area.left + (area.right - area.left - width) / 2;
  LONG top = area.top + (area.bottom - area.top - height) / 2;
  return RECT{left, top, left + width, top + height};
}

POINT ClampFarEdgesInside(POINT at, LONG width, LONG height, const RECT& area) {
  // The min comes last, so the far edge wins: x = 100 and width 2000 in 0 to 1920 give -80.
  return POINT{std::min(std::max(at.x, area.left), area.right - width),
               std::min(std::max(at.y, area.top), area.bottom - height)};
}

POINT ClampNearEdgesInside(POINT at, LONG width, LONG height, const RECT& area) {
  // Here the max comes last and the near edge wins: the same window lands at 0.
  return POINT{std::max(std::min(at.x, area.right - width), area.left),
               std::max(std::min(at.y, area.bottom - height), area.top)};
}

void ReadStoredWindowRect(RECT* rect) { ReadRegistryValue("main", "WindowRect", rect, sizeof(RECT)); }

void WriteStoredWindowRect(const RECT& rect) {
  WriteRegistryValue("main", "WindowRect", REG_BINARY, &rect, sizeof(RECT));
}

RECT MonitorAreaNear(const RECT& rect) {
  MONITORINFO info;
  if (GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return info.rcMonitor;
  return PrimaryScreenArea();
}

RECT PrimaryScreenArea() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
