/*
 * Turns a frame's input into changes of the page state, and decides whether the script may run on.
 * HandleReaderInput lets cancelling, advancing, typing and hiding the windows act in a fixed
 * order, with inputConsumed keeping one press from acting twice. WaitsAllowResume then works
 * through the timed wait, the deadline and the wait for the reader, and returns true only when
 * none holds. The two halves meet in the shared scenario state: ending a page by hand clears the
 * same fields that the waits count down.
 */
#include "scenario/reader_flow.h"

#include <algorithm>
#include <cmath>

#include "core/audio/sound_cache.h"
#include "core/input/di_application.h"
#include "core/movie/ds_movie9.h"
#include "core/settings.h"
#include "core/timer.h"
#include "graphics/d3d_camera.h"
#include "platform/input/key_codes.h"
#include "scenario/enter_cursor.h"
#include "scenario/message_window.h"
#include "scenario/window_buttons.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_modes.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/speech_balloon.h"
#include "scenario/voice_player.h"
#include "scenario/scenario_state.h"
#include "scenario/script_stop.h"
#include "scenario/system_flags.h"
#include "scenario/text_queue.h"
#include "script/script_process.h"

namespace {

constexpr int kFunctionOne = 1;
constexpr int kFunctionConfirm = 4;
constexpr int kFunctionCancel = 5;

bool InputLocked() { return GetSystemFlag(kSystemFlagPlayerInputOff); }

void PlayInterfaceSound(const char* name) { velmora::sound::play(name, 1.0f, 0.0f); }

void ResetWheel() { Scenario().wheelAccumulator = WheelResidual(); }

bool ClickInClient(int button) { return MouseTriggered(button) && Scenario().cursorInClient; }

bool CancelInput() {
  return ClickInClient(1) || KeyTriggered(DIK_ESCAPE) || KeyTriggered(DIK_BACK) || KeyTriggered(DIK_SPACE) ||
         FunctionKeyTriggered(kFunctionCancel) || PadButtonTriggered(1) || PadButtonTriggered(2);
}

// The pad stick pushed down past 90 % after it was not.
bool PadDownPushed() {
  ScenarioState& s = Scenario();
  const bool down = PadAxisBeyond(true, 90);
  const bool pushed = down && !s.padDownLatch;
  s.padDownLatch = down;
  return pushed;
}

bool AdvanceInput(bool padDown) {
  const ScenarioState& s = Scenario();
  if (IsWheelAdvance() || padDown || TextQueueState().wheelPending || ClickInClient(0)) return true;
  // While the window is hidden these keys bring it back, so they count as advancing; once it is
  // shown they are left to HandleHideToggle.
  if (!CurrentWindowShown() &&
      (KeyTriggered(DIK_ESCAPE) || KeyTriggered(DIK_BACK) || FunctionKeyTriggered(kFunctionCancel)))
    return true;
  (void)s;
  return KeyTriggered(DIK_RETURN) || KeyTriggered(DIK_NUMPADENTER) || FunctionKeyTriggered(kFunctionConfirm) ||
         IsDownNewlyPressed() || FunctionKeyTriggered(kFunctionOne) || PadButtonTriggered(0) ||
         PadButtonTriggered(3);
}

// Only state 1 is cut short. A deadline of 0 means there is none, so WaitsAllowResume no longer
// stops on it.
void CutStrictWaitShort() {
  ScenarioState& s = Scenario();
  if (s.strictWaitState == 1) {
    s.waitDeadline = 0.0;
    s.strictWaitState = -1;
  }
}

void HandleAdvance(bool padDown) {
  ScenarioState& s = Scenario();
  if (InputLocked() || s.inputConsumed || IsToplevelMenuOpen() || IsBacklogOpen()) return;
  if (!AdvanceInput(padDown)) return;
  TextQueue& q = TextQueueState();
  // Noted before ResetWheel below changes the accumulator.
  const bool wheel = IsWheelAdvance();
  q.wheelPending = false;
  WarpCursorToButtons();
  if (s.pageWait) {
    if (!CurrentWindowShown()) {
      ShowMessageWindowsFading();
      SetEnterCursorVisible(true);
      // The same press must not hide the windows again in this frame.
      s.inputConsumed = true;
    } else if (!AllTextShown()) {
      MakeAllTextDue();
      if (wheel) {
        // Left pending so that the same wheel turn counts as input again at a later call and can
        // then end the page, now that its text is complete.
        q.wheelPending = true;
      } else if (q.displayTime > 0.0) {
        // Seconds become milliseconds, 2.5 giving 2500. The detour through 64 bits matters because
        // converting a double beyond the 32-bit range directly is undefined.
        s.waitTime = g_Settings.MsgAutoNoVoiceToSkip && AutoModeFlag
                         ? 0
                         : static_cast<std::uint32_t>(static_cast<std::int64_t>(q.displayTime * 1000.0));
        q.displayTime = 0.0;
      }
    } else {
      EndPageByReader();
    }
  }
  // Advancing ends skip and auto mode even when no page waits, unless the setting protects them
  // during a choice or a movie.
  if (!(g_Settings.MsgSkipLowCancel && (IsChoiceShowing() || IsMoviePlaying()))) {
    SkipModeFlag = 0;
    AutoModeFlag = 0;
  }
  ResetWheel();
  CutStrictWaitShort();
}

// Works only while a page waits and the script has set a cancel label. Consuming the input keeps
// the advance and hide handlers from acting on the same press.
void HandleCancel(CScriptProcess* process) {
  ScenarioState& s = Scenario();
  if (InputLocked() || !s.pageWait || !process || process->CancelLabel().empty()) return;
  if (!CancelInput()) return;
  process->cancelRequested = true;
  PlayInterfaceSound("se002");
  s.pageWait = 0;
  s.inputConsumed = true;
  ResetWheel();
  PollInput();
}

void StepTyping(double step) {
  TextQueue& q = TextQueueState();
  // The clock runs even if the layers cannot be set up, so pieces that came due meanwhile are
  // still due at the next successful step.
  q.clock += step;
  if (AllTextShown()) return;
  if (SetupMessageLayers()) {
    FireDueTextPieces();
    D3D_SetRenderTarget(nullptr);
  }
  // The mark shows a page that waits for the reader in its window: typing that ends under a
  // choice, or after a town menu hid the window, shows none.
  SetEnterCursorVisible(AllTextShown() && Scenario().pageWait && CurrentWindowShown());
}

void HandleHideToggle() {
  ScenarioState& s = Scenario();
  if (InputLocked() || s.inputConsumed || IsToplevelMenuOpen() || IsMoviePlaying()) return;
  if (!(CurrentWindowHasLines() || IsBacklogOpen())) return;
  const bool pressed = ClickInClient(1) || KeyTriggered(DIK_SPACE) || KeyTriggered(DIK_ESCAPE) ||
                       FunctionKeyTriggered(kFunctionCancel) || FunctionPadTriggered(kFunctionCancel);
  if (!pressed) return;
  // An open backlog takes the press for itself: it closes, and skip and auto mode stay as they
  // are.
  if (IsBacklogOpen()) {
    CloseBacklog();
    PlayInterfaceSound("se002");
    return;
  }
  if (s.pageWait && !IsBalloonOpen()) {
    if (!CurrentWindowShown()) {
      ShowMessageWindowsFading();
      SetEnterCursorVisible(true);
    } else {
      HideMessageWindows(false);
      SetEnterCursorVisible(false);
    }
    if (g_Settings.VoiceSkip) StopVoices();
  }
  // Reached even when no page waits or a balloon is open; the press then only ends the modes.
  SkipModeFlag = 0;
  AutoModeFlag = 0;
}

void ClearCurrentLineIndex() {
  ScenarioState& s = Scenario();
  // There are two windows, 0 and 1; with the flag on, the other one is meant, so 0 becomes 1.
  const int window = GetSystemFlag(kSystemFlagMessageWindowsOff) ? 1 - s.currentWindow : s.currentWindow;
  GetMessageWindow(window).lineIndex = -1;
}

}  // namespace

void EndPageByReader() {
  ScenarioState& s = Scenario();
  if (s.strictWaitState != 0) s.strictWaitState = -1;
  s.waitTime = 0;
  s.waitDeadline = 0.0;
  s.pageWait = 0;
  CurrentMessageWindow().lineIndex = -1;
  HideMessageWindows(true);
  ZeroSpeechBalloonTimers();
  if (g_Settings.VoiceSkip) StopVoices();
  // The pointer mode is kept while the left button is still down.
  if (!MouseHeld(0)) ClearPointerMode();
}

void HandleReaderInput(double step, CScriptProcess* process) {
  ScenarioState& s = Scenario();
  HandleCancel(process);
  // Polled even with the backlog open, to keep the latch current; otherwise a stick held down
  // while it closes would count as a new push.
  const bool padDown = PadDownPushed();
  if (!IsBacklogOpen()) HandleAdvance(padDown);
  // Typing follows the advance so that text a press has just made due can appear in the same
  // frame.
  StepTyping(step);
  HandleHideToggle();
  HandleStoppedScriptInput(s.inputConsumed);
  s.curtainTime = s.skipNow ? 0.0 : std::max(0.0, s.curtainTime - step);
  ApplyModeLocks();
}

namespace {

// The frame's step in the whole milliseconds of the timed wait. The part of a millisecond a
// step leaves over is carried to the next, so that frames of 1/60 s count 16 and 17 ms in
// turn and a wait ends on the frame that reaches its time; a step above 0 counts at least
// 1 ms (and then carries nothing). Steps that are differences of the clock's binary
// fractions fall a hair short of their sum (600 of 1/60 s make 9999.99999... ms): a
// millionth of a millisecond short counts as reached.
std::uint32_t TimedWaitStep(double step) {
  ScenarioState& s = Scenario();
  if (!(step > 0.0)) return 0;
  // The cap is the largest 32-bit value, so the conversion at the end stays defined.
  const double ms = std::min(s.waitStepCarry + step * 1000.0, 4294967295.0);
  const double whole = std::floor(ms + 1e-6);
  if (whole < 1.0) {
    s.waitStepCarry = 0.0;
    return 1;
  }
  // At 1/60 s the steps give 16, 17 and 17 ms, carrying about 0.667, 0.333 and 0. The carry may be
  // a hair below 0 when the tolerance rounded up, which keeps the sum true.
  s.waitStepCarry = ms - whole;
  return static_cast<std::uint32_t>(whole);
}

}  // namespace

bool WaitsAllowResume(double step) {
  ScenarioState& s = Scenario();
  // Taken before any return, so the carried fraction keeps pace with every call.
  const std::uint32_t stepMs = TimedWaitStep(step);
  // In auto mode the timed wait does not count down while a voice plays.
  if (AutoModeFlag && s.waitTime != 0) {
    if (IsVoicePlaying()) return false;
    ReleaseVoices();
  }
  if (s.skipNow) {
    s.waitTime = 0;
    if (s.waitDeadline != 0.0 && s.strictWaitState != 0) s.strictWaitState = -1;
    s.waitDeadline = 0.0;
  }
  // A wait of 40 ms at 1/60 s goes to 24, then 7, and ends on the third frame.
  if (s.waitTime > stepMs) {
    s.waitTime -= stepMs;
    return false;
  }
  // The end of a timed wait also ends the page wait, but leaves the windows shown. The deadline
  // below may still hold the script.
  if (s.waitTime != 0) {
    s.pageWait = 0;
    ClearCurrentLineIndex();
    s.waitTime = 0;
  }
  if (s.waitDeadline != 0.0) {
    if (s.waitDeadline > GetElapsedTime()) return false;
    s.waitDeadline = 0.0;
    s.strictWaitState = 0;
  }
  if (s.pageWait) {
    if (AutoModeFlag) {
      s.pageWait = 0;
      // Auto mode replaces the wait for the reader with a timed one, counted from the next call; a
      // negative interval counts as 0.
      s.waitTime = static_cast<std::uint32_t>(std::max(0, g_Settings.MsgAutoInterval));
      ShowModeOn();
      return false;
    }
    if (!s.skipNow) return false;
    // Skipping first closes the backlog and leaves the page for a later call.
    if (IsBacklogOpen()) {
      CloseBacklog();
      return false;
    }
    if (IsBalloonOpen()) return false;
    s.pageWait = 0;
    CurrentMessageWindow().lineIndex = -1;
    HideMessageWindows(true);
    if (g_Settings.VoiceSkip) StopVoices();
    ClearPointerMode();
  }
  return true;
}
