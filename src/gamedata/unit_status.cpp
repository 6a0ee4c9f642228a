/*
 * Turns a race row, a level and a set of equipment ids into the figures a member fights with and
 * shows. compute_unit_status gathers them into one record from the smaller functions, which can
 * also be called alone. Each equipment row carries a bonus type and eight numbers, and the type
 * decides which function reads them and how: 1 for maximum HP and MP, 2 for combat values, 3 for
 * element defense, 5 for the keyed map. Nothing is kept between calls, so a change of level or
 * equipment shows at the next computation.
 */
#include "gamedata/unit_status.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "gamedata/bt_tables.h"

namespace velmora {

namespace {

// Stat indexes for race_stat_at_level; compute_combat_base uses 2 to 5.
constexpr int kHp = 0, kMp = 1;

float round_even(float v) { return std::nearbyint(v); }  // the default mode rounds halves to even

// Each piece of equipment in order: the weapon, then every non-zero lapis slot.
template <class F>
void for_each_equip(std::uint32_t weapon, std::span<const std::uint32_t> lapis, F f) {
  if (const equip_head_t* head = find_equip_head(weapon)) f(*head);
  for (std::uint32_t id : lapis)
    if (id != 0)
      if (const equip_head_t* head = find_equip_head(id)) f(*head);
}

// The value is held to the maximum before the test for 1, so a member with no MP at all
// (maximum 0.49) shows 0 even when its MP is given as full.
std::int32_t shown_gauge(float value, double max) {
  // Capping first also keeps the cast in range when the caller passes FLT_MAX to mean full.
  const double held = std::min<double>(value, max);
  if (held < 1.0) return 0;
  return std::max<std::int32_t>(static_cast<std::int32_t>(held), 1);
}

}  // namespace

// The result points into the table row itself. Null means an id of another kind or without a row,
// and callers must test for it.
const equip_head_t* find_equip_head(std::uint32_t id) {
  const auto key = static_cast<std::int32_t>(id);
  switch (id_kind(id)) {
    case kKindWeapon: {
      const weapon_row_t* row = find_weapon_row(key);
      return row ? &row->head : nullptr;
    }
    case kKindLapis: {
      const lapis_row_t* row = find_lapis_row(key);
      return row ? &row->head : nullptr;
    }
    default: return nullptr;
  }
}

// Rates apply to the base, not to the running sum, so pieces do not compound and their order has
// no effect on the rule. With a base HP of 200, two pieces of rate 0.1 give 240, not 242; a flat
// 15 on one of them makes 255, returned as 255.49.
max_hp_mp_t compute_max_hp_mp(std::int32_t level, std::uint32_t weapon, std::span<const std::uint32_t> lapis,
                              const race_row_t& race) {
  const float base_hp = race_stat_at_level(race, kHp, level);
  const float base_mp = race_stat_at_level(race, kMp, level);
  float hp = base_hp, mp = base_mp;
  for_each_equip(weapon, lapis, [&](const equip_head_t& head) {
    if (head.bonus_type != 1) return;
    hp += head.bonus[2] * base_hp + head.bonus[0];
    mp += head.bonus[3] * base_mp + head.bonus[1];
  });
  // Penalties cannot push the maximum below 1 HP or 0 MP. Rounding comes before the 0.49, so
  // truncating the result gives back the rounded number.
  return {std::max(round_even(hp), 1.0f) + 0.49f, std::max(round_even(mp), 0.0f) + 0.49f};
}

// The order attack, guard, magic, shield must match the pointer array in compute_unit_status.
std::array<float, 4> compute_combat_base(const race_row_t& race, std::int32_t level) {
  return {race_stat_at_level(race, 2, level), race_stat_at_level(race, 3, level), race_stat_at_level(race, 4, level),
          race_stat_at_level(race, 5, level)};
}

std::array<float, 8> compute_combat_bonus(std::span<const std::uint32_t> lapis, std::uint32_t weapon) {
  std::array<float, 8> sums{};
  for_each_equip(weapon, lapis, [&](const equip_head_t& head) {
    if (head.bonus_type != 2) return;
    for (int i = 0; i < 8; ++i) sums[i] += head.bonus[i];
  });
  return sums;
}

// An ordinary party race has 0.1 in its own element. Race 10 instead spreads its counter over
// elements 1 to 5: a counter of 2 or more gives 2 * 0.1 * 0.5 = 0.1 in each. Other races start
// from zero, and lapis play no part.
std::array<float, 6> compute_element_offense(const race_row_t& race, std::uint32_t weapon, std::int32_t almighty) {
  std::array<float, 6> values{};
  if (race.is_party()) {
    if (race.id == 10) {
      const float c = static_cast<float>(std::clamp(almighty, 0, 2));
      for (int e = 1; e < 6; ++e) values[e] = c * 0.1f * 0.5f;
    } else if (race.element > 0 && race.element < 6) {
      values[race.element] = 0.1f;
    }
  }
  if (weapon != 0 && id_kind(weapon) == kKindWeapon)
    if (const weapon_row_t* row = find_weapon_row(static_cast<std::int32_t>(weapon)))
      for (int e = 0; e < 6; ++e) values[e] += row->element_offense[e];
  return values;
}

// A weapon can add twice, once through its own defense columns and once through a type 3 bonus;
// lapis add through the bonus alone.
std::array<float, 6> compute_element_defense(std::uint32_t weapon, std::span<const std::uint32_t> lapis) {
  std::array<float, 6> values{};
  auto add_type3 = [&](const equip_head_t* head) {
    if (head && head->bonus_type == 3)
      for (int e = 0; e < 6; ++e) values[e] += head->bonus[e];
  };
  if (weapon != 0) {
    if (id_kind(weapon) == kKindWeapon)
      if (const weapon_row_t* row = find_weapon_row(static_cast<std::int32_t>(weapon)))
        for (int e = 0; e < 6; ++e) values[e] += row->element_defense[e];
    add_type3(find_equip_head(weapon));
  }
  for (std::uint32_t id : lapis)
    if (id != 0) add_type3(find_equip_head(id));
  return values;
}

// The eight numbers are read as four pairs of key and value, and equal keys from different pieces
// add up.
std::map<std::int32_t, float> compute_bonus_map(std::uint32_t weapon, std::span<const std::uint32_t> lapis) {
  std::map<std::int32_t, float> map;
  for_each_equip(weapon, lapis, [&](const equip_head_t& head) {
    if (head.bonus_type != 5) return;
    for (int pair = 0; pair < 4; ++pair) {
      // The 0.1 lets a key stored as 6.9999 still truncate to 7.
      const float k = head.bonus[pair * 2] + 0.1f;
      const float value = head.bonus[pair * 2 + 1];
      // A key outside the integer range counts as none.
      const auto key = std::isfinite(k) && std::fabs(k) < 2.0e9f ? static_cast<std::int32_t>(k) : 0;
      if (key == 0 || value == 0.0f) continue;
      map[key] += value;
    }
  });
  // Added once per key after summing, however many pieces contributed.
  for (auto& [key, value] : map) value += FLT_EPSILON;
  return map;
}

unit_status_t compute_unit_status(const race_row_t& race, std::int32_t level, std::int32_t exp, std::uint32_t weapon,
                                  std::span<const std::uint32_t> lapis, float hp, float mp,
                                  const party_values_t& party) {
  // Zeroing the record leaves unused lapis slots, and the spare field, at 0.
  unit_status_t s{};
  s.race_id = static_cast<std::uint32_t>(race.id);
  s.race_flags = race.flags2;
  s.level = level;
  s.exp = exp;
  s.money = party.money;
  s.element = race.element;
  const auto offense = compute_element_offense(race, weapon, party.almighty);
  const auto defense = compute_element_defense(weapon, lapis);
  for (int e = 0; e < 6; ++e) {
    s.element_offense[e] = offense[e];
    s.element_defense[e] = defense[e];
  }
  const auto base = compute_combat_base(race, level);
  const auto bonus = compute_combat_bonus(lapis, weapon);
  double* combat[4] = {&s.attack, &s.guard, &s.magic, &s.shield};
  // Base 40 with an addend of 5 and a rate of 0.25 gives 10 + 5 + 40 = 55. Unlike HP and MP, the
  // result is not rounded.
  for (int i = 0; i < 4; ++i)
    *combat[i] = static_cast<double>(base[i]) * bonus[4 + i] + bonus[i] + static_cast<double>(base[i]);
  const max_hp_mp_t max = compute_max_hp_mp(level, weapon, lapis, race);
  s.max_hp = std::trunc(max.hp);
  s.max_mp = std::trunc(max.mp);
  s.hp = shown_gauge(hp, max.hp);
  s.mp = shown_gauge(mp, max.mp);
  s.weapon = weapon;
  // The record has room for eight slots. Any further lapis are not listed, though the sums above
  // have counted them.
  for (std::size_t i = 0; i < 8 && i < lapis.size(); ++i) s.lapis[i] = lapis[i];
  return s;
}

unit_status_t compute_race_status(const race_row_t& race, const party_values_t& party) {
  const exp_row_t* first = find_exp_row(1);
  const std::int32_t exp = first && first->total >= 1 ? first->total : 0;
  // The default lapis are viewed in place, so the race row's array must hold eight entries.
  const std::uint32_t* defaults = reinterpret_cast<const std::uint32_t*>(race.equip.lapis);
  // FLT_MAX stands for full: shown_gauge cuts it to the maximum, so 100.49 shows as 100.
  return compute_unit_status(race, 1, exp, static_cast<std::uint32_t>(race.equip.weapon),
                             std::span<const std::uint32_t>(defaults, 8), FLT_MAX, FLT_MAX, party);
}

}  // namespace velmora
