// The first command screen: the player picks the party unit that acts next, on the grid
// with the mouse or with the direction keys. Hovering a unit that already has a command
// shows where that command goes. The screen stays for the whole command phase; each time
// a screen below it closes it enters again and offers the next unit, and when no unit is
// left it closes the chain so the phase carries the commands out.
#pragma once

#include <map>
#include <memory>

#include "battle/command/command_screen.h"
#include "battle/grid/grid_cursor.h"

namespace velmora::battle {

class pc_choice_subject_t : public pc_command_sub_phase_t {
 public:
  explicit pc_choice_subject_t(const screen_context_t& context);
  // The default placement, 5 further toward the enemy and further back.
  camera_setting_t camera_view() override;
  void enter() override;
  void leave() override;
  // 1 + the registration index of the live unit the grid cursor holds, else 0.
  unsigned cursor_unit_code() override;

  // The button widget's callbacks.
  void on_press(int button, int code);
  void on_hover_cell(grid_t cell);
  // The grid cursor's test: one unit stands on the cell, a party unit that can act and has
  // no command, and, while a press lasts, the unit the press began on.
  bool accepts_cell(grid_t cell, const unit_list_t& units);

  bool first_entry = true;
  std::shared_ptr<void> camera_hold;
  std::shared_ptr<void> log_token;
  std::shared_ptr<void> preview_area, preview_move, preview_side;
  std::map<std::shared_ptr<unit_t>, std::shared_ptr<void>> previews;

 private:
  std::shared_ptr<unit_t> unit_of_code(int code) const;
};

// The subject screen of a command phase, hanging from the phase itself.
std::shared_ptr<pc_choice_subject_t> make_choice_subject(pc_command_phase_t& phase);

}  // namespace velmora::battle
