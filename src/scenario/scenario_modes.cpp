/*
 * Switches skip and auto reading, answers whether the reader is skipping or advancing by wheel,
 * and sets the waits at the end of a page. The two mode flags exclude each other when toggled:
 * each toggle clears the other flag, then refreshes the buttons and the mode display. A page's end
 * goes through StartPageWait, which clears the old waits, and then SetPageTiming, which may set a
 * timed wait and may withdraw the page wait again.
 */
#include "scenario/scenario_modes.h"

#include <algorithm>

#include "core/frame_tick.h"
#include "core/process.h"
#include "core/settings.h"
#include "core/input/di_application.h"
#include "platform/key_state.h"
#include "scenario/enter_cursor.h"
#include "scenario/message_window.h"
#include "scenario/window_buttons.h"
#include "scenario/reader_keys.h"
#include "scenario/read_records.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/voice_player.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"
#include "scenario/text_queue.h"
#include "script/script_wait_bound.h"

std::int32_t SkipModeFlag = 0;
std::int32_t AutoModeFlag = 0;
std::uint8_t SystemMenuAllowed = 1;

namespace {

constexpr int kFunctionSkip = 6;

// The scenario may take the player's mode commands only while its script runs alone.
bool ScenarioOnTop() { return IsTopProcess("Script") && !FindProcess("SystemMenu"); }

bool InputLocked() { return GetSystemFlag(kSystemFlagPlayerInputOff); }
bool SkippingForbidden() { return GetSystemFlag(kSystemFlagSkippingBlocked); }

// Skipping counts by skipNow, not by SkipModeFlag, so a skip mode held back by a lock is not shown
// as on.
void ShowModeAfterToggle() {
  ScenarioState& s = Scenario();
  RefreshButtons();
  if (AutoModeFlag || s.skipNow)
    ShowModeOn();
  else
    ShowModeOff();
}

}  // namespace

// A mode that is on can always be switched off; only the start has conditions. SkipModeFlag may
// become 1 while skipNow stays 0, when input is locked or skipping is blocked.
void ToggleSkipMode() {
  ScenarioState& s = Scenario();
  const bool mayStart = (g_Settings.MsgSkipUnseen || !IsCurrentPageUnread()) && AllSelectMenusHidden();
  SkipModeFlag = mayStart && !SkipModeFlag ? 1 : 0;
  AutoModeFlag = 0;
  s.skipNow = SkipModeFlag && !InputLocked() && !SkippingForbidden() ? 1 : 0;
  ShowModeAfterToggle();
}

void ToggleAutoMode() {
  AutoModeFlag = AllSelectMenusHidden() && !AutoModeFlag ? 1 : 0;
  SkipModeFlag = 0;
  if (AutoModeFlag && IsBacklogOpen()) CloseBacklog();
  ShowModeAfterToggle();
}

bool CanToggleAutoMode() { return ScenarioOnTop() && !InputLocked(); }
bool CanToggleSkipMode() { return ScenarioOnTop() && !SkippingForbidden() && !InputLocked(); }
bool CanOpenBacklog() { return ScenarioOnTop() && !GetSystemFlag(kSystemFlagBacklogBlocked); }

bool IsSkipHeld() {
  bool control = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  // The latch is handled before the early returns, so letting go of Control ends it even in an
  // inactive window. Until then a Control still held from before counts as not pressed.
  if (GetSystemFlag(kSystemFlagControlLatch)) {
    if (!control) SetSystemFlagValue(kSystemFlagControlLatch, false);
    control = false;
  }
  const bool active = FrameState().window_active;
  if (!active && g_Settings.PauseInactive) return false;
  if (InputLocked() || SkippingForbidden()) return false;
  if (SkipModeFlag) return true;
  // Control needs the active window, while skip mode above also runs in an inactive one if
  // PauseInactive is off.
  if (control && !GetSystemFlag(kSystemFlagControlSkipBlocked) && active) return true;
  return FunctionKeyTriggered(kFunctionSkip) || FunctionPadHeld(kFunctionSkip);
}

bool IsWheelAdvance() {
  const ScenarioState& s = Scenario();
  return FrameState().window_active && s.wheelAccumulator < -WheelThreshold() && s.wheelBlockTime <= 0.0;
}

void ApplyModeLocks() {
  if (InputLocked() || SkippingForbidden()) SkipModeFlag = 0;
  if (InputLocked()) AutoModeFlag = 0;
}

void StartPageWait() {
  ScenarioState& s = Scenario();
  s.waitTime = 0;
  s.waitDeadline = 0.0;
  if (s.strictWaitState != 0) s.strictWaitState = -1;
  s.pageWait = 1;
  ShowModeAfterToggle();
  SetEnterCursorVisible(true);
}

// Without a display time and outside auto mode waitTime is not touched, so it keeps the 0 from
// StartPageWait.
void SetPageTiming(double seconds) {
  ScenarioState& s = Scenario();
  TextQueue& q = TextQueueState();
  // Typing time still to come, never negative: nextDue 1.5 with a character delay of 0.25 leaves
  // 1.25 seconds, so r is 1250.
  const double typing = std::max(0.0, q.nextDue - CurrentCharacterDelay());
  const std::int64_t r = static_cast<std::int64_t>(1000.0 * typing);
  if (seconds > 0.0) {
    q.displayTime = seconds;
    // The page's own time, then the typing still to come; together no longer than the count holds.
    const std::uint64_t total = std::uint64_t{ScriptWaitMilliseconds("_page", seconds)} +
                                static_cast<std::uint64_t>(std::max<std::int64_t>(r, 0));
    s.waitTime = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, kLongestWaitMilliseconds));
  } else if (AutoModeFlag) {
    if (IsVoicePlaying()) {
      s.waitTime = static_cast<std::uint32_t>(std::max(0, g_Settings.MsgAutoInterval));
    } else {
      // Without a voice the interval follows the typing: r 1250 and an interval of 1000 give 2250
      // ms, unless pageLengthWait is longer.
      const std::int64_t w = g_Settings.MsgAutoNoVoiceToSkip ? 0 : r + g_Settings.MsgAutoInterval;
      s.waitTime = static_cast<std::uint32_t>(std::max<std::int64_t>({w, TextQueueState().pageLengthWait, 0}));
    }
  }
  ShowMessageWindow();
  // A page waits for the reader only when the reader can answer and has something to read:
  // with input off, or with no line shown, the script goes on (a timed wait still holds it).
  const bool waitsForReader = !InputLocked() && CurrentWindowHasLines();
  SetEnterCursorVisible(waitsForReader);
  if (!waitsForReader) s.pageWait = 0;
}
