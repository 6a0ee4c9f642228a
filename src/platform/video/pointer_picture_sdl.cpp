// SDL backend of the pointer's picture: the device cell becomes an SDL colour cursor.
#include <SDL2/SDL.h>

#include <mutex>

#include "platform/video/pointer_picture.h"

namespace platform {
namespace {

// Chooses which pointer shows and hands the choice to SDL. The setters change the shared state
// under the lock and then call Apply, which makes a colour cursor from the kept pixels when needed
// and sets it. The pixels outlive the cursor, so one released at video shut-down can be made
// again.
std::mutex g_lock;
PointerPicture g_state;
bool g_arrow = false;
SDL_Cursor* g_colour_cursor = nullptr;
bool g_colour_cursor_current = false;  // g_colour_cursor was made from the current pixels

PointerShown Wanted() {
  if (g_state.device_visible && !g_state.pixels.empty()) return PointerShown::DevicePicture;
  return g_arrow ? PointerShown::Arrow : PointerShown::None;
}

// Callers hold g_lock, which is not recursive. Before video runs only the choice is recorded; the
// next call after the start passes it to SDL.
void Apply() {
  g_state.shown = Wanted();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (g_state.shown == PointerShown::DevicePicture && !g_colour_cursor_current) {
    // The surface borrows the kept pixels, four bytes each, and is needed only until the cursor
    // has been made from it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(g_state.pixels.data(), g_state.width, g_state.height,
                                                              32, g_state.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, g_state.hot_x, g_state.hot_y) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (made) {
      // The new cursor is set before the old one is freed, because freeing the cursor in use makes
      // SDL fall back to its default.
      SDL_SetCursor(made);
      if (g_colour_cursor) SDL_FreeCursor(g_colour_cursor);
      g_colour_cursor = made;
    }
    g_colour_cursor_current = true;
  }
  switch (g_state.shown) {
    case PointerShown::DevicePicture:
      if (g_colour_cursor) SDL_SetCursor(g_colour_cursor);
      break;
    case PointerShown::Arrow: SDL_SetCursor(SDL_GetDefaultCursor()); break;
    case PointerShown::None: break;
  }
  SDL_ShowCursor(g_state.shown == PointerShown::None ? SDL_DISABLE : SDL_ENABLE);
}

}  // namespace

void SetDeviceCursorPicture(const std::uint32_t* argb, int width, int height, int hot_x, int hot_y) {
  std::lock_guard lock(g_lock);
  g_state.width = width;
  g_state.height = height;
  g_state.hot_x = hot_x;
  g_state.hot_y = hot_y;
  g_state.pixels.assign(argb, argb + static_cast<std::size_t>(width) * height);
  ++g_state.pictures_made;
  g_colour_cursor_current = false;
  Apply();
}

void ShowDeviceCursorPicture(bool show) {
  std::lock_guard lock(g_lock);
  g_state.device_visible = show;
  Apply();
}

void SetSystemArrow(bool arrow) {
  std::lock_guard lock(g_lock);
  g_arrow = arrow;
  Apply();
}

void ReleasePointerPictures() {
  std::lock_guard lock(g_lock);
  if (g_colour_cursor && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(g_colour_cursor);
  }
  // Clearing both makes the next Apply build again from the kept pixels.
  g_colour_cursor = nullptr;
  g_colour_cursor_current = false;
}

PointerPicture CurrentPointerPicture() {
  std::lock_guard lock(g_lock);
  return g_state;
}

}  // namespace platform
