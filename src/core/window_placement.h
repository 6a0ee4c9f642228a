// Where the framed window goes: centring, and keeping a stored position on a monitor.
// The two clamps differ on purpose for a window larger than the monitor: at creation its
// far edges stay on the monitor, when it is placed again its near edges do.
#pragma once

#include "platform/win_types.h"

// The window's size centred in the area.
RECT CentredIn(const RECT& area, LONG width, LONG height);
// left = min(max(left, area.left), area.right - width), top likewise.
POINT ClampFarEdgesInside(POINT at, LONG width, LONG height, const RECT& area);
// left = max(min(left, area.right - width), area.left), top likewise.
POINT ClampNearEdgesInside(POINT at, LONG width, LONG height, const RECT& area);

// The stored "WindowRect" read over `rect` (unchanged where nothing is stored).
void ReadStoredWindowRect(RECT* rect);
void WriteStoredWindowRect(const RECT& rect);
// The monitor nearest to the rectangle, or the primary screen when it cannot be told.
RECT MonitorAreaNear(const RECT& rect);
// The primary screen at the origin.
RECT PrimaryScreenArea();
