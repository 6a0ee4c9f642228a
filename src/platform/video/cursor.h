// The system pointer: its position on the desktop (as the window messages last reported
// it, or as it was put), moving it, and the arrow shown over the windows.
#pragma once

#include "platform/win_types.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Desktop coordinates; ScreenToClient turns them into a window's client coordinates.
BOOL GetCursorPos(POINT* point);
// Moves the pointer (desktop coordinates); over a game window the pointer is warped
// there and a WM_MOUSEMOVE follows.
BOOL SetCursorPos(int x, int y);
// Null hides the system pointer over the game windows; the arrow shows it.
HCURSOR SetCursor(HCURSOR cursor);
// The standard arrow (the only system cursor the game uses).
HCURSOR LoadArrowCursor();

// Mouse capture: while set, the window keeps getting the mouse outside its client area (a
// drag that leaves it). SetCapture returns the previous holder; null when none.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

namespace platform {
// The pointer moved to (x, y) on the desktop (the event translation reports it).
void NotePointer(int x, int y);
// Mouse button `button` (0 left, 1 right, 2 middle, 3 and 4 the side buttons) went down with
// the pointer at (x, y) on the desktop (the event translation reports it).
void NotePress(int button, int x, int y);
// Where the pointer was at the last press of `button` (desktop coordinates); false while the
// button has not been pressed. A press and the motion that brought the pointer there can
// reach the game together: the press's own place is this one, not where the pointer's
// motion messages have got to.
bool PointerAtPress(int button, POINT* point);
// Takes the pointer's place afresh from the desktop where the display can tell it (an X
// desktop): after a modal dialog the pointer is wherever the player left it over the dialog,
// which no event of the game's windows reported. Elsewhere the place stays as reported.
void RefreshPointerFromDesktop();
}  // namespace platform
