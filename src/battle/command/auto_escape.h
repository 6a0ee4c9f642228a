// What the yes answers of the auto battle and escape questions do to the turn's commands.
// Both take the party units that can act and have no command yet, in registration order.
#pragma once

#include <memory>
#include <vector>

#include "battle/input/pc_command_phase.h"

namespace velmora::battle {

class pc_command_phase_t;

// A skill row as a command's action: the row, no item, its HP and MP costs, its display
// name and description.
action_record_t action_from_row(const skill_row_t& row);
class unit_t;

// Party units that can act and have no command.
std::vector<std::shared_ptr<unit_t>> free_party_units(pc_command_phase_t& phase);

// Every free unit, in a shuffled order, gets an automatic command (verb -1, its default
// action), stepping out and back into the line. The request is made when there is none
// (the battle keeps it; while it lives later turns command everyone at once). False, with
// nothing changed, when no unit is free.
bool give_automatic_commands(pc_command_phase_t& phase, std::shared_ptr<void>& request);

// The commands given on the screens this turn are taken back; one free unit, drawn at
// random, gets the escape (btSkill row 0x6200002, verb 7, its own cell) and every other
// free unit the follow-up row 0x6200003 when that row exists. False, with nothing changed,
// without the escape row (or with skill id 0) or without a free unit.
bool give_escape_commands(pc_command_phase_t& phase);

}  // namespace velmora::battle
