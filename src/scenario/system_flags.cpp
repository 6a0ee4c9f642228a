/*
 * Gives numbered access to switches that live in several places. Each entry point checks the range
 * first, then a switch sends the number to the settings, mode flag, scenario or frame state that
 * owns the value, or to the local array. The plain setter just writes; the script setter adds side
 * effects around the write and refuses some flags.
 */
#include "scenario/system_flags.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/timer.h"
#include "scenario/message_window.h"
#include "scenario/window_buttons.h"
#include "scenario/scenario_modes.h"
#include "scenario/backlog.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/script_stop.h"

namespace {

// The slots of flags that are views of other state are never written and stay 0.
std::array<std::int32_t, kSystemFlagCount> g_flags{};
// The timer value at which the item effects' real-time clock started (flag 21).
double g_effectClockStart = 0.0;

// Does no range check of its own, so callers test the number first.
bool Stored(int number) { return g_flags[static_cast<std::size_t>(number)] == 1; }
void Store(int number, bool on) { g_flags[static_cast<std::size_t>(number)] = on ? 1 : 0; }

}  // namespace

bool GetSystemFlag(int number) {
  if (number < 0 || number >= kSystemFlagCount) return false;
  switch (number) {
    // A script stopped on an error cannot allow them again: they are the player's way on.
    case kSystemFlagLoadAllowed:
    case kSystemFlagTitleAllowed: return Stored(number) || ScenarioScriptStopped();
    case kSystemFlagAutoMode: return AutoModeFlag == 1;
    case kSystemFlagQuitting: return g_quitting;
    case kSystemFlagEffectsOn: return g_Settings.AdvEffectEnable == 1;
    case kSystemFlagMoviesSkipped: return g_Settings.MovieSkip == 1;
    case kSystemFlagSkipping: return Scenario().skipNow == 1;
    case kSystemFlagLowCancelSkipping: return g_Settings.MsgSkipLowCancel == 1;
    case kSystemFlagFastUpdate: return FrameState().skip_drawing;
    case kSystemFlagUpperWindow: return Scenario().currentWindow == 1;
    case kSystemFlagWaitClicked: return Scenario().strictWaitState == -1;
    case kSystemFlagSkipMode: return SkipModeFlag == 1;
    default: return Stored(number);
  }
}

// True means the number was in range, not that something changed: the three cases with a bare
// break ignore the write.
bool SetSystemFlagValue(int number, bool on) {
  if (number < 0 || number >= kSystemFlagCount) return false;
  switch (number) {
    case kSystemFlagAutoMode: AutoModeFlag = on ? 1 : 0; break;
    case kSystemFlagQuitting: break;
    case kSystemFlagEffectsOn: g_Settings.AdvEffectEnable = on ? 1 : 0; break;
    case kSystemFlagMoviesSkipped: g_Settings.MovieSkip = on ? 1 : 0; break;
    case kSystemFlagSkipping: Scenario().skipNow = on ? 1 : 0; break;
    case kSystemFlagLowCancelSkipping: break;
    // Both frame fields are written together, though reading the flag looks at skip_drawing alone.
    case kSystemFlagFastUpdate: FrameState().skip_drawing = FrameState().second_tick = on; break;
    case kSystemFlagUpperWindow: Scenario().currentWindow = on ? 1 : 0; break;
    case kSystemFlagWaitClicked: break;
    case kSystemFlagSkipMode: SkipModeFlag = on ? 1 : 0; break;
    default: Store(number, on); break;
  }
  return true;
}

bool ScriptSetSystemFlag(int number, bool on) {
  if (number < 0 || number >= kSystemFlagCount) return false;
  // Read before any write, because the cases below change the value that they report.
  const bool old = GetSystemFlag(number);
  switch (number) {
    case kSystemFlagQuitting:
    case kSystemFlagLowCancelSkipping:
    case kSystemFlagWaitClicked:
      return false;  // read only
    case kSystemFlagSkipping:
    case kSystemFlagSkipMode:
      // Skipping is switched through the player's own toggle, which checks its rules.
      if ((number == kSystemFlagSkipping ? Scenario().skipNow == 1 : SkipModeFlag == 1) != on) ToggleSkipMode();
      // The script gets false here whether or not the toggle took effect.
      return false;
    case kSystemFlagSkippingBlocked:
      Store(number, on);
      // Blocking also ends skip mode; lifting the block does not bring it back.
      if (on) SkipModeFlag = 0;
      return old;
    case kSystemFlagBacklogBlocked:
      // Blocking closes an open backlog, which would otherwise stay up while blocked.
      if (on && IsBacklogOpen()) CloseBacklog();
      Store(number, on);
      return old;
    case kSystemFlagPlayerInputOff:
      Store(number, on);
      // Setting the flag clears both modes, and clearing the flag does not restore them.
      if (on) AutoModeFlag = SkipModeFlag = 0;
      return old;
    case kSystemFlagFastUpdate: {
      const bool skipDrawing = FrameState().skip_drawing;
      SetSystemFlagValue(number, on);
      return skipDrawing;
    }
    case kSystemFlagMessageWindowsOff:
      // Windows are reset on a change in either direction, while repeating the present value
      // leaves their text alone. DrawMessageLine raises the lineIndex of -1 to 0 when it next
      // draws.
      if (old != on) {
        for (int i = 0; i < kMessageWindowCount; ++i) {
          GetMessageWindow(i).lineIndex = -1;
          GetMessageWindow(i).state = 0;
        }
        ReleaseMessagePlanes();
      }
      Store(number, on);
      return old;
    case kSystemFlagRealTimeEffects:
      // Switching on while already on restarts the clock; switching off keeps the old start time.
      if (on) g_effectClockStart = GetElapsedTime();
      Store(number, on);
      return old;
    default:
      SetSystemFlagValue(number, on);
      return old;
  }
}
