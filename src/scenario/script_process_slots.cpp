// The scenario player's side of the "Script" process: one scenario frame (timers, wheel,
// input, typed text, waits, resuming the script, items, the end-of-frame checks), its
// drawing, and its window-message hook.
#include <algorithm>
#include <climits>

#include "core/cursor.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/movie/ds_movie9.h"
#include "core/process.h"
#include "core/settings.h"
#include "core/view.h"
#include "core/window_procedure.h"
#include "framework/effect/scenario_effects.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_font.h"
#include "platform/input/key_codes.h"
#include "platform/messages.h"
#include "scenario/enter_cursor.h"
#include "scenario/variable_viewer.h"
#include "scenario/game_state.h"
#include "scenario/message_window.h"
#include "scenario/window_buttons.h"
#include "scenario/read_records.h"
#include "scenario/reader_flow.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_items.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/click_selection.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/speech_balloon.h"
#include "scenario/scenario_state.h"
#include "scenario/snapshots.h"
#include "scenario/system_flags.h"
#include "script/script_process.h"
#include "script/script_files.h"
#include "script/script_system.h"

namespace {

constexpr int kFunctionSkipToggle = 7;

bool ScriptProcessSlotsInputLocked() { return GetSystemFlag(kSystemFlagPlayerInputOff); }

// Input stays blocked through the frame in which the time runs out. With 0.03 s left and steps of
// 0.016 s, two frames are blocked (0.014, then -0.002 remain) and the third is free.
void StepTimers(double step) {
  ScenarioState& s = Scenario();
  if (s.inputBlockTime > 0.0) {
    s.inputBlockTime -= step;
    s.inputConsumed = true;
  }
  if (s.wheelBlockTime > 0.0) s.wheelBlockTime -= step;
}

void StepWheel() {
  ScenarioState& s = Scenario();
  if (!g_Settings.WheelEnable || WheelThreshold() < 1) return;
  // While input is held back the accumulator is overwritten, not added to, so wheel movement made
  // meanwhile does not pile up and act once the hold ends.
  if (ScriptProcessSlotsInputLocked() || s.inputConsumed || IsToplevelMenuOpen())
    s.wheelAccumulator = WheelResidual();
  else
    s.wheelAccumulator += WheelMovement();
}

// The topmost active process that is not the scenario or the system menu keeps running.
void UpdateProcessBelow(double step) {
  for (std::size_t i = 0; i < ProcessCount(); ++i) {
    CProcess* p = ProcessFromTop(i);
    // An inactive process ends the search, so nothing beneath it is updated either.
    if (!p->active) break;
    if (p->Name() == "Script" || p->Name() == "SystemMenu") continue;
    p->Update(step);
    break;
  }
}

void StepSkipInput(double step) {
  ScenarioState& s = Scenario();
  if (!s.inputConsumed && !IsToplevelMenuOpen() && FunctionPadTriggered(kFunctionSkipToggle)) {
    ToggleSkipMode();
    s.inputConsumed = true;
  }
  const int now = IsSkipHeld() ? 1 : 0;
  // A change in either direction uses up the frame's input, so that the key which starts or ends
  // skipping does not also act on the page, the backlog or the buttons.
  if (now != s.skipNow) s.inputConsumed = true;
  s.skipNow = now;
  if (s.skipNow) {
    // Skipping wins over auto mode and ends a running window fade at once. The frame's input is
    // used up only if auto mode was really on.
    if (AutoModeFlag) s.inputConsumed = true;
    AutoModeFlag = 0;
    s.windowFadeTime = 0.0;
  } else {
    s.windowFadeTime = std::max(0.0, s.windowFadeTime - step);
  }
}

void ReadMouse() {
  ScenarioState& s = Scenario();
  if (!FrameState().window_active) {
    s.cursor = {INT_MIN, INT_MIN};
    s.cursorInClient = false;
    return;
  }
  s.cursor = GetCursorPlatform().PointerPosition();
  // The left and top edges belong to the client area and the right and bottom ones do not: at a
  // width of 1280, x runs from 0 to 1279.
  s.cursorInClient = s.cursor.x >= 0 && s.cursor.y >= 0 &&
                     s.cursor.x < static_cast<LONG>(g_presentParams.BackBufferWidth) &&
                     s.cursor.y < static_cast<LONG>(g_presentParams.BackBufferHeight);
}

// The arrow and numpad direction keys count for as long as they are held, the other keys only in
// the frame that triggers them. One true term is enough to keep waitForRelease set.
bool ReleaseLatchInputHeld() {
  return KeyHeld(DIK_UP) || KeyHeld(DIK_DOWN) || KeyHeld(DIK_LEFT) || KeyHeld(DIK_RIGHT) || KeyHeld(DIK_NUMPAD4) ||
         KeyHeld(DIK_NUMPAD6) || KeyHeld(DIK_NUMPAD8) || KeyHeld(DIK_NUMPAD2) || KeyTriggered(DIK_RETURN) ||
         KeyTriggered(DIK_NUMPADENTER) || FunctionKeyTriggered(4) || FunctionKeyTriggered(5) ||
         KeyTriggered(DIK_ESCAPE) || KeyTriggered(DIK_BACK) || PadAxisBeyond(false, 90) ||
         PadAxisBeyond(false, -90) || PadAxisBeyond(true, 90) || PadAxisBeyond(true, -90) ||
         PadButtonTriggered(0) || PadButtonTriggered(1) || PadButtonTriggered(2) || PadButtonTriggered(3);
}

void StepButtonsAndBacklog(double step) {
  ScenarioState& s = Scenario();
  // EndOfUpdateChecks sets this latch when another process takes over, so that a key still held
  // from there does not work the backlog or the buttons on return. The buttons' visibility is
  // still updated while it is set.
  if (s.waitForRelease && !ReleaseLatchInputHeld()) s.waitForRelease = false;
  UpdateButtonVisibility(step);
  if (s.waitForRelease) return;
  // The backlog is told whether the input is already used, and comes before the buttons so that it
  // has the first claim on it.
  bool handled = s.inputConsumed;
  HandleBacklogInput(s.cursor, step, &handled);
  if (handled) s.inputConsumed = true;
  if (HandleButtonInput(step)) s.inputConsumed = true;
}

void Resume() {
  FlushReadText();
  RefreshVariableViewer();
  if (GetScriptStack()) RunScript();
}

// WaitsAllowResume comes last on purpose: it takes the frame's step, and is not called at all
// while a curtain, selection, menu or open backlog holds the script.
bool MayResume(double step) {
  const ScenarioState& s = Scenario();
  if (s.curtainTime > 0.0 || s.selectionBusy > 0 || SelectMenuHoldsScript() || IsToplevelMenuOpen() ||
      IsBacklogOpen())
    return false;
  return WaitsAllowResume(step);
}

void EndOfUpdateChecks() {
  ScenarioState& s = Scenario();
  // With another process on top, or none at all, the scenario's display is stopped; the system
  // menu is exempt because it opens over a scenario that goes on.
  if (ProcessCount() == 0 || (!IsTopProcess("Script") && !IsTopProcess("SystemMenu"))) {
    StopScenarioDisplay(true);
    s.waitForRelease = true;
  }
  if (s.restartRequested) {
    // The reset must come before the start script: it also clears restartRequested, which would
    // otherwise restart the game every frame, and run afterwards it would wipe what the new script
    // had set up.
    ResetScenario();
    ExecScript(ScriptResourcePath("start").c_str(), "restart");
  }
}

// States for the flat pictures and text drawn over the scenario. Point filtering keeps texels
// unblurred and clamping stops edges from wrapping round; modulating with the diffuse colour lets
// a vertex tint and fade the texture. Depth is tested but not written, so blended layers do not
// cut holes in each other. The blend factors are not set here.
void SetDrawStates() {
  IDirect3DDevice9* d = g_d3dApp->device;
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, TRUE);
  d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// Posts one arrow key per whole wheel notch that the summed wheel messages make.
void OnWheelMessage(HWND window, WPARAM wParam) {
  ScenarioState& s = Scenario();
  // The high word is unsigned, so without the cast to SHORT a turn towards the user (-120) would
  // be read as 65416.
  s.wheelMessageSum += static_cast<SHORT>(HIWORD(wParam));
  // A notch is 120 units, and finer wheels send parts of one. Three messages of 50 make 150, which
  // posts one VK_UP and leaves 30; a sum of -130 posts VK_DOWN and leaves -10, since % keeps the
  // sign.
  if (s.wheelMessageSum < -119) {
    PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    s.wheelMessageSum %= 120;
  } else if (s.wheelMessageSum > 119) {
    PostMessageA(window, WM_KEYDOWN, VK_UP, 0);
    s.wheelMessageSum %= 120;
  }
}

void CloseMovieFromInput() {
  CloseMovie();
  { DialogModeScope scope; }
  SetCursorKind(kCursorKindRebuild);
  PollInput();
}

}  // namespace

// Runs one scenario frame. The stages share inputConsumed, cleared first and then set by whichever
// stage uses the input, so their order decides who gets it. With the window inactive, the timers,
// effects, items and balloon go on, but the reader's input is not handled and the script is not
// resumed.
bool CScriptProcess::Update(double step) {
  ScenarioState& s = Scenario();
  s.inputConsumed = false;
  StepTimers(step);
  StepWheel();
  RunScenarioEffectPass(step);
  if (FrameState().window_active) {
    if (g_framed && !s.variableViewer && CheckTypedText("checkvar")) OpenVariableViewer();
    StepVariableViewer();
    // Bit 1 of cursorFlags marks that no sprite could be made; without that test the creation
    // would be tried again every frame.
    if (!s.enterCursor && !(s.cursorFlags & 1)) {
      SetupMessageFrame();
      EnsureEnterCursor();
    }
    UpdateProcessBelow(step);
    ForgetReleasedStartKeys();
    if (!SelectionTargets().empty()) EmulateKeysFromPad(step);
    // Must come before the script resumes, because script calls such as _IsEffectSkip read the
    // skipNow set here.
    StepSkipInput(step);
    ReadMouse();
    StepButtonsAndBacklog(step);
    HandleReaderInput(step, static_cast<CScriptProcess*>(FindProcess("Script")));
    if (MayResume(step)) Resume();
  }
  RunClickSelectionEndHooks();
  AdvanceScenarioItems(step);
  StepSpeechBalloon(step);
  CheckSceneStable();
  // Runs last because a restart resets the shared record that all the steps above work on.
  EndOfUpdateChecks();
  return true;
}

int CScriptProcess::Draw() {
  if (!g_d3dApp || !g_d3dApp->HasDevice()) return 1;
  D3D_SetRenderTarget(nullptr);
  // The scenario's pictures start by clearing the whole back buffer to the background
  // colour: only the depth is cleared here.
  g_d3dApp->Clear(D3DCLEAR_ZBUFFER, ScenarioBackgroundColour(), 1.0f, 0);
  DrawScenarioItems();  // the scenario's effects come with the items
  RefreshButtons();
  if (AutoModeFlag || Scenario().skipNow)
    ShowModeOn();
  else
    ShowModeOff();
  SetDrawStates();
  DrawMessageWindows();
  DrawBacklog();
  DrawSpeechBalloon();
  IDirect3DDevice9* d = g_d3dApp->device;
  // SetDrawStates leaves the blend factors alone, so ordinary alpha blending is set here for the
  // enter cursor, whatever the drawing above has left.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  PlaceEnterCursor();
  return 1;
}

LRESULT CScriptProcess::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (FrameState().paused) return 1;
  switch (message) {
    case WM_KEYDOWN:
      // Tested before the input lock, so a script that has switched the player's input off does
      // not keep a movie from being closed.
      if (IsMoviePlaying() && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_SPACE))
        CloseMovieFromInput();
      if (ScriptProcessSlotsInputLocked()) return 0;
      return ClickSelectionKey(static_cast<int>(wParam)) ? 0 : 1;
    case WM_MOUSEMOVE:
      g_cursorKind = IsMoviePlaying() ? 0 : ScenarioCursorKind();
      // The coordinates are signed: a pointer left of the client area gives -1, which LOWORD alone
      // would turn into 65535. For an inactive window INT_MIN lies outside every target, so
      // nothing is hovered.
      HoverAtPointer(FrameState().window_active
                         ? POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}
                         : POINT{INT_MIN, INT_MIN});
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (IsMoviePlaying()) CloseMovieFromInput();
      if (!ScriptProcessSlotsInputLocked()) ClickSelectionButton(message == WM_LBUTTONDOWN);
      return 1;
    case WM_MOUSEWHEEL:
      OnWheelMessage(window, wParam);
      return 0;
    default:
      return 1;
  }
}
