#include "app/engine_frame_host.h"

#include "core/cursor.h"
#include "core/fps_line.h"
#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/input/input_services.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/movie/ds_movie9.h"
#include "frontend/disguise.h"
#include "frontend/system_menu.h"
#include "frontend/title/title_process.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_plane.h"
#include "graphics/picture_loader.h"
#include "graphics/sprite/sprite.h"
#include "menu2/select_menu.h"
#include "menu2/widgets.h"
#include "core/timer.h"
#include "platform/clock.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/video/window.h"
#include "scenario/snapshots.h"
#include "script/script_system.h"

namespace {

class Host final : public FrameHost {
 public:
  double Now() override { return GetElapsedTime(); }
  void Sleep(unsigned ms) override { ::Sleep(ms); }

  bool MoviePlaying() override { return IsMoviePlaying(); }
  void AdvanceInput(double step, bool poll) override {
    AdvanceInputDevices(step, poll);
    // The pad's system-menu button opens the menu like F6 (a running game only: not while
    // paused, in a dialog or disguised).
    if (poll && step > 0.0 && !g_activeDisguise) PollSystemMenuPadButton();
  }
  void ConsumeInputPresses() override {
    if (g_diApp) g_diApp->ConsumePresses();
  }
  void StepServices(double step) override {
    // Pictures the scripts named for later in the frames before are decoded once no title
    // waits for the player: they would be held beside the title's own, and a new game starts
    // a few frames after the title goes. (First: a restart may come in this frame's menus.)
    if (!g_TitleProcess) StartDeferredPictures();
    StepAllSprites(step);
    D3D_UpdatePlanes(step);
    // The menu toolkit: widget input, the help balloon's timer and the per-frame objects.
    menu2::UpdateWidgets(step);
    CSelectMenu::UpdateInput(step);
  }
  bool MoviePadPressed(double step, bool poll) override {
    return g_Settings.PadEnable && WindowShown() && AdvanceInputForMovie(step, poll);
  }
  void PostEnterKey() override { PostMessageA(g_mainWindow, WM_KEYDOWN, VK_RETURN, 0); }

  bool HasDevice() override { return g_d3dApp && g_d3dApp->HasDevice(); }
  bool WindowShown() override {
    return g_mainWindow && !IsIconic(g_mainWindow) && IsWindowVisible(g_mainWindow);
  }
  HRESULT TestCooperativeLevel() override { return g_d3dApp->TestCooperativeLevel(); }
  bool ResetScreenMode() override { return ChangeScreenMode(g_framed ? 0 : 1); }
  void PostScreenModeFailure() override {
    if (g_mainWindow) PostMessageA(g_mainWindow, WM_APP_SCREEN_MODE_FAILURE, 0, g_framed ? 0 : 1);
  }
  bool DisguiseActive() override { return g_activeDisguise != nullptr; }
  bool DisguisePresentAllowed() override { return !g_activeDisguise || g_activeDisguise->PresentAllowed(); }
  void BeginScene() override {
    CTextBalloon::ClearDrawnFlags();
    g_d3dApp->BeginScene();
    draws_at_begin_ = platform::gpu::g_deviceDrawCalls;
  }
  // A frame that takes its own snapshot makes the last one's copy needless.
  void StartDrawing() override { DropSupersededSnapshot(); }
  bool SceneDrewAnything() override { return platform::gpu::g_deviceDrawCalls != draws_at_begin_; }
  bool ScriptStackEmpty() override { return IsScriptStackEmpty(); }
  void ClearToBlack() override { g_d3dApp->Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0); }
  void SetOverlayStates() override {
    IDirect3DDevice9* d = g_d3dApp->device;
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  void DrawOverlays() override {
    D3D_DrawOverlayPlanes();
    DrawAllScreenSprites();
    CSelectMenu::DrawAll();
    menu2::DrawWidgets();
    CTextBalloon::DrawAll();
    // The scenario's snapshot is taken from the finished frame, before it is presented.
    if (Snapshots().requested) ProcessSnapshotRequests();
  }
  void DrawFpsLine() override { ::DrawFpsLine(); }
  HRESULT EndScene() override { return g_d3dApp->EndScene(); }
  HRESULT Present() override { return g_d3dApp->Present(); }
  void KeepPaceWithoutPresent() override { g_d3dApp->KeepPaceWithoutPresent(); }
  void ResetDevice() override { g_d3dApp->Reset(&g_presentParams); }
  HRESULT SetDialogBoxMode(bool enabled) override {
    return g_d3dApp ? g_d3dApp->SetDialogBoxMode(enabled) : S_OK;
  }

  void DrawCursor(double step) override { DrawFrameCursor(step, FrameState().dialog_mode); }
  void RefreshCursor() override { SetCursorKind(kCursorKindRebuild); }
  void RedrawCursorAfterReset() override { SetCursorKind(kCursorKindRebuild); }

 private:
  std::uint64_t draws_at_begin_ = 0;  // the device's draws when the scene began
};

}  // namespace

FrameHost& EngineFrameHost() {
  static Host host;
  return host;
}
