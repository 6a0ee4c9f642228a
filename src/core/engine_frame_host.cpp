/*
 * Connects the FrameHost interface to the running engine: its methods forward to the clock, input,
 * movie, script, window and Direct3D code, and the single instance holds no state. Most device
 * calls use g_d3dApp without a check, so a caller has to see HasDevice succeed before making them.
 */
#include "core/engine_frame_host.h"

#include "core/input/input_services.h"
#include "core/main_window.h"
#include "core/movie/ds_movie9.h"
#include "graphics/d3d_application.h"
#include "core/timer.h"
#include "platform/clock.h"
#include "platform/video/window.h"
#include "script/script_system.h"

namespace {

class Host final : public FrameHost {
 public:
  double Now() override { return GetElapsedTime(); }
  // The leading :: selects the Windows function; without it the method would call itself.
  void Sleep(unsigned ms) override { ::Sleep(ms); }

  bool MoviePlaying() override { return IsMoviePlaying(); }
  void AdvanceInput(double step, bool poll) override { AdvanceInputDevices(step, poll); }
  // While the window is not shown, the && stops before AdvanceInputForMovie, so that call's input
  // step is skipped too.
  bool MoviePadPressed(double step, bool poll) override { return WindowShown() && AdvanceInputForMovie(step, poll); }
  // Posted rather than sent, so the key waits in the message queue and is not handled inside this
  // call.
  void PostEnterKey() override { PostMessageA(g_mainWindow, WM_KEYDOWN, VK_RETURN, 0); }

  bool HasDevice() override { return g_d3dApp && g_d3dApp->HasDevice(); }
  bool WindowShown() override {
    return g_mainWindow && !IsIconic(g_mainWindow) && IsWindowVisible(g_mainWindow);
  }
  HRESULT TestCooperativeLevel() override { return g_d3dApp->TestCooperativeLevel(); }
  bool ResetScreenMode() override { return SUCCEEDED(g_d3dApp->Reset(g_d3dApp->Parameters())); }
  void BeginScene() override { g_d3dApp->BeginScene(); }
  bool ScriptStackEmpty() override { return IsScriptStackEmpty(); }
  void ClearToBlack() override { g_d3dApp->Clear(1, 0xFF000000u, 1.0f, 0); }
  HRESULT EndScene() override { return g_d3dApp->EndScene(); }
  HRESULT Present() override { return g_d3dApp->Present(); }
  void ResetDevice() override { g_d3dApp->Reset(g_d3dApp->Parameters()); }
  HRESULT SetDialogBoxMode(bool enabled) override {
    return g_d3dApp ? g_d3dApp->SetDialogBoxMode(enabled) : S_OK;
  }
};

}  // namespace

FrameHost& EngineFrameHost() {
  static Host host;
  return host;
}
