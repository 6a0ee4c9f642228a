/*
 * Turns the state of the window, menus and process stack into context flag bits, and a frame's
 * elapsed time into its scaled step.
 */
#include "framework/core_clock.h"

#include <algorithm>

#include "framework/advancer.h"

namespace velmora {

std::uint8_t context_flag_bits(const context_inputs_t& in) {
  using ctx = advancer::advance_context_t;
  const bool clock = in.process_active && (!in.pause_inactive || in.main_window_active) && !in.system_menu_open;
  const bool owns_input = clock && in.main_window_active && in.on_top;
  std::uint8_t bits = 0;
  if (clock) bits |= ctx::kClockRuns;
  if (owns_input) bits |= ctx::kOwnsInput | ctx::kOverlayInput;
  return bits;
}

double frame_step(double dt, double time_scale, bool fast_forward, bool& first_frame) {
  if (first_frame && dt > 0.0) {
    first_frame = false;
    return 0.0;
  }
  // The cap applies before dt: a scale of 1 gives 5 * dt, a scale of 3 gives 10 * dt.
  if (fast_forward) return std::min(time_scale * 5.0, 10.0) * dt;
  return time_scale * dt;
}

}  // namespace velmora
