// SDL backend of the window icons.
#include <SDL2/SDL.h>

#include <deque>
#include <unordered_map>

#include "platform/video/window_icon.h"
#include "platform/video/window_native.h"

// Icons live in one process-wide list, and a handle is the address of its entry; a second table
// maps windows to handles, and setting an icon there also hands its pixels to SDL.
struct HICON__ {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

namespace {

constexpr int kMaxIconSide = 256;

// A deque, because emplace_back leaves existing elements in place; a vector would move them as it
// grew and break handles already given out.
std::deque<HICON__>& Icons() {
  static std::deque<HICON__> icons;
  return icons;
}

std::unordered_map<HWND, HICON>& ClassIcons() {
  static std::unordered_map<HWND, HICON> icons;
  return icons;
}

void Show(SDL_Window* sdl, HICON icon) {
  // SDL cannot take an icon away again: "none" is a single clear pixel.
  static const std::uint32_t kClear = 0;
  const int width = icon ? icon->width : 1;
  const int height = icon ? icon->height : 1;
  void* pixels = const_cast<std::uint32_t*>(icon ? icon->argb.data() : &kClear);
  // The surface borrows the pixels, in rows of width * 4 bytes (128 for 32 pixels);
  // SDL_SetWindowIcon copies them, so the surface can be freed at once.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(sdl, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

HICON CreateIconFromPixels(int width, int height, const std::uint32_t* argb) {
  // A side of 256 passes; 257 gives null before anything is stored.
  if (!argb || width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide) return nullptr;
  HICON__& icon = Icons().emplace_back();
  icon.width = width;
  icon.height = height;
  icon.argb.assign(argb, argb + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return &icon;
}

bool GetIconPixels(HICON icon, int* width, int* height, const std::vector<std::uint32_t>** argb) {
  if (!icon) return false;
  *width = icon->width;
  *height = icon->height;
  *argb = &icon->argb;
  return true;
}

HICON GetClassIcon(HWND window) {
  auto it = ClassIcons().find(window);
  return it == ClassIcons().end() ? nullptr : it->second;
}

HICON SetClassIcon(HWND window, HICON icon) {
  if (!window) return nullptr;
  HICON previous = GetClassIcon(window);
  if (icon)
    ClassIcons()[window] = icon;
  else
    ClassIcons().erase(window);
  // Without a native window the table entry still changes; only the showing is skipped.
  if (platform::NativeWindow* native = platform::NativeOf(window)) Show(native->sdl, icon);
  return previous;
}
