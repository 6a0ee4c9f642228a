// One frame of the game: time step, input poll, per-frame services, process update
// until the top of the process stack is stable, drawing and present. Also owns the
// pause state, the single-frame step, the dialog mode and the FPS measurement.
#pragma once

#include "platform/win_types.h"

struct FrameTickState {
  bool paused = false;
  bool step_request = false;
  bool window_active = true;
  bool dialog_mode = false;
  int dialog_depth = 0;
  bool reset_requested = false;
  bool skip_drawing = false;
  bool second_tick = false;
  double last_time = 0.0;
  double fps_span_start = 0.0;
  double fps_span = 0.0;
  int frame_count = 0;
  int last_frame_count = 0;
  bool fps_line_on = false;
  long ticks = 0;  // FrameTick calls so far: the loop's own, second ticks and repaints
  bool picture_presented = false;  // a frame that drew something has been presented
};

FrameTickState& FrameState();

// What the frame tick needs of the rest of the engine. The engine installs its own
// host at start-up; tests install fakes.
class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual double Now() = 0;
  virtual void Sleep(unsigned milliseconds) = 0;

  virtual bool DisguiseActive() { return false; }
  virtual bool DisguisePresentAllowed() { return true; }

  virtual bool MoviePlaying() { return false; }
  // Movie branch input: advance and poll the pad; true when pad buttons 0-3 went down.
  virtual bool MoviePadPressed(double step, bool poll) { return false; }
  virtual void PostEnterKey() {}

  virtual bool HasDevice() = 0;
  virtual bool WindowShown() = 0;
  virtual HRESULT TestCooperativeLevel() { return S_OK; }
  // Screen-mode change to the current mode; false when it failed.
  virtual bool ResetScreenMode() { return true; }
  virtual void PostScreenModeFailure() {}
  virtual void RedrawCursorAfterReset() {}

  virtual void AdvanceInput(double step, bool poll) {}
  // The poll's presses were taken by the process that gave up the top: the one that comes
  // there in the same frame must not see them as new.
  virtual void ConsumeInputPresses() {}
  // Sprites, planes, text-list menus, widget toolkit.
  virtual void StepServices(double step) {}
  virtual void BeginScene() {}
  // After the update, before anything of the frame is drawn.
  virtual void StartDrawing() {}
  virtual bool ScriptStackEmpty() { return true; }
  virtual void ClearToBlack() {}
  virtual void SetOverlayStates() {}
  // Overlay planes, screen sprites, menus, widget toolkit, balloons, snapshot request.
  virtual void DrawOverlays() {}
  virtual void DrawFpsLine() {}
  virtual void DrawCursor(double step) {}
  virtual HRESULT EndScene() { return S_OK; }
  // Whether anything was drawn since BeginScene (a clear is no drawing).
  virtual bool SceneDrewAnything() { return true; }
  virtual HRESULT Present() { return S_OK; }
  // Ends a frame that is drawn but not presented when a presented one would have ended: the
  // display's pace, not Present, is what keeps the frames of a player's run apart.
  virtual void KeepPaceWithoutPresent() {}
  virtual void ResetDevice() {}

  virtual HRESULT SetDialogBoxMode(bool enabled) { return S_OK; }
  virtual void RefreshCursor() {}
};

void SetFrameHost(FrameHost* host);
FrameHost* GetFrameHost();

// Returns the result of the last device call (callers ignore it).
HRESULT FrameTick(bool poll);
// FrameTick, then once more when the second-tick flag was set.
void RunFrameTicks(bool poll);

// The nested scope around every dialog, message box or menu shown over the game.
class DialogModeScope {
 public:
  DialogModeScope();
  ~DialogModeScope();
  DialogModeScope(const DialogModeScope&) = delete;
  DialogModeScope& operator=(const DialogModeScope&) = delete;
};
void EnterDialogMode();
void LeaveDialogMode();

// The time step bounds of one tick.
constexpr double kMinFrameStep = 1.0 / 990.0;
constexpr double kMaxFrameStep = 1.0 / 15.0;
constexpr double kSingleStep = 1.0 / 30.0;
