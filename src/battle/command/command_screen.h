// The base of every command screen (unit, verb, target, lists, questions, notice): the
// command phase it serves, the default camera placement facing the first enemy column,
// and the dear interrupt button that a screen shows when it is entered and sends out when
// it leaves.
#pragma once

#include <memory>

#include "battle/command/interrupt_button.h"
#include "battle/input/input_screen.h"
#include "core/value/basic_string.h"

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

  // The next screens of the chain: each is made with this screen as its opener and parent
  // and opened below it; the notice takes this screen's place (its opener and parent).
  // Each answers the screen made, or empty (with "se003") when none could be made.
  std::shared_ptr<input_sub_phase_t> open_verb();
  std::shared_ptr<input_sub_phase_t> open_skill();
  std::shared_ptr<input_sub_phase_t> open_supply();
  std::shared_ptr<input_sub_phase_t> open_omni();
  std::shared_ptr<input_sub_phase_t> open_auto();
  std::shared_ptr<input_sub_phase_t> open_escape();
  std::shared_ptr<input_sub_phase_t> open_target();
  std::shared_ptr<input_sub_phase_t> replace_with_notice(const basic_string_t<char>& text);

 protected:
  // The context a screen opened below this one is made with.
  screen_context_t child_context();
  // The context of a screen that takes this one's place.
  screen_context_t sibling_context();

 public:

  pc_command_phase_t* command_phase;
};

// The interrupt button's code at a point while a command screen is the deepest screen and
// the button is shown, else 0.
int interrupt_hit(pc_command_phase_t& phase, D3DXVECTOR2 point);
// The pointer onto the button in that case.
void warp_mouse_to_interrupt(pc_command_phase_t& phase);

}  // namespace velmora::battle
