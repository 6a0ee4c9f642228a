// The second command screen: the menu of what the chosen unit does (attack, skill, item,
// guard, auto battle, escape, and the hidden verb of the debug command). Verbs the unit
// cannot use are listed grey and cannot be chosen; guard is given at once, the others open
// their own screen below this one.
#pragma once

#include <memory>

#include "battle/command/command_labels.h"
#include "battle/command/command_screen.h"
#include "menu2/grid_menu.h"

namespace velmora::battle {

class unit_t;

// What decides the verbs of a unit this turn: its conditions, its skills, the party's items
// left after the turn's reservations, the dear gauge, the battle's escape rule and the
// hidden verb (only while the debug command turned it on where debug commands work).
verb_state_t verb_state_of(pc_command_phase_t& phase, const unit_t& unit);

class pc_choice_verb_t : public pc_command_sub_phase_t {
 public:
  explicit pc_choice_verb_t(const screen_context_t& context);
  camera_setting_t camera_view() override { return default_camera_view(); }
  void enter() override;
  void on_choose(menu2::CMenu2& menu, bool chosen, const menu2::GridT* cell);

 private:
  // Guard: the guard row at once on the unit's own cell.
  bool give_guard();
};

}  // namespace velmora::battle
