// Inside the window backend: what it keeps per native window besides the SDL window
// (style bits, the window rectangle on the desktop, the menu bar and its open menus),
// shared by the event translation, the geometry calls, the menu loop and the painter.
#pragma once

#include <vector>

#include "platform/menu/menu.h"
#include "platform/win_types.h"

namespace platform {

// One open popup of the menu loop, in window coordinates.
struct OpenPopup {
  HMENU menu = nullptr;
  RECT rect;
  std::vector<RECT> items;
  int hot = -1;
};

// What the menu bar shows now.
struct MenuView {
  int bar_hot = -1;  // highlighted bar item
  bool active = false;  // the menu loop runs
  std::vector<OpenPopup> popups;
  // Per bar item, in window coordinates (filled by the layout).
  std::vector<RECT> bar_items;
};

struct WindowFrame {
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect;  // the window on the desktop
  HMENU menu = nullptr;
  MenuView view;
  bool fullscreen = false;
  bool minimized = false;  // kept here too: not every video driver minimises
  bool paint_pending = false;
  // The picture a device presents in the client area (its back buffer; the last device's
  // once it is gone), 0 x 0 before any: the client area is then a picture of its own size.
  SIZE picture{0, 0};
};

// Null for windows without a native window.
WindowFrame* FrameOf(HWND window);
// Every window that has a frame.
std::vector<HWND> FramedWindows();

// Height of the menu bar in pixels.
int MenuBarHeight();
// A window with a caption keeps its menu bar above the client area; other windows show
// the bar over the top of the client area.
bool MenuBarAboveClient(const WindowFrame& frame);
// The client area in window coordinates.
RECT ClientAreaOf(const WindowFrame& frame);

// Where a picture of picture_width x picture_height shows in an area of area_width x
// area_height: as large as fits with its aspect kept, centred (x, y from the area's top left
// corner). An empty picture fills the area.
struct FittedPicture {
  int x = 0, y = 0, width = 0, height = 0;
};
FittedPicture FitPicture(int area_width, int area_height, int picture_width, int picture_height);

// How full screen shows a picture: in a display mode of the picture's own size when the
// display has one (the screen is then the picture), else on the desktop as it is, the picture
// fitted into it (as large as fits with its shape kept, centred). A display mode of another
// size is never taken: the picture would still not fill it, and a panel stretches a mode of
// another shape than its own. `modes` are the display's sizes; an unknown desktop (0 x 0)
// takes the picture's size.
struct FullScreenPlacement {
  bool own_mode = false;
  int screen_width = 0, screen_height = 0;
  FittedPicture picture;
};
FullScreenPlacement PlaceFullScreen(const std::vector<SIZE>& modes, SIZE desktop, SIZE picture);

// The client area as the window shows it now, in window coordinates (within the window's
// current size, which a full screen mode may make smaller than its rectangle).
RECT ShownClientAreaOf(HWND window);

// Client coordinates count the pixels of the picture the window presents, from its top left
// corner, wherever and however large the picture shows: below a framed window's menu bar,
// scaled and centred in a window or screen of another size. Window points (from the window's
// top left corner, the menu bar included) and client points are converted here only: the
// pointer's messages, ScreenToClient, ClientToScreen and GetClientRect all go through these.
// A window point between pixels of an enlarged picture takes the picture pixel it lies on; a
// client point goes to the middle of its pixel on the window.
POINT WindowToClient(HWND window, POINT at);
POINT ClientToWindow(HWND window, POINT at);
// A device tells the size of the picture it presents.
void SetPresentedPicture(HWND window, int width, int height);

// Asks for a WM_PAINT unless one is pending.
void RequestPaint(HWND window);

}  // namespace platform
