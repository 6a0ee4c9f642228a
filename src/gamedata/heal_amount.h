// The amount a recovery skill restores. Outside battle the battle-only modifiers, bonus
// and multiplier are 0.
#pragma once

#include <cstdint>

#include "gamedata/bt_rows.h"

namespace velmora {

struct heal_inputs_t {
  double magic = 0, magic_addend = 0, magic_rate = 0;  // the caster's magic, its addend and rate
  double modifier = 0, bonus = 0, multiplier = 0;       // battle only
  double base_value = 0;                                // effect 360
  double hp_cost = 0, mp_cost = 0;
  double max_hp = 0, max_mp = 0;                        // the target's maxima
};

struct heal_amount_t {
  std::int32_t amount = 1;  // at least 1
  std::int32_t gauge = -1;  // 0 HP, 1 MP, -1 neither
};

namespace battle {
heal_amount_t compute_heal_amount(const skill_row_t& row, const heal_inputs_t& in);
}  // namespace battle

}  // namespace velmora
