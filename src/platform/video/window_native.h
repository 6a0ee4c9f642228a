// Inside the SDL window backend: the SDL window behind a handle with its frame.
#pragma once

#include <SDL2/SDL.h>

#include "platform/messages.h"
#include "platform/video/window.h"
#include "platform/video/window_frame.h"

namespace platform {

struct NativeWindow {
  SDL_Window* sdl = nullptr;
  WindowFrame frame;
  // A position asked for while the window manager had not yet told the sizes of its
  // decorations (a hidden window, or one just back from full screen): SDL then places the
  // decorations' corner there and the picture lands lower by the title bar. It is asked for
  // again once the sizes are known.
  bool placement_pending = false;
  POINT placement{};
  // While the window is in full screen its rectangle is the screen it covers; the rectangle
  // it had, or was last given, takes effect again when it leaves full screen.
  RECT windowed_rect{};
  // The window's own menu (null until asked for) and its region (null: the whole window).
  HMENU system_menu = nullptr;
  HRGN region = nullptr;
};

// Whether the window's own menu greys the command (SC_CLOSE …).
bool SystemCommandGreyed(HWND window, WPARAM command);
// Frees what the window's own menu and region hold (the window is being destroyed).
void ForgetWindowActions(NativeWindow& native);
// The window's background, which the display server paints into an area the window gains
// (a resize, the menu bar added above the view) until the next picture is presented there:
// black, as the margins around the picture are, instead of whatever stood behind the window
// (a window manager's frame, often white).
void PaintNewAreasBlack(SDL_Window* sdl);

NativeWindow* NativeOf(HWND window);

// Whether the window manager's decoration sizes are known for a decorated window (always
// true for a window without decorations or a video driver without a window manager).
bool DecorationsKnown(const NativeWindow& native);
// Places again the windows whose position was asked for before their decorations were known.
void SettlePendingPlacements();

// DefWindowProcA of the windows: system commands and the menu bar keys and clicks.
LRESULT WindowDefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
