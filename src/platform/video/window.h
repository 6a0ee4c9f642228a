// Native windows: the main window of the game is an SDL window with an OpenGL context
// behind a message-queue window handle. Window and input events arrive as the window
// messages the window procedure expects.
#pragma once

#include "platform/messages.h"
#include "platform/win_types.h"

namespace platform {

// Starts the video subsystem once; false when no video driver can be opened.
bool InitVideo();
void ShutdownVideo();
// True when a person can see and answer windows (a real display, not the offscreen
// or dummy video driver).
bool HasInteractiveDisplay();
void GetDesktopSize(int* width, int* height);

// Creates the main window with a client area of the given size; hidden windows are
// used by automated runs. The title is CP932.
HWND CreateNativeWindow(const char* title, int client_width, int client_height, WNDPROC proc,
                        bool hidden);
// The SDL window behind a handle (as an opaque pointer), or null.
void* NativeWindowOf(HWND window);

}  // namespace platform

BOOL IsIconic(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL SetWindowTextA(HWND window, const char* text);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
BOOL ShowWindow(HWND window, int command);
