// SDL backend of the window styles, placement, visibility, painting and menu bar.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/log_sink.h"
#include "platform/menu/menu_model.h"
#include "platform/text_encoding.h"
#include "platform/video/window.h"
#include "platform/video/window_native.h"

namespace platform {

// Keeps each window's rectangle, style, menu and paint state in its frame record and carries them
// over to the SDL window. Placement calls change the record first, then ApplyStyle and ApplyRect
// pass it on; while the window is in full screen the windowed rectangle is changed instead.
// Pointer and client coordinates are converted through one fit of the presented picture into the
// client area, so drawing size and pointer position agree. Repaint requests meet in RequestPaint,
// whose pending flag BeginPaint clears.
int MenuBarHeight() { return 20; }

// WS_CAPTION is two bits (0x00C00000) and both must be set; one of them alone does not make a
// caption.
bool MenuBarAboveClient(const WindowFrame& frame) { return (frame.style & WS_CAPTION) == WS_CAPTION; }

// A captioned 640x500 window with a menu has its client area from y 20 to 500, so 640x480. The
// minimum keeps a window lower than the bar from getting a client area of negative height.
RECT ClientAreaOf(const WindowFrame& frame) {
  RECT r{0, 0, frame.rect.right - frame.rect.left, frame.rect.bottom - frame.rect.top};
  if (frame.menu && MenuBarAboveClient(frame)) r.top = std::min<LONG>(MenuBarHeight(), r.bottom);
  return r;
}

// The smaller of the two ratios decides, so neither side overflows the area. A 640x480 picture in
// 1920x1080 has ratios 3 and 2.25; it shows at 1440x1080 with x = (1920 - 1440) / 2 = 240 and y =
// 0.
FittedPicture FitPicture(int area_width, int area_height, int picture_width, int picture_height) {
  area_width = std::max(area_width, 0);
  area_height = std::max(area_height, 0);
  if (picture_width <= 0 || picture_height <= 0) return FittedPicture{0, 0, area_width, area_height};
  const double scale = std::min(static_cast<double>(area_width) / picture_width,
                                static_cast<double>(area_height) / picture_height);
  const int width = static_cast<int>(picture_width * scale), height = static_cast<int>(picture_height * scale);
  return FittedPicture{(area_width - width) / 2, (area_height - height) / 2, width, height};
}

FullScreenPlacement PlaceFullScreen(const std::vector<SIZE>& modes, SIZE desktop, SIZE picture) {
  FullScreenPlacement p;
  p.own_mode = picture.cx > 0 && picture.cy > 0 &&
               std::any_of(modes.begin(), modes.end(),
                           [&](const SIZE& m) { return m.cx == picture.cx && m.cy == picture.cy; });
  const bool desktop_known = desktop.cx > 0 && desktop.cy > 0;
  // With a mode of its own or an unknown desktop the screen is the picture's size and the fit
  // below becomes the whole screen at scale 1.
  p.screen_width = p.own_mode || !desktop_known ? picture.cx : desktop.cx;
  p.screen_height = p.own_mode || !desktop_known ? picture.cy : desktop.cy;
  p.picture = FitPicture(p.screen_width, p.screen_height, picture.cx, picture.cy);
  return p;
}

RECT ShownClientAreaOf(HWND window) {
  NativeWindow* n = NativeOf(window);
  if (!n) return RECT{0, 0, 0, 0};
  RECT client = ClientAreaOf(n->frame);
  int width = 0, height = 0;
  SDL_GetWindowSize(n->sdl, &width, &height);
  if (width > 0 && height > 0) {
    // The SDL window can be smaller than the kept rectangle, so right and bottom are cut to it;
    // top follows bottom so that the height cannot go below 0.
    client.right = std::min<LONG>(client.right, width);
    client.bottom = std::min<LONG>(client.bottom, height);
    client.top = std::min(client.top, client.bottom);
  }
  return client;
}

namespace {

// The client area and the picture's place in it.
struct PictureInWindow {
  RECT client{};
  SIZE picture{};
  FittedPicture fitted;
  // Also guards the divisions in both conversions: when it is true, neither the picture nor its
  // fitted size is 0 on either side.
  bool Scaled() const {
    return picture.cx > 0 && picture.cy > 0 && fitted.width > 0 && fitted.height > 0 &&
           (fitted.width != picture.cx || fitted.height != picture.cy);
  }
};

PictureInWindow PictureOf(HWND window) {
  PictureInWindow p;
  p.client = ShownClientAreaOf(window);
  if (NativeWindow* n = NativeOf(window)) p.picture = n->frame.picture;
  p.fitted = FitPicture(p.client.right - p.client.left, p.client.bottom - p.client.top, p.picture.cx, p.picture.cy);
  return p;
}

// A plain cast rounds towards zero, which would put a point just left of or above the picture on
// pixel 0. Floor turns -0.4 into -1, so such points stay outside.
LONG FloorOf(double v) { return static_cast<LONG>(std::floor(v)); }

}  // namespace

// For 640x480 shown at 1440x1080 from x 240, window x 1679 gives 1439, and 1439 * 640 / 1440 =
// 639.6 becomes 639, the last column. Points outside the picture are not clamped.
POINT WindowToClient(HWND window, POINT at) {
  const PictureInWindow p = PictureOf(window);
  const LONG x = at.x - p.client.left - p.fitted.x, y = at.y - p.client.top - p.fitted.y;
  if (!p.Scaled()) return POINT{x, y};
  return POINT{FloorOf(static_cast<double>(x) * p.picture.cx / p.fitted.width),
               FloorOf(static_cast<double>(y) * p.picture.cy / p.fitted.height)};
}

// Half a pixel is added so that the way back through WindowToClient lands on the same pixel of an
// enlarged picture. With the 2.25 scale, client x 0 gives 0.5 * 2.25 = 1.1, so 1 from the
// picture's left edge, which converts back to 0.
POINT ClientToWindow(HWND window, POINT at) {
  const PictureInWindow p = PictureOf(window);
  const LONG left = p.client.left + p.fitted.x, top = p.client.top + p.fitted.y;
  if (!p.Scaled()) return POINT{at.x + left, at.y + top};
  return POINT{left + FloorOf((at.x + 0.5) * p.fitted.width / p.picture.cx),
               top + FloorOf((at.y + 0.5) * p.fitted.height / p.picture.cy)};
}

// Negative sizes become 0, which the rest of the code reads as no picture yet.
void SetPresentedPicture(HWND window, int width, int height) {
  if (WindowFrame* frame = FrameOf(window)) frame->picture = SIZE{std::max(width, 0), std::max(height, 0)};
}

void RequestPaint(HWND window) {
  WindowFrame* frame = FrameOf(window);
  if (!frame || frame->paint_pending) return;
  // Set before posting; further requests are dropped until BeginPaint clears it, so several
  // changes share one WM_PAINT.
  frame->paint_pending = true;
  PostMessageA(window, WM_PAINT, 0, 0);
}

void ForgetMenu(HMENU menu) {
  for (HWND hwnd : FramedWindows()) {
    WindowFrame* frame = FrameOf(hwnd);
    if (frame->menu == menu) {
      frame->menu = nullptr;
      // The view holds the menu's item rectangles and open popups, so it goes together with the
      // handle.
      frame->view = MenuView{};
    }
  }
}

namespace {

void ApplyStyle(NativeWindow& n) {
  SDL_SetWindowBordered(n.sdl, MenuBarAboveClient(n.frame) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(n.sdl, (n.frame.ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

// Does nothing in full screen, so leaving it must clear the flag before calling this. SDL gets at
// least 1x1, while the kept rectangle may be empty.
void ApplyRect(NativeWindow& n) {
  if (n.frame.fullscreen) return;
  const RECT& r = n.frame.rect;
  SDL_SetWindowSize(n.sdl, std::max<LONG>(r.right - r.left, 1), std::max<LONG>(r.bottom - r.top, 1));
  SDL_SetWindowPosition(n.sdl, r.left, r.top);
  // While the frame's border sizes are unknown the position is remembered, and
  // SettlePendingPlacements sets it again once they are.
  n.placement_pending = !DecorationsKnown(n);
  n.placement = POINT{r.left, r.top};
}

}  // namespace

// A borderless window has nothing to wait for, and a driver that cannot report borders counts as
// known, or the placement would stay pending for good. Four zeros from a bordered window mean that
// the sizes have not arrived yet.
bool DecorationsKnown(const NativeWindow& n) {
  if (SDL_GetWindowFlags(n.sdl) & SDL_WINDOW_BORDERLESS) return true;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(n.sdl, &top, &left, &bottom, &right) != 0) return true;
  return top != 0 || left != 0 || bottom != 0 || right != 0;
}

void SettlePendingPlacements() {
  for (HWND hwnd : FramedWindows()) {
    NativeWindow& n = *NativeOf(hwnd);
    // Hidden and full screen windows keep their pending flag, so a later call can still settle
    // them.
    if (!n.placement_pending || n.frame.fullscreen || (SDL_GetWindowFlags(n.sdl) & SDL_WINDOW_HIDDEN)) continue;
    if (!DecorationsKnown(n)) continue;
    n.placement_pending = false;
    SDL_SetWindowPosition(n.sdl, n.placement.x, n.placement.y);
    RECT& r = n.frame.rect;
    // Only the corner returns to the wanted place; width and height stay as they are now.
    r = RECT{n.placement.x, n.placement.y, n.placement.x + (r.right - r.left), n.placement.y + (r.bottom - r.top)};
  }
}

namespace {

// A failed count is negative, so the list stays empty and full screen falls back on the desktop's
// mode. The same size can appear several times, once per refresh rate.
std::vector<SIZE> DisplaySizes(int display) {
  std::vector<SIZE> sizes;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) == 0) sizes.push_back(SIZE{m.w, m.h});
  }
  return sizes;
}

// The display's mode of exactly this size (its highest refresh rate), taken for the window.
bool TakeDisplayMode(SDL_Window* sdl, int display, int width, int height) {
  SDL_DisplayMode wanted{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr}, mode{};
  // SDL may answer with a larger mode than the one asked for, so the size is compared again and
  // only an exact match is taken.
  if (!SDL_GetClosestDisplayMode(display, &wanted, &mode) || mode.w != width || mode.h != height) return false;
  return SDL_SetWindowDisplayMode(sdl, &mode) == 0 && SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

}  // namespace

bool SetWindowFullscreen(HWND window, bool fullscreen, int width, int height) {
  NativeWindow* n = NativeOf(window);
  if (!n) return false;
  if (!fullscreen) {
    // windowed_rect is only meaningful while in full screen; copying it at another time would move
    // the window to an old place.
    if (n->frame.fullscreen) {
      SDL_SetWindowFullscreen(n->sdl, 0);
      n->frame.rect = n->windowed_rect;
    }
    n->frame.fullscreen = false;
    ApplyRect(*n);
    return true;
  }
  // SDL returns a negative index on failure; the first display is used then.
  const int display = std::max(SDL_GetWindowDisplayIndex(n->sdl), 0);
  SDL_DisplayMode desktop{};
  // If this fails, desktop stays 0x0, which PlaceFullScreen treats as unknown.
  SDL_GetDesktopDisplayMode(display, &desktop);
  const FullScreenPlacement placed =
      PlaceFullScreen(DisplaySizes(display), SIZE{desktop.w, desktop.h}, SIZE{width, height});
  // A listed mode can still be refused when it is taken; the desktop's mode is then used as if
  // none had matched.
  bool own_mode = placed.own_mode && TakeDisplayMode(n->sdl, display, width, height);
  // Without a mode of the picture's size the desktop stays as it is and the picture is scaled
  // into it (the device's presentation fits it to the window, the pointer follows the fit).
  if (!own_mode && SDL_SetWindowFullscreen(n->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    LogLine("SetWindowFullscreen: %s", SDL_GetError());
    return false;
  }
  // Saved only on entering from a window. A second call that merely changes the size would
  // otherwise store the screen's rectangle as the windowed one.
  if (!n->frame.fullscreen) n->windowed_rect = n->frame.rect;
  n->frame.fullscreen = true;
  // The given size stands in as the screen's bounds when SDL cannot tell them.
  SDL_Rect bounds{0, 0, width, height};
  SDL_GetDisplayBounds(display, &bounds);
  n->frame.rect = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  // The mode in effect is named by the device's reset that follows; here only why the picture
  // does not fill the screen, and how large it shows.
  if (!own_mode) {
    // The empty mode list forces the fit into the desktop, since placed describes the picture's
    // own mode when that mode was found but refused.
    const FittedPicture shown = PlaceFullScreen({}, SIZE{desktop.w, desktop.h}, SIZE{width, height}).picture;
    LogLine("SetWindowFullscreen: no display mode of %dx%d; the desktop keeps its mode and shows the picture at %dx%d",
            width, height, shown.width, shown.height);
  }
  return true;
}

}  // namespace platform

using platform::FrameOf;
using platform::NativeOf;

LONG GetWindowLongA(HWND window, int index) {
  platform::WindowFrame* frame = FrameOf(window);
  if (!frame) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(frame->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(frame->ex_style);
  return 0;
}

// Only stores the bits; SDL learns of them when SetWindowPos calls ApplyStyle. Returns the
// previous value, or 0 for an unknown window or index.
LONG SetWindowLongA(HWND window, int index, LONG value) {
  platform::NativeWindow* n = NativeOf(window);
  if (!n) return 0;
  DWORD* slot = index == GWL_STYLE ? &n->frame.style : index == GWL_EXSTYLE ? &n->frame.ex_style : nullptr;
  if (!slot) return 0;
  LONG previous = static_cast<LONG>(*slot);
  *slot = static_cast<DWORD>(value);
  return previous;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  platform::NativeWindow* n = NativeOf(window);
  if (!n) return FALSE;
  // A window in full screen covers its screen: what it is given now is where it goes when it
  // leaves full screen.
  RECT& r = n->frame.fullscreen ? n->windowed_rect : n->frame.rect;
  if (!(flags & SWP_NOZORDER)) {
    // Only the two topmost handles change the bit; HWND_TOP leaves it as it was and raises
    // nothing.
    if (insert_after == HWND_TOPMOST) n->frame.ex_style |= WS_EX_TOPMOST;
    if (insert_after == HWND_NOTOPMOST) n->frame.ex_style &= ~WS_EX_TOPMOST;
  }
  LONG w = r.right - r.left, h = r.bottom - r.top;
  if (!(flags & SWP_NOSIZE)) w = width, h = height;
  LONG left = r.left, top = r.top;
  if (!(flags & SWP_NOMOVE)) left = x, top = y;
  r = RECT{left, top, left + w, top + h};
  // Called whatever the flags say, so style bits stored earlier by SetWindowLongA take effect here
  // even without SWP_FRAMECHANGED.
  platform::ApplyStyle(*n);
  platform::ApplyRect(*n);
  if (flags & SWP_SHOWWINDOW) SDL_ShowWindow(n->sdl);
  if (flags & SWP_FRAMECHANGED) platform::RequestPaint(window);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  // SWP_NOZORDER keeps the null handle from being read as a stacking order.
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  platform::WindowFrame* frame = FrameOf(window);
  if (!frame || !rect) return FALSE;
  *rect = frame->rect;
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  platform::WindowFrame* frame = FrameOf(window);
  if (!frame || !rect) return FALSE;
  // Once a picture is presented its size is the client size, however large it shows: 640x480 stays
  // 640x480 on a 1920x1080 screen. This matches what WindowToClient returns.
  if (frame->picture.cx > 0 && frame->picture.cy > 0) {
    *rect = RECT{0, 0, frame->picture.cx, frame->picture.cy};
    return TRUE;
  }
  RECT area = platform::ClientAreaOf(*frame);
  *rect = RECT{0, 0, area.right - area.left, area.bottom - area.top};
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  platform::WindowFrame* frame = FrameOf(window);
  if (!frame || !point) return FALSE;
  // Goes by way of window coordinates, so that the menu bar and the picture's scaling are counted
  // before the desktop position is added.
  const POINT at = platform::ClientToWindow(window, *point);
  *point = POINT{at.x + frame->rect.left, at.y + frame->rect.top};
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  platform::WindowFrame* frame = FrameOf(window);
  if (!frame || !point) return FALSE;
  *point = platform::WindowToClient(window, POINT{point->x - frame->rect.left, point->y - frame->rect.top});
  return TRUE;
}

// With a captioned style and a menu, (0, 0, 640, 480) becomes (0, -20, 640, 480): 500 high, from
// which ClientAreaOf takes the 20 off again.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD) {
  if (!rect) return FALSE;
  // Decorations belong to the desktop's window manager; only the menu bar is ours.
  if (menu && (style & WS_CAPTION) == WS_CAPTION) rect->top -= platform::MenuBarHeight();
  return TRUE;
}

BOOL IsIconic(HWND window) {
  platform::NativeWindow* n = NativeOf(window);
  return n && (n->frame.minimized || (SDL_GetWindowFlags(n->sdl) & SDL_WINDOW_MINIMIZED)) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  platform::NativeWindow* n = NativeOf(window);
  // A handle that has no native window counts as visible for as long as it exists.
  if (!n) return IsWindow(window) ? TRUE : FALSE;
  return (SDL_GetWindowFlags(n->sdl) & SDL_WINDOW_HIDDEN) ? FALSE : TRUE;
}

BOOL SetWindowTextA(HWND window, const char* text) {
  platform::NativeWindow* n = NativeOf(window);
  if (!n) return FALSE;
  SDL_SetWindowTitle(n->sdl, platform::Cp932ToUtf8(text ? text : "").c_str());
  return TRUE;
}

int GetWindowTextA(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller has a terminated string even when the window is unknown.
  buffer[0] = 0;
  platform::NativeWindow* n = NativeOf(window);
  if (!n) return 0;
  const std::string title = platform::Utf8ToCp932(SDL_GetWindowTitle(n->sdl));
  // One byte is kept for the terminator: with size 8, at most 7 bytes of the title are copied.
  const int length = static_cast<int>(std::min<std::size_t>(title.size(), static_cast<std::size_t>(size - 1)));
  std::memcpy(buffer, title.data(), static_cast<std::size_t>(length));
  buffer[length] = 0;
  return length;
}

BOOL SetForegroundWindow(HWND window) {
  platform::NativeWindow* n = NativeOf(window);
  if (!n) return FALSE;
  SDL_RaiseWindow(n->sdl);
  return TRUE;
}

HWND GetForegroundWindow() {
  for (HWND hwnd : platform::FramedWindows())
    if (SDL_GetWindowFlags(NativeOf(hwnd)->sdl) & SDL_WINDOW_INPUT_FOCUS) return hwnd;
  return nullptr;
}

BOOL ShowWindow(HWND window, int command) {
  platform::NativeWindow* n = NativeOf(window);
  if (!n) return FALSE;
  // Read before the command runs, because the return value tells the earlier visibility and not
  // success.
  bool was_visible = IsWindowVisible(window);
  switch (command) {
    case SW_HIDE: SDL_HideWindow(n->sdl); break;
    case SW_MINIMIZE: case SW_SHOWMINIMIZED:
      n->frame.minimized = true;
      SDL_MinimizeWindow(n->sdl);
      break;
    case SW_SHOWMAXIMIZED: SDL_MaximizeWindow(n->sdl); break;
    case SW_RESTORE: case SW_SHOWNORMAL:
      // Cleared here because IsIconic trusts this flag as well as SDL's; left set, the window
      // would still count as minimised.
      n->frame.minimized = false;
      SDL_RestoreWindow(n->sdl);
      // Restoring does not bring back a hidden window, so it is shown as well.
      SDL_ShowWindow(n->sdl);
      break;
    default: SDL_ShowWindow(n->sdl); break;
  }
  return was_visible ? TRUE : FALSE;
}

// The rectangle is ignored and the whole window is repainted.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  if (window) {
    if (!FrameOf(window)) return FALSE;
    platform::RequestPaint(window);
    return TRUE;
  }
  for (HWND hwnd : platform::FramedWindows()) platform::RequestPaint(hwnd);
  return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, void*, UINT) { return InvalidateRect(window, rect, FALSE); }

void* BeginPaint(HWND window, PAINTSTRUCT* paint) {
  platform::WindowFrame* frame = FrameOf(window);
  // Cleared at the start of painting, so an invalidation made while painting posts a new WM_PAINT
  // and is not lost.
  if (frame) frame->paint_pending = false;
  if (paint) {
    *paint = PAINTSTRUCT{};
    GetClientRect(window, &paint->rcPaint);
  }
  return nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

BOOL SetMenu(HWND window, HMENU menu) {
  platform::WindowFrame* frame = FrameOf(window);
  // A null menu is accepted and takes the bar away; a handle that is not a menu is refused and the
  // old bar stays.
  if (!frame || (menu && !IsMenu(menu))) return FALSE;
  frame->menu = menu;
  // The old item rectangles, highlight and popups belong to the previous menu. The window's
  // rectangle is not changed, so in a captioned window the bar takes its 20 pixels from the client
  // area.
  frame->view = platform::MenuView{};
  platform::RequestPaint(window);
  return TRUE;
}

HMENU GetMenu(HWND window) {
  platform::WindowFrame* frame = FrameOf(window);
  return frame ? frame->menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
  if (!FrameOf(window)) return FALSE;
  // The bar is not drawn here; it comes with the window's next paint.
  platform::RequestPaint(window);
  return TRUE;
}
