// One action of a side's turn as the enemy think hands it on: the acting unit, a copy of the
// skill row, the seed of its random outcome, the target cell with the row's area and the
// automatic and confusion flags. Until the battle actions exist, resolving only aims the
// automatic actions and presenting does the least that lets a battle go on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/grid/grid_types.h"
#include "gamedata/bt_rows.h"

namespace velmora::battle {

class phase_host_t;
class unit_t;

struct action_t {
  phase_host_t* system = nullptr;
  std::shared_ptr<unit_t> subject;
  skill_row_t row{};
  std::uint32_t seed = 0;
  areal_grid_t target{};
  bool confused = false;
  bool automatic = false;  // aimed when the turn is resolved (auto battle, confusion)
};
using action_list_t = std::vector<action_t>;

void resolve_actions(phase_host_t& system, action_list_t& actions, int side, bool interrupt);
void apply_actions(action_list_t& actions, phase_host_t& system, int side, bool interrupt, int first_enemy_column);

}  // namespace velmora::battle
