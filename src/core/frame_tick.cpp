#include "core/frame_tick.h"

#include <limits>
#include <string>
#include <string_view>

#include "core/frame_times.h"
#include "core/log.h"
#include "core/process.h"
#include "core/result_names.h"
#include "core/timer.h"
#include "platform/gpu/drawing_scenes.h"
#include "platform/result_codes.h"
#include "platform/video/cursor.h"

namespace {
FrameHost* g_host = nullptr;
}

FrameTickState& FrameState() {
  static FrameTickState state;
  return state;
}

void SetFrameHost(FrameHost* host) { g_host = host; }
FrameHost* GetFrameHost() { return g_host; }

void EnterDialogMode() {
  auto& s = FrameState();
  if (++s.dialog_depth != 1) return;
  s.dialog_mode = true;
  s.paused = true;
  if (!g_host) return;
  HRESULT hr = g_host->SetDialogBoxMode(true);
  if (FAILED(hr)) LogPrint("EnableDialogBox(%s): %s", "true", ResultName(hr));
  g_host->RefreshCursor();
}

void LeaveDialogMode() {
  auto& s = FrameState();
  if (--s.dialog_depth != 0) return;
  s.paused = g_host && g_host->DisguiseActive();
  s.dialog_mode = false;
  // The player moved the pointer over the dialog, unseen by the game's windows.
  platform::RefreshPointerFromDesktop();
  if (!g_host) return;
  HRESULT hr = g_host->SetDialogBoxMode(false);
  if (FAILED(hr)) LogPrint("EnableDialogBox(%s): %s", "false", ResultName(hr));
  g_host->RefreshCursor();
}

DialogModeScope::DialogModeScope() { EnterDialogMode(); }
DialogModeScope::~DialogModeScope() { LeaveDialogMode(); }

namespace {

// Updates the top process (or the system menu and, when it allows, the process under
// it) and repeats with a zero step while the top process changes its name. A press that
// ended one process (or started another) is not seen again by the next one in the frame.
void UpdateProcesses(FrameHost& host, double step, std::string& previous) {
  double u = step;
  for (;;) {
    if (CProcess* menu = FindProcess("SystemMenu")) {
      if (menu->Update(u)) {
        CProcess* below = ProcessFromTop(1);
        if (below && below != menu && below->active) below->Update(u);
      }
    } else if (CProcess* top = FindProcess(nullptr); top && top->active) {
      top->Update(u);
    }
    std::string now = TopProcessName();
    if (now == previous) break;
    previous = now;
    u = 0.0;
    host.ConsumeInputPresses();
  }
}

// The device keeps the programs the scene on top draws with while it stays: it is told the
// scene of each frame before it is drawn, and whether it has just come (pushed, or uncovered).
void NoteDrawingScene() {
  static const CProcess* last_top = nullptr;
  static std::string last_name;
  const CProcess* top = ProcessFromTop(0);
  const bool arrived = top && (top != last_top || top->Name() != last_name);
  platform::gpu::SetDrawingScene(top ? std::string_view(top->Name()) : std::string_view(), arrived);
  last_top = top;
  last_name = top ? top->Name() : std::string();
}

void CountFrame(FrameHost& host, double now) {
  auto& s = FrameState();
  if (s.fps_span_start == 0.0) s.fps_span_start = now;
  if (s.fps_line_on) host.DrawFpsLine();
  if (now - s.fps_span_start > 1.0) {
    s.fps_span = now - s.fps_span_start;
    s.fps_span_start = now;
    s.last_frame_count = s.frame_count;
    s.frame_count = 1;
  } else {
    ++s.frame_count;
  }
}

}  // namespace

HRESULT FrameTick(bool poll) {
  auto& s = FrameState();
  ++s.ticks;  // counted even when it cannot run, so a limited run still ends
  FrameTimeScope timed(s.ticks);
  if (!g_host) return E_FAIL;
  FrameHost& host = *g_host;
  std::string previous = TopProcessName();

  if (!s.paused && host.DisguiseActive()) s.paused = true;

  AdvanceFrameClock();
  double now = host.Now();
  if (s.last_time == 0.0 || !s.window_active || s.paused) s.last_time = now;
  double step = now - s.last_time;
  if (step < kMinFrameStep) host.Sleep(1);
  s.last_time = now;
  if (step > 0.0) {
    if (step >= kMaxFrameStep)
      step = kMaxFrameStep;
    else if (step <= kMinFrameStep)
      step = kMinFrameStep;
  }

  if (host.MoviePlaying()) {
    if (host.MoviePadPressed(step, poll)) host.PostEnterKey();
    { DialogModeScope flash; }
    host.Sleep(0);
    return S_OK;
  }

  if (!host.HasDevice() || !host.WindowShown()) return S_OK;

  if (poll && step <= 0.0) step = std::numeric_limits<double>::min();
  if (s.dialog_mode || s.paused || !poll) step = 0.0;
  if (s.step_request) {
    step = kSingleStep;
    s.paused = true;
  }

  HRESULT hr = host.TestCooperativeLevel();
  if (FAILED(hr) || s.reset_requested) {
    if (hr == D3DERR_DEVICELOST) return hr;
    if (!host.ResetScreenMode()) s.reset_requested = true;
    host.RedrawCursorAfterReset();
    if (s.reset_requested) host.PostScreenModeFailure();
    s.reset_requested = false;
  }

  host.AdvanceInput(step, poll);
  host.StepServices(step);
  host.BeginScene();
  UpdateProcesses(host, step, previous);
  NoteDrawingScene();

  if (s.skip_drawing) {
    s.skip_drawing = false;
    hr = host.EndScene();
    if (FAILED(hr)) LogPrint("D3D_EndScene %s", ResultName(hr));
    return hr;
  }

  host.StartDrawing();
  if (!host.ScriptStackEmpty()) {
    CProcess* top = FindProcess(nullptr);
    if (top && top->visible) top->Draw();
  } else {
    host.ClearToBlack();
  }
  host.SetOverlayStates();
  host.DrawOverlays();
  s.step_request = false;
  CountFrame(host, now);
  host.DrawCursor(step);

  // Whatever was drawn, a disguised game shows only black.
  if (host.DisguiseActive()) host.ClearToBlack();
  // Nothing is presented before the run's first picture: the frames in which the scripts
  // set up their first page would show the window black. (A disguise's black is meant.)
  bool present = host.DisguisePresentAllowed() &&
                 (s.picture_presented || host.DisguiseActive() || host.SceneDrewAnything());
  hr = host.EndScene();
  if (FAILED(hr)) LogPrint("D3D_EndScene %s", ResultName(hr));
  if (present) {
    s.picture_presented = true;
    hr = host.Present();
    if (hr == D3DERR_DRIVERINTERNALERROR)
      host.ResetDevice();
    else if (FAILED(hr))
      LogPrint("D3D_Present %s", ResultName(hr));
  } else {
    // A frame not presented still lasts a frame. Were it to end at once, the next tick would
    // come microseconds later and take the shortest step for a 1 ms sleep, and the tick after
    // that the sleep again: the game's time would run nearly twice as fast as the clock (a
    // wait before the first picture cut short).
    host.KeepPaceWithoutPresent();
  }
  return hr;
}

void RunFrameTicks(bool poll) {
  FrameTick(poll);
  auto& s = FrameState();
  if (s.second_tick) {
    s.second_tick = false;
    FrameTick(poll);
  }
}
