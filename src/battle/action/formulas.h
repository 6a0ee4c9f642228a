// The inputs of the damage and recovery formulas that come from the units: condition pairs
// (the largest add and rate over every instance of an id, NaN values skipped), the pair sets
// the damage formula reads of its actor and target, and the variation's own random state.
// The formulas themselves are `action_t::compute_damage` and `compute_heal_amount`.
#pragma once

#include <cstdint>
#include <utility>

#include "core/random.h"

namespace velmora::battle {

class unit_t;

// (add, rate) of one condition id on a unit; (0, 0) without it.
using condition_pair_t = std::pair<float, float>;
condition_pair_t condition_pair(const unit_t& unit, int id);
// a − b, value by value.
inline condition_pair_t pair_difference(condition_pair_t a, condition_pair_t b) {
  return {a.first - b.first, a.second - b.second};
}

// The actor's pairs of ids 1, 2, 17, 18, 21, 22, in that order.
struct actor_pairs_t {
  condition_pair_t of[6]{};
  static actor_pairs_t of_unit(const unit_t& actor);
};
// The target's pairs of ids 3, 4, 5, 6, 19, 20, 23, 24, in that order.
struct target_pairs_t {
  condition_pair_t of[8]{};
  static target_pairs_t of_unit(const unit_t& target);
};

// The recovery formula's pair block of an ordinary row (the actor's ids 21 and 22) and of a
// drain row (the target's 23 minus 5 and 24 minus 6): add and rate of each.
void actor_heal_pairs(const unit_t& actor, float out[4]);
void drain_heal_pairs(const unit_t& target, float out[4]);

// The variation's dedicated xorshift128 state (seeded with the program's generator).
Xorshift128& variation_generator();
// The top 24 bits of the state's next word times 2^-24: a float in [0, 1).
float random_unit_float(Xorshift128& state);
// v = u × 0.1 − 0.05 with u from the variation state: in [-0.05, 0.05).
float draw_variation();

}  // namespace velmora::battle
