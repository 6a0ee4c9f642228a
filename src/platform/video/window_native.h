// Inside the SDL window backend: the SDL window behind a handle with its frame.
#pragma once

#include <SDL2/SDL.h>

#include "platform/messages.h"
#include "platform/video/window_frame.h"

namespace platform {

struct NativeWindow {
  SDL_Window* sdl = nullptr;
  WindowFrame frame;
};

NativeWindow* NativeOf(HWND window);

// DefWindowProcA of the windows: system commands and the menu bar keys and clicks.
LRESULT WindowDefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
