// The damage formula and the unit-side inputs of both formulas. Nothing here changes any
// state but the variation's own random state: the caller draws the variation and reads the
// dear bonus.
#include "battle/action/formulas.h"

#include "battle/action/action.h"
#include "battle/unit/unit.h"
#include "gamedata/bt_utility.h"
#include "gamedata/heal_amount.h"

namespace velmora::battle {

// The {0, 0} start value is what a unit without the id yields, so a missing condition adds nothing
// to the sums in compute_damage.
condition_pair_t condition_pair(const unit_t& unit, int id) { return unit.conditions.fold(id, {0.0f, 0.0f}); }

actor_pairs_t actor_pairs_t::of_unit(const unit_t& actor) {
  // The order matters: compute_damage picks pairs by position, with the physical id first and the
  // magical one right after it. Reordering this list would silently swap bonuses.
  static constexpr int kIds[6] = {1, 2, 17, 18, 21, 22};
  actor_pairs_t out;
  for (int i = 0; i < 6; ++i) out.of[i] = condition_pair(actor, kIds[i]);
  return out;
}

target_pairs_t target_pairs_t::of_unit(const unit_t& target) {
  // Same layout as the actor's list: neighbouring ids are the physical and magical versions of one
  // pair, picked by of[set], of[2 + set] and so on.
  static constexpr int kIds[8] = {3, 4, 5, 6, 19, 20, 23, 24};
  target_pairs_t out;
  for (int i = 0; i < 8; ++i) out.of[i] = condition_pair(target, kIds[i]);
  return out;
}

void actor_heal_pairs(const unit_t& actor, float out[4]) {
  const condition_pair_t a = condition_pair(actor, 21), b = condition_pair(actor, 22);
  out[0] = a.first, out[1] = a.second, out[2] = b.first, out[3] = b.second;
}

void drain_heal_pairs(const unit_t& target, float out[4]) {
  // The difference can be negative: (10, 0.2) for id 23 and (4, 0.5) for id 5 give (6, -0.3).
  const condition_pair_t a = pair_difference(condition_pair(target, 23), condition_pair(target, 5));
  const condition_pair_t b = pair_difference(condition_pair(target, 24), condition_pair(target, 6));
  out[0] = a.first, out[1] = a.second, out[2] = b.first, out[3] = b.second;
}

Xorshift128& variation_generator() {
  // Seeded once, on the first call; later draws continue the same sequence.
  static Xorshift128 state = Xorshift128::FromSeedWord(make_random_seeds()[0]);
  return state;
}

// A float holds 24 bits exactly, so the largest result is 16777215/16777216. Converting all 32
// bits could round up to 1.
float random_unit_float(Xorshift128& state) { return static_cast<float>(state.Next() >> 8) * (1.0f / 16777216.0f); }

float draw_variation() { return random_unit_float(variation_generator()) * 0.1f - 0.05f; }

std::int32_t action_t::compute_damage(const skill_row_t& row, const unit_t& actor, const unit_t& target,
                                      const actor_pairs_t& actor_pairs, const target_pairs_t& target_pairs,
                                      std::int32_t dear, float v) {
  const std::int32_t element = skill_element(row);
  // Element 0 skips the relation lookup, and the element terms p and r below are zero as well.
  const double c =
      element != 0 ? elemental_relation_rate(element, target.race.element, actor.group, target.group) : 0.0;
  float e = 0.0f;
  // Kind 200 ignores stats, conditions, dear bonus and variation: value 50 with c = 0.5 gives 75.
  // The halving and rounding at the end still apply.
  if (row.effect == 200) {
    e = static_cast<float>((c + 1.0) * row.value);
  } else {
    // Kind 203 sets physical attack against physical defence, 205 magical against magical;
    // any other kind reads zeros for every stat, offset and pair.
    const bool physical = row.effect == 203, magical = row.effect == 205;
    const int set = physical ? 0 : magical ? 1 : -1;
    float attack = 0, attack_add = 0, attack_rate = 0, defence = 0, defence_add = 0, defence_rate = 0;
    condition_pair_t boost{}, weaken{}, guard_up{}, guard_down{}, target_up{}, target_down{};
    if (set >= 0) {
      const float* actor_offsets = actor.equip_bonuses();
      const float* target_offsets = target.equip_bonuses();
      // Stats alternate attack and defence, so set 1 reads indexes 2 and 3. The equipment offsets
      // hold the adds the same way at 0 to 3 and the rates at 4 to 7.
      attack = actor.stats[2 * set];
      attack_add = actor_offsets[2 * set];
      attack_rate = actor_offsets[4 + 2 * set];
      defence = target.stats[2 * set + 1];
      defence_add = target_offsets[2 * set + 1];
      defence_rate = target_offsets[5 + 2 * set];
      // Actor pairs: 1, 2, 17, 18, 21, 22; target pairs: 3, 4, 5, 6, 19, 20, 23, 24.
      boost = actor_pairs.of[4 + set];                                            // 21 | 22
      weaken = pair_difference(actor_pairs.of[2 + set], actor_pairs.of[set]);     // 17|18 − 1|2
      guard_up = target_pairs.of[6 + set];                                        // 23 | 24
      guard_down = target_pairs.of[2 + set];                                      // 5 | 6
      target_up = target_pairs.of[4 + set];                                       // 19 | 20
      target_down = target_pairs.of[set];                                         // 3 | 4
    }
    const condition_pair_t shield = pair_difference(target_up, target_down);
    // The row's value is added after the rates, so they don't scale it: 1.3 × (100 + 20) + 30 =
    // 186.
    const float a = static_cast<float>(static_cast<double>((1.0f + attack_rate + boost.second) * (attack + attack_add)) +
                                       row.value);
    const float d = (1.0f + defence_rate + (guard_up.second - guard_down.second)) * ((defence + defence_add) * 0.5f);
    const float p = element != 0 ? actor.element_offense(element) : 0.0f;
    const float r = element != 0 ? target.element_defense(element) : 0.0f;
    // The bonuses are summed, not compounded: weaken 0.1, factor 0.5, elements 0.2 and dear 10
    // give 1.9.
    const double multiplier = 1.0 + weaken.second + row.factor + (p + c - r) + dear * 0.01;
    const float raw = static_cast<float>(multiplier * (a - d) + weaken.first);
    // The shield's rate applies before its flat part, and the variation scales what remains: raw
    // 250 with shield (20, 0.1) leaves 205 before variation.
    e = (raw * (1.0f - shield.second) - shield.first) * (1.0f + v);
  }
  // Written as a negated test so that NaN also returns 0. A positive amount ends as at least 1.
  if (!(e > 0.0f)) return 0;
  if (target.flags & 1u) e *= 0.5f;
  const std::int32_t damage = round_battle_number(e);
  return damage < 1 ? 1 : damage;
}

}  // namespace velmora::battle
