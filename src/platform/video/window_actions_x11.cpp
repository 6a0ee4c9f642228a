// The window's own menu and its region, passed on to the window manager. On X11 the menu's
// greyed items become the Motif window-manager hints' missing functions (the manager greys
// or drops its close box, stops moving the window …) and a region becomes the window's
// bounding shape, with the manager's frame taken away while it is set. Other video drivers
// keep both for the window's own use: a greyed close item still refuses every close request.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <mutex>

#include "platform/loader/shared_libraries.h"
#include "platform/log_sink.h"
#include "platform/menu/menu.h"
#include "platform/menu/menu_model.h"
#include "platform/text_encoding.h"
#include "platform/video/window.h"
#include "platform/video/window_native.h"

namespace platform {
namespace window_actions_x11 {

#define VOSTREL_X11_ENTRY_POINTS(X)                                                                               \
  X(XInternAtom) X(XChangeProperty) X(XGetWindowProperty) X(XFree) X(XFlush) X(XShapeCombineRectangles) X(XShapeCombineMask) \
  X(XSetWindowBackground)

struct X11Api {
#define VOSTREL_X11_SLOT(name) decltype(&::name) name = nullptr;
  VOSTREL_X11_ENTRY_POINTS(VOSTREL_X11_SLOT)
#undef VOSTREL_X11_SLOT
};

const X11Api* X11() {
  static X11Api api;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    static SharedLibraries libraries(SharedLibraries::Lifetime::kProcess);
    ok = libraries.Open({"libX11.so.6", "libXext.so.6"});
#define VOSTREL_X11_BIND(name) ok = ok && libraries.Bind(api.name, #name);
    VOSTREL_X11_ENTRY_POINTS(VOSTREL_X11_BIND)
#undef VOSTREL_X11_BIND
    if (!ok) LogLine("SetWindowRgn: X11 lacks an entry point: %s", libraries.problem().c_str());
  });
  return ok ? &api : nullptr;
}

// The X display and window behind an SDL window, when it is an X11 one.
bool X11Window(SDL_Window* sdl, Display** display, Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return *display != nullptr && *window != 0;
}

// The Motif hints: which functions the manager offers and whether it decorates the window.
constexpr unsigned long kHintFunctions = 1, kHintDecorations = 2;
constexpr unsigned long kFunctionResize = 2, kFunctionMove = 4, kFunctionMinimize = 8,
                        kFunctionMaximize = 16, kFunctionClose = 32;

void PassOn(HWND hwnd, NativeWindow& native) {
  Display* display = nullptr;
  Window window = 0;
  const X11Api* x = nullptr;
  if (!X11Window(native.sdl, &display, &window) || !(x = X11())) return;
  // The functions listed are the ones the manager offers ("all" would turn the list into the
  // ones taken away, which not every manager reads so).
  unsigned long functions = kFunctionResize | kFunctionMove | kFunctionMinimize | kFunctionMaximize | kFunctionClose;
  const struct {
    WPARAM command;
    unsigned long function;
  } kActions[] = {{SC_SIZE, kFunctionResize},
                  {SC_MOVE, kFunctionMove},
                  {SC_MINIMIZE, kFunctionMinimize},
                  {SC_MAXIMIZE, kFunctionMaximize},
                  {SC_CLOSE, kFunctionClose}};
  for (const auto& a : kActions)
    if (SystemCommandGreyed(hwnd, a.command)) functions &= ~a.function;
  const bool bordered = !(SDL_GetWindowFlags(native.sdl) & SDL_WINDOW_BORDERLESS);
  long hints[5] = {static_cast<long>(kHintFunctions | kHintDecorations), static_cast<long>(functions),
                   bordered && !native.region ? 1 : 0, 0, 0};
  const Atom atom = x->XInternAtom(display, "_MOTIF_WM_HINTS", False);
  x->XChangeProperty(display, window, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
  x->XFlush(display);
}

void OnMenuState(HMENU menu) {
  for (HWND hwnd : FramedWindows()) {
    NativeWindow* native = NativeOf(hwnd);
    if (native && native->system_menu == menu) PassOn(hwnd, *native);
  }
}

HMENU MakeSystemMenu() {
  static const struct {
    WPARAM command;
    const char* text;
  } kItems[] = {{SC_RESTORE, "元のサイズに戻す(&R)"}, {SC_MOVE, "移動(&M)"},     {SC_SIZE, "サイズ変更(&S)"},
                {SC_MINIMIZE, "最小化(&N)"},          {SC_MAXIMIZE, "最大化(&X)"}, {0, nullptr},
                {SC_CLOSE, "閉じる(&C)\tAlt+F4"}};
  HMENU menu = CreatePopupMenu();
  for (const auto& item : kItems) {
    if (!item.text)
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(menu, MF_STRING, item.command, Utf8ToCp932(item.text).c_str());
  }
  return menu;
}

}  // namespace window_actions_x11

bool SystemCommandGreyed(HWND window, WPARAM command) {
  NativeWindow* native = NativeOf(window);
  if (!native || !native->system_menu) return false;
  const UINT state = GetMenuState(native->system_menu, static_cast<UINT>(command & 0xFFF0), MF_BYCOMMAND);
  return state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

void PaintNewAreasBlack(SDL_Window* sdl) {
  Display* display = nullptr;
  Window window = 0;
  const window_actions_x11::X11Api* x = window_actions_x11::X11();
  if (!x || !window_actions_x11::X11Window(sdl, &display, &window)) return;
  // Pixel 0 is black in the true-colour visuals GL windows use.
  x->XSetWindowBackground(display, window, 0);
  x->XFlush(display);
}

void ForgetWindowActions(NativeWindow& native) {
  if (native.system_menu) DestroyMenu(native.system_menu);
  native.system_menu = nullptr;
  delete native.region;
  native.region = nullptr;
}

}  // namespace platform

HMENU GetSystemMenu(HWND window, BOOL revert) {
  using namespace platform;
  NativeWindow* native = NativeOf(window);
  if (!native) return nullptr;
  SetMenuStateObserver(window_actions_x11::OnMenuState);
  if (revert) {
    if (native->system_menu) {
      DestroyMenu(native->system_menu);
      native->system_menu = nullptr;
      window_actions_x11::PassOn(window, *native);
    }
    return nullptr;
  }
  if (!native->system_menu) native->system_menu = window_actions_x11::MakeSystemMenu();
  return native->system_menu;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return new HRGN__{RECT{left, top, std::max(left, right), std::max(top, bottom)}};
}

BOOL DeleteObject(HRGN region) {
  delete region;
  return region != nullptr;
}

int SetWindowRgn(HWND window, HRGN region, BOOL) {
  using namespace platform;
  using namespace platform::window_actions_x11;
  NativeWindow* native = NativeOf(window);
  if (!native) return 0;
  Display* display = nullptr;
  Window x_window = 0;
  const X11Api* x = nullptr;
  if (X11Window(native->sdl, &display, &x_window)) {
    if (!(x = X11())) return 0;
    if (region) {
      XRectangle shape{static_cast<short>(region->rect.left), static_cast<short>(region->rect.top),
                       static_cast<unsigned short>(region->rect.right - region->rect.left),
                       static_cast<unsigned short>(region->rect.bottom - region->rect.top)};
      x->XShapeCombineRectangles(display, x_window, ShapeBounding, 0, 0, &shape, 1, ShapeSet, Unsorted);
    } else {
      x->XShapeCombineMask(display, x_window, ShapeBounding, 0, 0, None, ShapeSet);
    }
  }
  delete native->region;
  native->region = region;
  // The manager's frame lies outside any region: it goes while one is set.
  PassOn(window, *native);
  return 1;
}

int GetWindowRgnBox(HWND window, RECT* box) {
  platform::NativeWindow* native = platform::NativeOf(window);
  if (!native || !native->region || !box) return 0;
  *box = native->region->rect;
  return SIMPLEREGION;
}

// Sources compiled after this one in a batch must not see X11's short macro names.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
#undef Above
#undef Below
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef CurrentTime
#undef DestroyAll
#undef Unsorted
