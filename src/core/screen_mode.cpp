// Switching between the framed window, full screen and the desktop-size window: the
// device is reset with the new presentation parameters; a failed reset keeps the previous
// windowed flag and asks the frame tick to retry and report it.
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/window_host.h"
#include "core/window_procedure.h"
#include "platform/result_codes.h"

bool ChangeScreenMode(int mode, bool* changed) {
  WindowHost& host = GetWindowHost();
  if (mode == 2 && (!host.HasDevice() || g_presentParams.Windowed)) mode = 0;
  if (!g_framed) HideFullScreenMenuBar(g_mainWindow);
  if (host.MoviePlaying() && mode != 2) {
    DialogModeScope scope;
    host.CloseMovie();
  }
  if (!g_presentParams.Windowed && !host.CanRenderWindowed()) return false;
  if (host.TestCooperativeLevel() == D3DERR_DEVICELOST) return false;
  host.UnacquireInput();

  BOOL was_windowed = g_presentParams.Windowed;
  g_presentParams.Windowed = mode != 1 ? TRUE : FALSE;
  UINT width = static_cast<UINT>(mode == 2 ? g_desktopWidth : ConfiguredClientWidth());
  UINT height = static_cast<UINT>(mode == 2 ? g_desktopHeight : ConfiguredClientHeight());
  if (changed) *changed = width != g_presentParams.BackBufferWidth || height != g_presentParams.BackBufferHeight;
  g_presentParams.BackBufferWidth = width;
  g_presentParams.BackBufferHeight = height;

  SetWindowMode(mode);
  if (FAILED(host.ResetDevice(g_presentParams))) {
    FrameState().reset_requested = true;
    g_presentParams.Windowed = was_windowed;
    return false;
  }
  RestoreWindowPosition();
  { DialogModeScope refresh; }
  InvalidateRect(nullptr, nullptr, FALSE);
  if (host.InputDevicesExist() && g_mainWindow) PostMessageA(g_mainWindow, WM_APP_START_REACQUIRE_TIMER, 0, 0);
  return true;
}

bool ToggleScreenMode() { return ChangeScreenMode(g_framed ? 1 : 0, nullptr); }
