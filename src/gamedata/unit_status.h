// A party member's derived figures, computed afresh from its race row, level and
// equipment whenever they are asked for: maximum HP and MP, element offense and defense,
// the combat values, the keyed bonus map and the status record handed to menus and scripts.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "gamedata/bt_rows.h"

namespace velmora {

struct unit_status_t {
  std::uint32_t race_id;
  std::uint32_t race_flags;  // the race row's second flags word
  std::int32_t level;
  std::int32_t exp;
  std::int32_t money;
  std::int32_t element;
  double element_offense[6];
  double element_defense[6];
  double max_hp, max_mp;
  double attack, guard, magic, shield;
  double spare;
  std::int32_t hp, mp;
  std::uint32_t weapon;
  std::uint32_t lapis[8];
};

using lapis_list_t = std::vector<std::uint32_t>;

// One of a status record's six element values; an index outside 0..5 answers 0.
constexpr double element_at(const double (&values)[6], std::int32_t element) {
  return element >= 0 && element < 6 ? values[element] : 0.0;
}

// The equipment row behind an id: btWeapon for kind 0x01, btLapis for 0x03, else none.
const equip_head_t* find_equip_head(std::uint32_t id);

struct max_hp_mp_t {
  float hp, mp;  // whole numbers plus 0.49
};
max_hp_mp_t compute_max_hp_mp(std::int32_t level, std::uint32_t weapon, std::span<const std::uint32_t> lapis,
                              const race_row_t& race);
// Attack, guard, magic and shield at a level, before equipment.
std::array<float, 4> compute_combat_base(const race_row_t& race, std::int32_t level);
// Four addends then four rates, summed over equipment of bonus type 2.
std::array<float, 8> compute_combat_bonus(std::span<const std::uint32_t> lapis, std::uint32_t weapon);
// almighty: the party's almighty counter, which race 10 turns into offense.
std::array<float, 6> compute_element_offense(const race_row_t& race, std::uint32_t weapon, std::int32_t almighty);
std::array<float, 6> compute_element_defense(std::uint32_t weapon, std::span<const std::uint32_t> lapis);
// Summed keyed values of equipment of bonus type 5.
std::map<std::int32_t, float> compute_bonus_map(std::uint32_t weapon, std::span<const std::uint32_t> lapis);

// The party-wide values a status record shows.
struct party_values_t {
  std::int32_t money = 0;
  std::int32_t almighty = 0;
};

unit_status_t compute_unit_status(const race_row_t& race, std::int32_t level, std::int32_t exp, std::uint32_t weapon,
                                  std::span<const std::uint32_t> lapis, float hp, float mp,
                                  const party_values_t& party);
// A party race that has no record yet: level 1, its default equipment, full HP and MP.
unit_status_t compute_race_status(const race_row_t& race, const party_values_t& party);

}  // namespace velmora
