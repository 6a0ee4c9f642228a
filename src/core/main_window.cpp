#include "core/main_window.h"

#include "core/build_info.h"
#include "core/frame_tick.h"
#include "core/input/di_application.h"
#include "core/input/input_services.h"
#include "core/log.h"
#include "core/movie/ds_movie9.h"
#include "core/process.h"
#include "platform/video/window.h"

HWND g_mainWindow = nullptr;

HWND CreateMainWindow(int client_width, int client_height, bool hidden) {
  g_mainWindow = platform::CreateNativeWindow(VOSTREL_DESCRIPTION, client_width, client_height, MainWindowProc,
                                              hidden);
  if (!g_mainWindow) LogPrint("CreateMainWindow: failed");
  return g_mainWindow;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUT && g_diApp) return g_diApp->OnRawInput(lParam);
  // The top process sees every message first; 0 consumes it.
  if (CProcess* top = FindProcess(nullptr)) {
    if (top->OnWindowMessage(window, message, wParam, lParam) == 0) return 0;
  }
  switch (message) {
    case WM_ACTIVATE: {
      bool active = LOWORD(wParam) != WA_INACTIVE;
      FrameState().window_active = active;
      if (g_diApp) {
        g_diApp->SetAcquire(kInputKeyboard | kInputMouse | kInputPad, active);
        if (active) PollInput();
      }
      return 0;
    }
    case WM_APP_START_REACQUIRE_TIMER:
      StartReacquireTimer();
      return 0;
    case WM_APP_MOVIE_EVENT:
      HandleMovieEventMessage(window);
      return 0;
    case WM_PAINT:
      // A playing movie draws its own frames.
      if (IsMoviePlaying())
        g_movie->Repaint(window);
      else
        FrameTick(false);
      return 0;
    case WM_CLOSE:
    case WM_APP_CLOSE_NOW:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (window == g_mainWindow) {
        g_mainWindow = nullptr;
        PostQuitMessage(0);
      }
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
