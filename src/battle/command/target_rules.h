// The rules the command screens share for where an action may go: which units an action
// affects in an area, which cells are valid targets, and which the target screen accepts.
// Flags are the second flag word of the action's skill row: bit 1 fallen party units, bit
// 2 the party side, bit 3 the user only, bit 4 party units other than the user.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/grid/grid_types.h"
#include "gamedata/bt_rows.h"

namespace velmora::battle {

class unit_t;
class unit_manager_t;
using unit_ref_list_t = std::vector<std::shared_ptr<unit_t>>;

enum : std::uint32_t {
  kTargetFallen = 1u << 1,
  kTargetPartySide = 1u << 2,
  kTargetSelf = 1u << 3,
  kTargetOthers = 1u << 4,
};

// What the tests need of the action and the battle.
struct target_rule_t {
  std::uint32_t flags = 0;
  std::int32_t reach = 0;
  std::int32_t first_enemy_column = 1;
  const unit_t* subject = nullptr;

  bool party_side() const { return (flags & kTargetPartySide) != 0; }
  bool self_only() const { return (flags & kTargetSelf) != 0; }
  static target_rule_t of(const skill_row_t& row, std::int32_t first_enemy_column, const unit_t* subject) {
    return {row.flags_b, row.reach, first_enemy_column, subject};
  }
};

// The registered units whose cell box meets the cells and whom the action affects.
unit_ref_list_t collect_affected_units(unit_manager_t& units, const cell_list_t& cells, std::uint32_t flags,
                                       const unit_t* subject);
// The side and the units standing at the cell fit the action.
bool is_valid_target(const target_rule_t& rule, grid_t cell, const unit_ref_list_t& units);
// A valid target whose area would hit no living party member (enemy-side actions).
bool accepts(const target_rule_t& rule, grid_t cell, const unit_ref_list_t& units);
// `is_valid_target` with the units the rule looks at on that cell: for a party-side action
// every registered unit whose box holds the cell, for an enemy-side action none.
bool is_valid_target_at(const target_rule_t& rule, grid_t cell, unit_manager_t& units);

// The move an action makes its user take: the summed x and y words of every row of effect
// kind 100 along the row and its chain, at the larger of the row's level and the user's.
grid_t action_move_offset(const skill_row_t& row, std::int32_t user_level);

}  // namespace velmora::battle
