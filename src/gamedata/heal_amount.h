// The amount a recovery row restores, and the rounding of every battle number. The battle
// and the party's use of skills outside battle (where the battle-only inputs are 0) share
// this one formula, so a menu, a status drawer and the battle always agree.
#pragma once

#include <cstdint>

#include "gamedata/bt_rows.h"

namespace velmora::battle {

// A battle number: the float rounded to the nearest integer, a tie (x minus its floor is
// exactly 0.5 in single precision) to the even one. NaN gives 0; values beyond the 32-bit
// range are held at its ends.
std::int32_t round_battle_number(float x);

// Stats: attack, guard, magic, shield. Offsets: their four addends, then four rates.
// Pairs: two condition pairs (add, rate); the formulas read the second one.
struct heal_blocks_t {
  const float* stats = nullptr;    // four floats; null reads as zeros
  const float* offsets = nullptr;  // eight floats; null reads as zeros
  const float* pairs = nullptr;    // four floats; null reads as zeros
};

// The amount of a recovery row (kinds 300, 301, 307, 350, 357, 359, 360), at least 1, also
// for an amount of 0 or less and for any other kind. `gauge` receives 0 (HP) for 300, 301
// and 307, 1 (MP) for 350, 357, 359 and 360, -1 for any other kind. `base` is the value
// kind 301 restores a share of (null reads as 0), `previous` the amount of the chain's
// previous row (kind 360), `dear` the dear bonus in percent and `v` the variation.
std::int32_t compute_heal_amount(const skill_row_t& row, std::int32_t& gauge, const heal_blocks_t& blocks,
                                 float hp_cost, float mp_cost, const float* base, float previous,
                                 std::int32_t dear, float v);

}  // namespace velmora::battle
