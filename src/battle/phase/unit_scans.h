// Walks over the battle's units that the phases share. Every walk holds the unit list's
// iteration depth; living means HP of at least 1, party side 1, enemy any other side.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/unit/unit_manager.h"

namespace velmora::battle {

using unit_list_t = std::vector<std::shared_ptr<unit_t>>;

bool all_ready_for_turn(unit_manager_t& units);
bool all_settled(unit_manager_t& units);
bool all_party_settled(unit_manager_t& units);
bool all_enemies_settled(unit_manager_t& units);
// The greatest x1 of the living enemies, starting from `from`.
int enemy_max_x1(unit_manager_t& units, int from);
// The smallest x0 above 0 of the living enemies that lies below `below` (else `below`).
int enemy_min_x0(unit_manager_t& units, int below);
unit_list_t living_enemies(unit_manager_t& units);
unit_list_t living_enemies_with_race(unit_manager_t& units, int race_id);
std::shared_ptr<unit_t> first_unit_with_race(unit_manager_t& units, int race_id);
// The first party unit with an action lock or a current job.
std::shared_ptr<unit_t> first_busy_party_unit(unit_manager_t& units);
// Side 1: the party's units; any other side: every unit not on side 1.
void for_each_on_side(unit_manager_t& units, int side, const std::function<void(unit_t&)>& action);
void for_each_living_enemy(unit_manager_t& units, const std::function<void(unit_t&)>& action);
unit_list_t non_party_units(unit_manager_t& units);

// The escape hook's sums: levels and count of all enemies, of the living party units.
struct escape_sums_t {
  int enemy_levels = 0, enemy_count = 0;
  int party_levels = 0, party_count = 0;
};
escape_sums_t escape_sums(unit_manager_t& units);

// Lets a unit of the list speak (situations 103 and 104 shuffle the list first).
std::shared_ptr<unit_t> speak_from_list(unit_list_t list, int situation);

}  // namespace velmora::battle
