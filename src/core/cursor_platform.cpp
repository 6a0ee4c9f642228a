// The engine's cursor platform: the main window, the screen disguise and the system pointer.
#include "core/cursor.h"
#include "core/main_window.h"
#include "core/window_host.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"

bool CursorPlatform::Framed() { return g_framed; }

bool CursorPlatform::PointerInWindow() {
  RECT r;
  POINT p;
  if (!g_mainWindow || !GetWindowRect(g_mainWindow, &r) || !GetCursorPos(&p)) return false;
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool CursorPlatform::DisguiseActive() { return GetWindowHost().ActiveDisguise() != nullptr; }

// Full screen converts too: the screen's picture may be scaled into a display mode of
// another size, or lie on a display that does not start at the desktop's corner.
POINT CursorPlatform::PointerPosition() {
  POINT p{-1, -1};
  GetCursorPos(&p);
  if (g_mainWindow) ScreenToClient(g_mainWindow, &p);
  return p;
}

void CursorPlatform::MovePointer(POINT client) {
  if (g_mainWindow) ClientToScreen(g_mainWindow, &client);
  SetCursorPos(client.x, client.y);
}

void CursorPlatform::SetSystemCursor(bool arrow) { SetCursor(arrow ? LoadArrowCursor() : nullptr); }
