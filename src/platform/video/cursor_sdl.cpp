// SDL backend of the system pointer.
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/video/cursor.h"
#include "platform/video/pointer_picture.h"
#include "platform/video/window.h"
#include "platform/video/window_native.h"

namespace {
// Last known desktop position, written by NotePointer, SetCursorPos and RefreshPointerFromDesktop;
// GetCursorPos reads it without asking SDL.
POINT g_pointer;
POINT g_pressedAt[5];
// Tells a button not yet pressed from one pressed at (0, 0).
bool g_pressed[5] = {};
HCURSOR g_cursor = nullptr;
// A non-null marker, not a real object: SetCursor only compares it with null.
HCURSOR const kArrow = reinterpret_cast<HCURSOR>(1);
HWND g_capture = nullptr;
}  // namespace

namespace platform {
void NotePointer(int x, int y) { g_pointer = POINT{x, y}; }

void NotePress(int button, int x, int y) {
  if (button < 0 || button >= 5) return;
  g_pressedAt[button] = POINT{x, y};
  g_pressed[button] = true;
}

// On false, point is left as it was.
bool PointerAtPress(int button, POINT* point) {
  if (button < 0 || button >= 5 || !g_pressed[button] || !point) return false;
  *point = g_pressedAt[button];
  return true;
}

void RefreshPointerFromDesktop() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver name is null until SDL's video is running.
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  g_pointer = POINT{x, y};
}
}  // namespace platform

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = g_pointer;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Stored first, so GetCursorPos answers with the new place at once, even when no window lies
  // under it.
  g_pointer = POINT{x, y};
  for (HWND hwnd : platform::FramedWindows()) {
    platform::NativeWindow* native = platform::NativeOf(hwnd);
    const RECT& r = native->frame.rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      // The warp counts from the frame's corner, while the message below carries client
      // coordinates: with the frame's left at 100, x = 150 warps to 50.
      SDL_WarpMouseInWindow(native->sdl, x - r.left, y - r.top);
      POINT client{x, y};
      ScreenToClient(hwnd, &client);
      PostMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
      // Only the first window that contains the point gets the warp and the message.
      break;
    }
  }
  return TRUE;
}

// Returns the previous cursor so that the caller can put it back; null before the first call.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  g_cursor = cursor;
  // The device's hardware cursor, while shown, stays on top of the system cursor.
  platform::SetSystemArrow(cursor != nullptr);
  return previous;
}

HCURSOR LoadArrowCursor() { return kArrow; }

HWND SetCapture(HWND window) {
  HWND previous = g_capture;
  g_capture = window;
  // Drivers without a desktop (offscreen, dummy) cannot capture; the holder is still kept.
  if (window) SDL_CaptureMouse(SDL_TRUE);
  return previous;
}

// Succeeds even when no window holds the capture.
BOOL ReleaseCapture() {
  if (g_capture) SDL_CaptureMouse(SDL_FALSE);
  g_capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return g_capture; }
