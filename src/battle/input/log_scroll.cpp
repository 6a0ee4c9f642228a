// The log-scroll widget: keys and pad shoulder buttons with the input layer's repeat, and
// the wheel one step per 120 units of travel.
#include <cstdlib>

#include "battle/input/input_screen.h"
#include "battle/input/input_tests.h"
#include "battle/log_drawer.h"
#include "battle/phase/phase_host.h"
#include "core/settings.h"
#include "platform/input/key_codes.h"

namespace velmora::battle {

// Finds at most one scroll step per call, the keys going before the wheel.
void log_scroll_t::advance(const advancer::advance_context_t& context) {
  // While the clock is stopped nothing is read and the repeat timer stands still.
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  repeat_timer -= context.elapsed;
  int act = -1;
  if (g_Settings.BtlLogVisible && !key_held(DIK_APPS)) {
    const bool down = key_held(DIK_NEXT) || pad_button_held(7);
    const bool up = key_held(DIK_PRIOR) || pad_button_held(6);
    const bool home = key_held(DIK_HOME), end = key_held(DIK_END);
    int chosen = -1;
    // Opposite keys held together cancel out and let the next pair be tried.
    if (down && !up) {
      chosen = kInputPageDown;
    } else if (up && !down) {
      chosen = kInputPageUp;
    } else if (home && !end) {
      chosen = kInputFirst;
    } else if (end && !home) {
      chosen = kInputLast;
    }
    if (chosen != key || (chosen != -1 && repeat_timer <= 0.0)) {
      // A press from rest acts at once and then waits key_delay(); holding it, or going straight
      // over to another key, waits key_repeat(). A release only sets the key back to -1.
      repeat_timer = key == -1 ? host.key_delay() : host.key_repeat();
      key = chosen;
      act = chosen;
    }
  }
  if (g_Settings.BtlLogVisible && g_Settings.WheelEnable && mouse_present()) {
    const long delta = wheel_delta();
    if (delta != 0) {
      if ((delta > 0) != (wheel_accumulator > 0) || wheel_accumulator == 0) {
        wheel_accumulator = static_cast<std::int32_t>(delta);
      } else if (std::labs(delta) > std::labs(wheel_accumulator)) {
        wheel_accumulator = static_cast<std::int32_t>(delta);
      }
    }
    // A key step in this frame leaves the wheel's travel for a later one. A single turn of 240 is
    // paid out as two steps: 120 now, the other 120 in the next frame.
    if (act == -1) {
      if (wheel_accumulator <= -120) {
        wheel_accumulator += 120;
        act = kInputPageDown;
      } else if (wheel_accumulator >= 120) {
        wheel_accumulator -= 120;
        act = kInputPageUp;
      }
    }
  }
  log_drawer_t* log = battle.log();
  if (!log || act == -1) return;
  switch (act) {
    case kInputPageUp:
      if (log->scroll_forward()) host.play("se001");
      break;
    case kInputPageDown:
      if (log->scroll_back()) host.play("se001");
      break;
    // Home asks for the last page and End for the first, in line with Page Up scrolling forward.
    case kInputFirst:
      log->scroll_to_last_page();
      host.play("se001");
      break;
    case kInputLast:
      log->scroll_to_first();
      host.play("se001");
      break;
    default:
      break;
  }
}

}  // namespace velmora::battle
