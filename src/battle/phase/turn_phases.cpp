/*
 * Runs the opening, the start of a side's turn and the enemies' countdown as phases of the
 * machine. Waiting is done by timers that begin() sets and step() lowers by the elapsed time while
 * the clock runs, and next() is called once the work is done. can_begin() holds a phase back until
 * the clock runs and the units have come to rest. The grid's enemy extent and the unit list are
 * read anew in each phase, and either may be absent.
 */
#include "battle/phase/turn_phases.h"

#include <algorithm>
#include <cmath>

#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/phase/unit_scans.h"
#include "core/checked_format.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr int kOpeningSituation = 91;
constexpr int kPartyTurnText = 94;
constexpr int kEnemyTurnText = 95;

// Without a unit list there is nothing to wait for, so the answer is true.
bool all_ready(phase_host_t& system) {
  unit_manager_t* units = system.units();
  return !units || all_ready_for_turn(*units);
}

}  // namespace

bool clock_runs(const advancer::advance_context_t& context) {
  return (context.flags & advancer::advance_context_t::kClockRuns) != 0;
}

void widen_enemy_columns(phase_host_t& system) {
  grid_manager_t* grid = system.grid();
  if (!grid) return;
  // With a first enemy column of 4 and a near depth of 3 the column is 6; a living enemy whose box
  // reaches 8 raises it to 8.
  int column = grid->extent[side_enemy].x0 + grid->near_depth - 1;
  if (unit_manager_t* units = system.units()) column = enemy_max_x1(*units, column);
  grid->extend_columns(column);
}

void opening_phase_t::begin(const advancer::advance_context_t&) {
  if (!system.intro_camera()) return;
  int span = 1;
  if (grid_manager_t* grid = system.grid()) span = grid->extent[side_enemy].x1 - grid->extent[side_enemy].x0;
  // The sweep's time grows with the square root of the width: a span of 3 gives sqrt(4) - 0.5 =
  // 1.5. A span below 1 counts as 1, which keeps the root's argument at 2 or more.
  camera_timer = std::sqrt(static_cast<double>(std::max(span, 1) + 1)) - 0.5;
  system.sweep_opening_camera(camera_timer);
}

void opening_phase_t::step(const advancer::advance_context_t& context) {
  // Without the intro camera begin() set no timer, so the phase goes on at once, even while the
  // clock stands still.
  if (system.intro_camera()) {
    if (!clock_runs(context)) return;
    camera_timer -= context.elapsed;
    if (camera_timer > 0) return;
  }
  if (once) {
    once = false;
    unit_manager_t* units = system.units();
    if (side == 1 && units) {
      unit_list_t enemies, party;
      units->walk([&](const std::shared_ptr<unit_t>& u) {
        // Units with an empty voice prefix, or one that starts with an asterisk, are left out of
        // both lists.
        if (!u->voice_prefix.empty() && u->voice_prefix[0] != '*') (u->is_party() ? party : enemies).push_back(u);
        return true;
      });
      // The party gets the line only when no enemy spoke, so at most one of the two calls yields a
      // speaker.
      if (!speak_by_random_unit(std::move(enemies), kOpeningSituation))
        speak_by_random_unit(std::move(party), kOpeningSituation);
    }
  }
  next();
}

bool begin_turn_phase_t::can_begin(const advancer::advance_context_t& context) {
  return clock_runs(context) && all_ready(system);
}

void begin_turn_phase_t::begin(const advancer::advance_context_t&) {
  if (side == 1) widen_enemy_columns(system);
  // Sides other than 1, a start mode of 3 included, share the second counter.
  const int index = side == 1 ? 0 : 1;
  ++system.phase_counters[index];
  system.show_dear();
  system.set_dear_active(false);
  system.take_effect_2500_from_all();
  if (log_drawer_t* log = system.log()) {
    const char* format = get_bt_text(side == 1 ? kPartyTurnText : kEnemyTurnText).c_str();
    log->push(format_checked(format, {system.phase_counters[index]}));
  }
}

bool decrement_phase_t::can_begin(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return false;
  unit_manager_t* list = system.units();
  return !list || all_settled(*list);
}

void decrement_phase_t::begin(const advancer::advance_context_t&) {
  system.hide_hit_and_kill();
  widen_enemy_columns(system);
  unit_manager_t* list = system.units();
  grid_manager_t* grid = system.grid();
  unit_list_t engaged;
  if (list && grid) {
    const int first = grid->extent[side_enemy].x0;
    list->walk([&](const std::shared_ptr<unit_t>& u) {
      if (!u->is_party() && u->is_engaged(first, grid->far_depth)) engaged.push_back(u);
      return true;
    });
  }
  // With nobody to count down, the zero timer lets the first running step go straight to next().
  if (engaged.empty()) {
    wait_timer = 0;
    return;
  }
  // Held weakly, so a unit removed during the wait is not kept alive by this phase.
  for (const auto& u : engaged) units.push_back(u);
  focus = system.status_focus(2, false);
  system.frame_units(engaged, 2);
}

void decrement_phase_t::step(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  // The step acts twice: after the first 0.5 it lets the units consume activity and empties the
  // list, and after a second 0.5 the empty list sends it on to next().
  wait_timer -= context.elapsed;
  if (wait_timer > 0) return;
  if (units.empty()) {
    next();
    return;
  }
  grid_manager_t* grid = system.grid();
  const int first = grid ? grid->extent[side_enemy].x0 : 1;
  const int far = grid ? grid->far_depth : 1;
  for (const auto& weak : units)
    if (std::shared_ptr<unit_t> u = weak.lock(); u && u->alive()) u->consume_activity(first, far);
  units.clear();
  focus = system.status_focus(2, true);
  wait_timer = 0.5;
}

}  // namespace velmora::battle
