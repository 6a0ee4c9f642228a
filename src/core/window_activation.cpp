// Activation (message 1042): whether the game runs or pauses when the window gains or
// loses the focus, the background-run marker "SafetyPause", and the input devices'
// acquisition.
#include "core/frame_tick.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_host.h"
#include "core/window_procedure.h"
#include "core/screen_disguise.h"

void OnActivationChange(HWND window, WPARAM wParam) {
  WindowHost& host = GetWindowHost();
  if (!host.HasDevice()) return;
  bool active;
  if (!g_framed) {
    if (wParam) {
      if (IsIconic(window)) ShowWindow(window, SW_SHOW);
      active = true;
    } else {
      TDISGUISE* disguise = host.ActiveDisguise() ? host.ActiveDisguise() : host.LastDisguise();
      ShowWindow(window, disguise ? disguise->ShowCommand(2) : SW_SHOWMINIMIZED);
      active = false;
    }
  } else {
    active = wParam != 0 || (g_Settings.PauseInactive == 0 && !IsIconic(window));
  }
  // Running on in the background: a crash now should switch the pause back on next time.
  g_Settings.SafetyPause = g_framed && !wParam && active ? 1 : 0;
  WriteDwordSetting("SafetyPause");

  auto& state = FrameState();
  state.window_active = active;
  if (active) {
    if (!host.ActiveDisguise()) state.paused = false;
  } else {
    state.paused = true;
  }
  host.PauseMusic(state.paused);
  if (host.InputDevicesExist()) {
    host.SetInputAcquire(wParam != 0);
    if (wParam) host.PollInput();
  }
}
