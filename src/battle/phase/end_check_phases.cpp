/*
 * Decides whether the battle is over and closes the gaps between the two sides. The end check asks
 * for the outcome once and stores it only if none is set. The party's advance moves the first
 * enemy column to the foremost enemy and queues the party's moves to match, while the enemy's
 * advance pulls units standing behind a gap one column forward. Both advances work out their
 * targets first and then leave the visible movement to jobs queued on the units.
 */
#include "battle/phase/end_check_phases.h"

#include <algorithm>

#include "battle/grid/grid_manager.h"
#include "battle/move/move_job.h"
#include "battle/phase/turn_phases.h"
#include "battle/phase/unit_scans.h"
#include "core/log.h"
#include "framework/core.h"

namespace velmora::battle {

namespace {

constexpr double kCloseUpSeconds = 0.25;

}  // namespace

bool end_check_phase_t::can_begin(const advancer::advance_context_t& context) {
  // -3 means not judged yet, so later calls reuse the first verdict. A verdict of -2 is tested
  // before the clock, so an undecided battle passes even while the clock stands still.
  if (judged == -3) {
    judged = system.judge_outcome();
    if (judged == -2) return true;
  }
  if (judged == -2) return true;
  if (!clock_runs(context)) return false;
  unit_manager_t* units = system.units();
  return !units || all_settled(*units);
}

void end_check_phase_t::begin(const advancer::advance_context_t&) {
  if (judged >= -1 && system.core().result == -3) system.core().set_result(judged);
}

bool pc_advance_phase_t::can_begin(const advancer::advance_context_t& context) {
  grid_manager_t* grid = system.grid();
  unit_manager_t* units = system.units();
  // The target is worked out once and kept while the phase waits. If the foremost enemy already
  // stands in the first enemy column there is nothing to move, and kNothing lets the phase begin
  // without waiting for the party to settle.
  if (target_column == 0) {
    target_column = kNothing;
    if (units) target_column = enemy_min_x0(*units, kNothing);
    if (!grid || target_column == grid->extent[side_enemy].x0) target_column = kNothing;
  }
  if (!clock_runs(context)) return false;
  if (target_column == kNothing) return true;
  return !units || all_party_settled(*units);
}

void pc_advance_phase_t::begin(const advancer::advance_context_t&) {
  grid_manager_t* grid = system.grid();
  unit_manager_t* units = system.units();
  if (!grid || !units || target_column == kNothing) return;
  const int first = grid->extent[side_enemy].x0;
  const int target = target_column;
  if (target == first) return;
  // The column is changed before the loop, because the places below are taken from the grid after
  // the change.
  grid->set_min_column(target);
  // Moving from column 4 to 7 takes 3 * 0.1 + 0.2 = 0.5 seconds, the same for the whole party.
  const double duration = (target - first) * 0.1 + 0.2;
  for_each_on_side(*units, 1, [&](unit_t& u) {
    const grid_t origin{u.cell_box.x0, u.cell_box.y0};
    grid->remove_cell_offset(origin);
    const D3DXVECTOR3 place = grid->box_to_world(origin, u.center_offset, false);
    const bool living = u.alive();
    // The jobs are queued in playing order: run, move, wait for the move, then change the
    // animation again. Units that are not alive are moved too, but without the animations.
    if (target > first) {
      if (living) u.push_job<job::anime_t>("run", 0, 0);
      u.push_job<job::straight_move_t>(duration, place);
      u.push_job<job::move_wait_t>();
      if (living) u.push_job<job::anime_t>("*", 0, 0);
    } else {
      if (living) u.push_job<job::anime_t>("*", 0, 0);
      u.push_job<job::straight_move_t>(duration, place);
      u.push_job<job::move_wait_t>();
    }
  });
  system.frame_near_column();
}

bool en_advance_phase_t::can_begin(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return false;
  unit_manager_t* units = system.units();
  return !units || all_enemies_settled(*units);
}

void en_advance_phase_t::begin(const advancer::advance_context_t&) {
  unit_manager_t* list = system.units();
  if (side != 1 || !list) return;
  unit_list_t enemies = living_enemies(*list);
  if (enemies.size() >= 2)
    std::stable_sort(enemies.begin(), enemies.end(), [](const auto& a, const auto& b) { return a->cell_box.x0 < b->cell_box.x0; });
  unit_list_t behind;
  if (!enemies.empty()) {
    // The enemies are sorted by front column, and reach is the furthest column that still touches
    // the group. With boxes 3-4, 5-5 and 8-9 it goes from 5 to 6, so the last one is behind. From
    // the first gap on reach stops growing, so everything further back is behind as well.
    int reach = enemies.front()->cell_box.x1 + 1;
    for (const auto& u : enemies) {
      if (u->cell_box.x0 <= reach) {
        reach = std::max(reach, u->cell_box.x1 + 1);
      } else {
        behind.push_back(u);
      }
    }
  }
  if (behind.empty()) return;
  for (const auto& u : behind) units.push_back(u);
  wait_timer = kCloseUpSeconds;
  system.frame_units(behind, 2);
}

void en_advance_phase_t::step(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  wait_timer -= context.elapsed;
  if (wait_timer > 0) return;
  // The timer is used twice: first to let the camera frame the units, then to let them move. The
  // list is emptied after the move, so the second expiry leaves the phase; with no unit behind,
  // the first step does.
  if (units.empty()) {
    next();
    return;
  }
  for (const auto& weak : units) {
    std::shared_ptr<unit_t> u = weak.lock();
    if (!u || !u->alive()) continue;
    // The unit moves one column however wide the gap is. The display cell and the place are read
    // after this, so they follow the new cell.
    u->set_cell({u->cell_box.x0 - 1, u->cell_box.y0});
    u->set_display_cell({u->cell_box.x0, u->cell_box.y0});
    const D3DXVECTOR3 place = u->display_position();
    u->push_job<job::straight_move_t>(kCloseUpSeconds, place);
    // Program runs and their tests read the closing up from the log.
    LogPrint("battle close-up: unit %d to column %d", u->info.kind, u->cell_box.x0);
  }
  units.clear();
  wait_timer = kCloseUpSeconds;
}

}  // namespace velmora::battle
