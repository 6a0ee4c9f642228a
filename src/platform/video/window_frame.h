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

// Asks for a WM_PAINT unless one is pending.
void RequestPaint(HWND window);

}  // namespace platform
