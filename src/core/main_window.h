// The main window: its creation (one instance only), the three screen modes (0 framed
// window with the menu bar, 1 full screen, 2 borderless at the desktop's size), switching
// between them with a device reset, and the framed window's position kept in "WindowRect".
#pragma once

#include "platform/menu/menu.h"
#include "platform/video/window.h"
#include "platform/win_types.h"

extern HWND g_mainWindow;
// Menu resource 102, loaded with the window.
extern HMENU g_mainMenu;
// The window has a caption and the menu bar (mode 0 with a windowed device).
extern bool g_framed;
// Set once the device exists; the window position is saved only after that.
extern bool g_windowSetUp;

constexpr DWORD kFramedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // 0x00CA0000
constexpr DWORD kFramedExStyle = WS_EX_APPWINDOW;
constexpr DWORD kPopupStyle = WS_POPUP | WS_VISIBLE | WS_MAXIMIZE;      // 0x91000000
constexpr DWORD kPopupExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;

// The window class and the name of the one-instance lock.
constexpr const char* kMainWindowClass = "Vostrel";

// Null when another instance runs or the window cannot be made (logged). The client
// size is the configured screen size (the presentation parameters' back-buffer size).
HWND CreateMainWindow();
void SetWindowMode(int mode);
void RestoreWindowPosition();
void SaveWindowRect();
// False when the switch failed; *changed becomes true when the back-buffer size changed.
bool ChangeScreenMode(int mode, bool* changed = nullptr);
bool ToggleScreenMode();
// The configured client size (the back buffer of modes 0 and 1).
LONG ConfiguredClientWidth();
LONG ConfiguredClientHeight();

// The window procedure (window_procedure.cpp).
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Forgets the window's state (tests).
void ResetMainWindowState();
