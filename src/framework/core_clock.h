// The battle-framework process's per-frame clock rules: which context flags a frame gets
// from the state of the window, the menus and the process stack, and the frame's time
// step with fast-forward.
#pragma once

#include <cstdint>

namespace velmora {

struct context_inputs_t {
  bool process_active = false;     // the process's active flag
  bool pause_inactive = true;      // the "PauseInactive" setting
  bool main_window_active = false; // the active window is the game's main window
  bool system_menu_open = false;   // a system menu or message box is open
  bool on_top = false;             // the process stack is not empty and this process is its top
};

// Bits 2 (the clock runs), 3 (input belongs to the process) and 4 (equal to 3).
std::uint8_t context_flag_bits(const context_inputs_t& in);

// The step of a frame: 0 for the first positive step (which clears `first_frame`);
// min(scale × 5, 10) × dt with fast-forward; scale × dt otherwise.
double frame_step(double dt, double time_scale, bool fast_forward, bool& first_frame);

}  // namespace velmora
