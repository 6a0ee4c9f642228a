/*
 * Turns a recovery row into the amount it restores, with one rounding rule for the result.
 * compute_heal_amount picks the formula by the row's effect in one switch and the gauge in a
 * second, works in double, then narrows to float for round_battle_number. Neither function keeps
 * any state, so equal inputs give equal amounts.
 */
#include "gamedata/heal_amount.h"

#include <cmath>

namespace velmora::battle {

std::int32_t round_battle_number(float x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483520.0f) return INT32_MAX;  // the largest float below 2^31
  if (x <= -2147483648.0f) return INT32_MIN;
  const float low = std::floor(x);
  const float fraction = x - low;
  double rounded;
  if (fraction == 0.5f) {
    // The even neighbour wins a tie: 2.5 has low 2 and gives 2, 3.5 has low 3 and gives 4, -2.5
    // has low -3 and gives -2.
    rounded = std::fmod(static_cast<double>(low), 2.0) == 0.0 ? low : static_cast<double>(low) + 1.0;
  } else {
    rounded = fraction < 0.5f ? low : static_cast<double>(low) + 1.0;
  }
  if (rounded >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(rounded);
}

std::int32_t compute_heal_amount(const skill_row_t& row, std::int32_t& gauge, const heal_blocks_t& blocks,
                                 float hp_cost, float mp_cost, const float* base, float previous,
                                 std::int32_t dear, float v) {
  static constexpr float kZeros[8] = {};
  const float* stats = blocks.stats ? blocks.stats : kZeros;
  const float* offsets = blocks.offsets ? blocks.offsets : kZeros;
  const float* pairs = blocks.pairs ? blocks.pairs : kZeros;
  const double base_value = base ? *base : 0.0f;
  (void)hp_cost;
  double x = 0.0;
  switch (row.effect) {
    case 300: case 350: x = row.value; break;
    case 301: x = (row.factor + 1.0) * base_value + row.value; break;
    case 307: case 357:
      // With stat 100, offset 20, offset rate 0.5, row value 10, row factor 0.5, dear 10 and the
      // rest 0 this is (120 * 1.5 + 10) * 1.6 = 304.
      x = ((static_cast<double>(stats[2]) + offsets[2]) * (1.0 + offsets[6]) + pairs[2] + row.value) *
          (1.0 + pairs[3] + row.factor + dear * 0.01) * (1.0 + static_cast<double>(v));
      break;
    case 359: x = (row.factor + 1.0) * mp_cost + row.value; break;
    case 360: x = (row.factor + 1.0) * previous + row.value; break;
    default: break;
  }
  switch (row.effect) {
    case 300: case 301: case 307: gauge = 0; break;
    case 350: case 357: case 359: case 360: gauge = 1; break;
    default: gauge = -1; break;
  }
  const std::int32_t amount = round_battle_number(static_cast<float>(x));
  return amount < 1 ? 1 : amount;
}

}  // namespace velmora::battle
