// The main window and its procedure.
#pragma once

#include "platform/win_types.h"

extern HWND g_mainWindow;

// Creates the main window with the back buffer's client size; null on failure (logged).
HWND CreateMainWindow(int client_width, int client_height, bool hidden);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
