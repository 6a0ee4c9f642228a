// The base of every command screen (unit, verb, target, lists, questions, notice): the
// command phase it serves, the default camera placement facing the first enemy column,
// and the dear interrupt button that a screen shows when it is entered and sends out when
// it leaves.
#pragma once

#include <memory>

#include "battle/command/interrupt_button.h"
#include "battle/input/input_screen.h"

namespace velmora::battle {

class pc_command_phase_t;

class pc_command_sub_phase_t : public input_sub_phase_t {
 public:
  pc_command_sub_phase_t(const screen_context_t& context, const char* name);
  void advance(const advancer::advance_context_t&) override {}
  // The input screen's leave, then the interrupt button heads out.
  void leave() override;
  // The interrupt button's clickable part, empty without a button.
  std::shared_ptr<clickable_t> get_clickable() override;
  // A button widget when the screen has none; the button refreshed, or made, registered
  // with the battle and handed to its owner list.
  void show_interrupt();
  // Target x at the first enemy column's near edge, the grid's offset, the default
  // camera's angles and distance (widened by the grid's zoom).
  camera_setting_t default_camera_view();
  // A non-zero code while the screen's grid cursor holds a live unit.
  virtual unsigned cursor_unit_code() { return 0; }

  pc_command_phase_t* command_phase;
};

// The interrupt button's code at a point while a command screen is the deepest screen and
// the button is shown, else 0.
int interrupt_hit(pc_command_phase_t& phase, D3DXVECTOR2 point);
// The pointer onto the button in that case.
void warp_mouse_to_interrupt(pc_command_phase_t& phase);

}  // namespace velmora::battle
