/*
 * Answers the phases' questions about the battle's units by walking the unit manager's list. The
 * callback returns true to go on and false to stop, so searches and yes-or-no tests end at the
 * first deciding unit, while lists, sums and extremes visit the whole list. Results hold strong
 * references, so the units in them outlive a later change of the manager's list. Some walks count
 * the dead and some do not, which matters when choosing between them.
 */
#include "battle/phase/unit_scans.h"

#include "battle/unit/shuffle.h"

namespace velmora::battle {

namespace {

// Stops at the first unit that fails. An empty list passes.
template <class Test>
bool every(unit_manager_t& units, Test&& test) {
  bool all = true;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (test(*u)) return true;
    all = false;
    return false;
  });
  return all;
}

}  // namespace

// Dead units pass the test, here and in the three checks below, so a corpse that never settles
// cannot hold a phase up.
bool all_ready_for_turn(unit_manager_t& units) {
  return every(units, [](unit_t& u) { return !u.alive() || u.is_settled_for_input(); });
}

bool all_settled(unit_manager_t& units) {
  return every(units, [](unit_t& u) { return !u.alive() || u.is_settled(); });
}

bool all_party_settled(unit_manager_t& units) {
  return every(units, [](unit_t& u) { return !u.alive() || !u.is_party() || u.is_settled(); });
}

bool all_enemies_settled(unit_manager_t& units) {
  return every(units, [](unit_t& u) { return !u.alive() || u.is_party() || u.is_settled(); });
}

// The start value is a floor: from 5, living enemies reaching 4 and 7 give 7, and with no living
// enemy it stays 5.
int enemy_max_x1(unit_manager_t& units, int from) {
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->alive() && !u->is_party() && u->cell_box.x1 > from) from = u->cell_box.x1;
    return true;
  });
  return from;
}

// Boxes that start at column 0 or below are ignored: below 10, enemies at 0, 6 and 8 give 6.
int enemy_min_x0(unit_manager_t& units, int below) {
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->alive() && !u->is_party() && u->cell_box.x0 > 0 && u->cell_box.x0 < below) below = u->cell_box.x0;
    return true;
  });
  return below;
}

unit_list_t living_enemies(unit_manager_t& units) {
  unit_list_t list;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->alive() && !u->is_party()) list.push_back(u);
    return true;
  });
  return list;
}

unit_list_t living_enemies_with_race(unit_manager_t& units, int race_id) {
  unit_list_t list;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->alive() && !u->is_party() && u->race_id == race_id) list.push_back(u);
    return true;
  });
  return list;
}

// Takes the first match in list order, whether alive or dead and of either side; empty when there
// is none.
std::shared_ptr<unit_t> first_unit_with_race(unit_manager_t& units, int race_id) {
  std::shared_ptr<unit_t> found;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->race_id != race_id) return true;
    found = u;
    return false;
  });
  return found;
}

// HP is not tested, so a dead party unit that still has a lock or a job is found too.
std::shared_ptr<unit_t> first_busy_party_unit(unit_manager_t& units) {
  std::shared_ptr<unit_t> found;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (!u->is_party() || !(u->action_lock || u->jobs.has_current())) return true;
    found = u;
    return false;
  });
  return found;
}

// Dead units are included, unlike in for_each_living_enemy.
void for_each_on_side(unit_manager_t& units, int side, const std::function<void(unit_t&)>& action) {
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if ((side == 1) == u->is_party()) action(*u);
    return true;
  });
}

void for_each_living_enemy(unit_manager_t& units, const std::function<void(unit_t&)>& action) {
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->alive() && !u->is_party()) action(*u);
    return true;
  });
}

unit_list_t non_party_units(unit_manager_t& units) {
  unit_list_t list;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (!u->is_party()) list.push_back(u);
    return true;
  });
  return list;
}

// The two sides are counted differently: enemies count even when dead, party units only while
// alive. Enemies of level 3 and 5, one of them dead, still give levels 8 and count 2. Either count
// can be 0, so check it before dividing.
escape_sums_t escape_sums(unit_manager_t& units) {
  escape_sums_t sums;
  units.walk([&](const std::shared_ptr<unit_t>& u) {
    if (!u->is_party()) {
      sums.enemy_levels += u->level;
      ++sums.enemy_count;
    } else if (u->alive()) {
      sums.party_levels += u->level;
      ++sums.party_count;
    }
    return true;
  });
  return sums;
}

// The list is taken by value, so the shuffle leaves the caller's order alone.
std::shared_ptr<unit_t> speak_from_list(unit_list_t list, int situation) {
  if (situation == 103 || situation == 104) random_shuffle(list);
  return speak_by_random_unit(std::move(list), situation);
}

}  // namespace velmora::battle
