#include "gamedata/heal_amount.h"

#include <algorithm>
#include <cmath>

namespace velmora::battle {

heal_amount_t compute_heal_amount(const skill_row_t& row, const heal_inputs_t& in) {
  heal_amount_t out;
  double amount = 0.0;
  switch (row.effect) {
    case 300: case 350: amount = row.value; break;
    case 301: amount = (row.factor + 1.0) * in.max_hp + row.value; break;
    case 360: amount = (row.factor + 1.0) * in.base_value + row.value; break;
    case 359: amount = (row.factor + 1.0) * in.mp_cost + row.value; break;
    case 307: case 357:
      amount = ((in.magic + in.magic_addend) * (in.magic_rate + 1.0) + in.modifier + row.value) *
               (in.modifier + 1.0 + row.factor + in.bonus * 0.01) * (in.multiplier + 1.0);
      break;
    default: break;
  }
  switch (row.effect) {
    case 300: case 301: case 307: out.gauge = 0; break;
    case 350: case 357: case 359: case 360: out.gauge = 1; break;
    default: out.gauge = -1; break;
  }
  const double rounded = std::nearbyint(amount);
  // Far outside the gauge range the amount is clamped before it becomes an integer.
  out.amount = std::isfinite(rounded) ? static_cast<std::int32_t>(std::clamp(rounded, 1.0, 2147483647.0)) : 1;
  return out;
}

}  // namespace velmora::battle
