// The working parts of a side's resolution that live beyond one call: the random sources it
// draws on and the units the previous action hit. Tests reseed the sources to replay a turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/random.h"

namespace velmora::battle {

class unit_t;

// Picks of units and cells for re-aimed automatic actions (a pick among n is the next word
// modulo n).
Xorshift128& aim_generator();
// The units the previous action hit, kept across turns and battles.
std::vector<std::weak_ptr<unit_t>>& last_hit_units();

// The condition columns of a unit: 0 enemies with their extra flag set, 1 other enemies,
// 2 party units.
int condition_column(const unit_t& unit);

}  // namespace velmora::battle
