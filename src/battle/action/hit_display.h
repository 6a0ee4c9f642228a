// What the hit displays of an action's timeline read from its outcome without showing
// anything themselves: the line the battle log gives the action, the hit effect raised for a
// strong or close-up hit, and the share of an amount one hit of several pops.
#pragma once

#include <cstdint>
#include <string>

#include "battle/action/action.h"

namespace velmora::battle {

// The action's log line (battle texts 53 to 59 with the coloured names, the skill's display
// name and the target cell counted from the first enemy column), composed when the timeline
// is built; empty when the action's actor has gone or the text is missing.
std::string action_log_line(const action_t& action, std::int32_t first_enemy_column);

// The hit effect code raised for flag 0x100 or 0x2000000 or close-up mode: 100, 110, 120, 130
// become 101 ... 131 (102 ... 132 with 0x2000000), 101 ... 131 become 102 ... 132; other codes
// stay.
std::int32_t upgrade_effect_code(std::int32_t code, std::uint32_t flags, bool close_up);

// One hit's share of an amount shown over the hits left (this one included): amount / left,
// and the amount still to show after it (never below 0).
struct hit_share_t {
  std::int32_t share;
  std::int32_t rest;
};
hit_share_t hit_share(std::int32_t amount, std::int32_t left);

}  // namespace velmora::battle
