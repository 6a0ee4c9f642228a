// An item as the action of a command: its effect row with the item's own name and
// description (a skill row as an action is `action_from_row`, auto_escape.h).
#pragma once

#include "battle/input/pc_command_phase.h"
#include "gamedata/bt_rows.h"

namespace velmora::battle {

// The item's effect row as the action: the item, its name and description, no costs.
action_record_t item_action(const skill_row_t& effect, const item_row_t& item);

}  // namespace velmora::battle
