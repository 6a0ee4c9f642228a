// Native windows: the main window of the game is an SDL window with an OpenGL context
// behind a message-queue window handle. Window and input events arrive as the window
// messages the window procedure expects; a window with a menu bar shows it inside the
// SDL window (above the client area when the window has a caption, over its top edge
// otherwise), and pointer events over the bar arrive as non-client messages.
#pragma once

#include <functional>

#include "platform/messages.h"
#include "platform/win_types.h"

struct HMENU__;
using HMENU = HMENU__*;

namespace platform {

// Starts the video subsystem once; false when no video driver can be opened.
bool InitVideo();
void ShutdownVideo();
// True when a person can see and answer windows (a real display, not the offscreen
// or dummy video driver, and not an unattended run).
bool HasInteractiveDisplay();
// An unattended run (a run limited to a number of frames) shows its window but asks
// nobody anything: message boxes and dialogs take their default answers as without a display.
void SetUnattendedRun(bool unattended);
void GetDesktopSize(int* width, int* height);

// Creates the main window with a client area of the given size and the given style
// (WS_ bits); hidden windows are used by automated runs. The title is CP932.
HWND CreateNativeWindow(const char* title, int client_width, int client_height, WNDPROC proc,
                        bool hidden, DWORD style = 0x00CA0000, DWORD ex_style = 0x00040000);
// The SDL window behind a handle (as an opaque pointer), or null.
void* NativeWindowOf(HWND window);

// While a desktop dialog runs its own event loop the game draws no frames and its windows
// get no paint messages. The dialogs call RepaintExposedWindows now and then: when a game
// window was uncovered (the dialog moved, another window went) the repaint given here puts
// its last picture back. The uncovering is not told to the window procedure afterwards.
void SetModalRepaint(std::function<void()> repaint);
void RepaintExposedWindows();

// A dialog or box of the program's own on the screen takes the focus from the game's window
// and gives it back within the program: the window is told that it is no longer the active
// one (WM_ACTIVATE) but not that the program is (no WM_ACTIVATEAPP), so that a window in full
// screen is not minimised for it. BeginOwnDialog is called as the dialog's run starts and
// returns the game's window that has the keyboard then (null: none); EndOwnDialog, as it ends,
// with that window and whether the dialog had the keyboard at the end: the window then gets
// it back. The focus changes meanwhile are taken at RepaintExposedWindows' turns.
HWND BeginOwnDialog();
void EndOwnDialog(HWND had_focus, bool dialog_had_focus);

// Exclusive full screen at the given size (a display mode of that size when there is one,
// else the desktop), or back to a window.
bool SetWindowFullscreen(HWND window, bool fullscreen, int width, int height);

}  // namespace platform

// Styles.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
LONG GetWindowLongA(HWND window, int index);
// Takes effect with the next SetWindowPos carrying SWP_FRAMECHANGED (or at once).
LONG SetWindowLongA(HWND window, int index, LONG value);

// Placement.
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The window on the desktop (menu bar included).
BOOL GetWindowRect(HWND window, RECT* rect);
// The client area: (0, 0, width, height).
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Grows a client rectangle to the window rectangle of the style (the menu bar when
// `menu` is set and the style has a caption).
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);

BOOL IsIconic(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL SetWindowTextA(HWND window, const char* text);
// The title (CP932) in at most size - 1 bytes; the number of bytes copied.
int GetWindowTextA(HWND window, char* buffer, int size);
BOOL SetForegroundWindow(HWND window);
// The window with the keyboard focus, or null when another program has it.
HWND GetForegroundWindow();

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND window, int command);

// Painting: WM_PAINT is posted once per invalidation (null: every window) and is
// answered between BeginPaint and EndPaint.
struct PAINTSTRUCT {
  void* hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_FRAME = 0x0400;
BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags);
void* BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// System commands (WM_SYSCOMMAND wParam, low four bits masked off) and hit codes.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
constexpr WPARAM HTMENU = 5;

// The window's own menu (restore, move, size, minimise, maximise, close), made on first use.
// What it greys the window cannot do: a greyed close item takes the close box of the window
// manager and Alt+F4 away, a greyed move item the moving, and so on. With `revert` the
// window's menu goes back to its first state (all enabled) and null is returned.
HMENU GetSystemMenu(HWND window, BOOL revert);

// Window regions: a window with a region shows only the part of itself inside it, frame
// included. SetWindowRgn takes the region over when it succeeds (null: the whole window
// again); the caller deletes a region that was not taken.
struct HRGN__ {
  RECT rect;
};
using HRGN = HRGN__*;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL DeleteObject(HRGN region);
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// The bounds of the window's region: SIMPLEREGION, or ERROR (0) when it has none.
constexpr int SIMPLEREGION = 2;
int GetWindowRgnBox(HWND window, RECT* box);
