/*
 * Creates the main window, then restyles, sizes and places it whenever the screen mode changes.
 * CreateMainWindow copies the back-buffer size into the client size, from which later frame sizes
 * are worked out. SetWindowMode decides g_framed, and RestoreWindowPosition and SaveWindowRect
 * test that flag before they touch the position. These three do nothing until a window exists, so
 * creation comes first.
 */
#include "core/main_window.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/menu_resources.h"
#include "core/version.h"
#include "core/window_host.h"
#include "core/window_placement.h"
#include "core/window_procedure.h"
#include "platform/instance_lock.h"
#include "platform/video/cursor.h"

static_assert(sizeof(RECT) == 16, "\"WindowRect\" is stored as 16 bytes");

HWND g_mainWindow = nullptr;
HMENU g_mainMenu = nullptr;
bool g_framed = false;
bool g_windowSetUp = false;

namespace {

// The configured client size (the back buffer of the framed and full-screen modes).
LONG g_clientWidth = 1024;
LONG g_clientHeight = 576;

// Grows the client rectangle by the frame and, if asked, the menu bar. The top left corner can go
// negative, hence the subtractions: a 3-pixel border turns 0..1024 into -3..1027, a width of 1030.
SIZE FramedSize(DWORD style, bool menu) {
  RECT r{0, 0, g_clientWidth, g_clientHeight};
  AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, kFramedExStyle);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

LONG ConfiguredClientWidth() { return g_clientWidth; }
LONG ConfiguredClientHeight() { return g_clientHeight; }

HWND CreateMainWindow() {
  const std::string& title = GetProductDescription();
  if (!platform::ClaimSingleInstance(kMainWindowClass)) {
    LogPrint("CreateMainWindow: \"%s\" is already running", title.c_str());
    return nullptr;
  }
  if (!IsMenu(g_mainMenu)) g_mainMenu = LoadMenuResource(kMainMenuResource);
  g_clientWidth = static_cast<LONG>(g_presentParams.BackBufferWidth);
  g_clientHeight = static_cast<LONG>(g_presentParams.BackBufferHeight);

  // Measured without the menu bar, which is attached only in SetWindowMode; the size is worked out
  // again there.
  SIZE size = FramedSize(kFramedStyle, false);
  RECT placed = CentredIn(PrimaryScreenArea(), size.cx, size.cy);
  RECT stored{};
  ReadStoredWindowRect(&stored);
  RECT bound = MonitorAreaNear(stored);
  // Starts from the centred position, which stands if the read leaves the rectangle untouched.
  // Only its corner is used, never its stored size.
  RECT wanted = placed;
  ReadStoredWindowRect(&wanted);
  POINT at = ClampFarEdgesInside(POINT{wanted.left, wanted.top}, size.cx, size.cy, bound);

  HWND window = platform::CreateNativeWindow(title.c_str(), size.cx, size.cy, MainWindowProc, true, kFramedStyle,
                                             kFramedExStyle);
  if (!window) {
    LogPrint("CreateMainWindow: the window could not be created");
    return nullptr;
  }
  g_mainWindow = window;
  SetWindowPos(window, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_NOZORDER);
  ShowWindow(window, SW_SHOW);
  WindowProcState().active_window = window;  // a window shown on creation is the active one
  SetCursor(nullptr);
  g_presentParams.hDeviceWindow = window;
  return window;
}

void SetWindowMode(int mode) {
  HWND window = g_mainWindow;
  if (!window) return;
  // Mode 2 is never framed, and the other modes are framed only on a windowed device. Unframed and
  // not mode 2, the window keeps the plain client rectangle at 0,0.
  g_framed = mode != 2 && g_presentParams.Windowed;
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(g_framed ? kFramedStyle : kPopupStyle));
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(g_framed ? kFramedExStyle : kPopupExStyle));
  SetMenu(window, g_framed ? g_mainMenu : nullptr);

  RECT r{0, 0, g_clientWidth, g_clientHeight};
  if (g_framed) {
    SIZE size = FramedSize(kFramedStyle, true);
    RECT screen = PrimaryScreenArea();
    r = CentredIn(screen, size.cx, size.cy);
    ReadStoredWindowRect(&r);
    POINT at = ClampNearEdgesInside(POINT{r.left, r.top}, size.cx, size.cy, screen);
    r = RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
  } else if (mode == 2) {
    r = RECT{0, 0, g_desktopWidth, g_desktopHeight};
  }
  platform::SetWindowFullscreen(window, !g_presentParams.Windowed, g_clientWidth, g_clientHeight);
  // SWP_FRAMECHANGED is needed for the styles set above to take effect on the frame.
  SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  GetWindowHost().ApplyDisplayFormatSettings();
  if (mode == 2) SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
}

void RestoreWindowPosition() {
  if (!g_framed || !g_mainWindow) return;
  RECT current{};
  GetWindowRect(g_mainWindow, &current);
  LONG width = current.right - current.left, height = current.bottom - current.top;
  RECT probe = current;
  ReadStoredWindowRect(&probe);
  RECT bound = MonitorAreaNear(probe);
  RECT wanted = CentredIn(PrimaryScreenArea(), width, height);
  ReadStoredWindowRect(&wanted);
  POINT at = ClampNearEdgesInside(POINT{wanted.left, wanted.top}, width, height, bound);
  // SWP_NOSIZE makes the two zeros ignored, so the window moves but keeps its size.
  SetWindowPos(g_mainWindow, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void SaveWindowRect() {
  HWND window = g_mainWindow;
  // Until g_windowSetUp is set, and while the window is unframed, minimised or hidden, the stored
  // rectangle stays as it was.
  if (!g_windowSetUp || !g_framed || !window || IsIconic(window) || !IsWindowVisible(window)) return;
  RECT r{};
  if (GetWindowRect(window, &r)) WriteStoredWindowRect(r);
}

void ResetMainWindowState() {
  if (g_mainWindow) DestroyWindow(g_mainWindow);
  // Destroying a window also destroys the menu attached to it, so the handle is checked before it
  // is freed here.
  if (IsMenu(g_mainMenu)) DestroyMenu(g_mainMenu);
  g_mainWindow = nullptr;
  g_mainMenu = nullptr;
  g_framed = false;
  g_windowSetUp = false;
}
