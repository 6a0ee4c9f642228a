// The enemy side's phases: the middle think that lets the next actors charge a skill, the
// command in which every enemy whose activity ran out acts, and the reinforcement call
// after it.
#include <algorithm>
#include <climits>

#include "battle/action/action.h"
#include "battle/enemy/enemy_think.h"
#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/phase/later_phases.h"
#include "battle/phase/turn_phases.h"
#include "battle/phase/unit_scans.h"
#include "battle/shown_ids.h"
#include "battle/unit/job.h"
#include "battle/unit/shuffle.h"
#include "core/checked_format.h"
#include "core/random.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr int kChargeEffect = 1001;
constexpr int kChargeText = 96;
constexpr std::uint32_t kBit26 = 1u << 26, kBit30 = 1u << 30;

// Gives null for a unit that is not an enemy_think_t; scan_actors leaves such units out, so
// callers working from its lists need no check.
enemy_think_t* as_enemy(const std::shared_ptr<unit_t>& unit) { return dynamic_cast<enemy_think_t*>(unit.get()); }

// Enemies with HP that are enemy units and have at most `limit` activity: those before the
// first enemy column + the near depth, or charged, are engaged; the others wait.
void scan_actors(phase_host_t& system, int limit, unit_list_t& engaged, unit_list_t& waiting) {
  unit_manager_t* units = system.units();
  if (!units) return;
  grid_manager_t* grid = system.grid();
  // With the first enemy column at 10 and a near depth of 3, column 12 is engaged and column 13
  // waits unless charged. Without a grid every such enemy is engaged.
  const int reach = grid ? grid->extent[side_enemy].x0 + grid->near_depth : INT_MAX;
  units->walk([&](const std::shared_ptr<unit_t>& u) {
    if (!u->alive() || u->is_party() || !as_enemy(u) || u->activity > limit) return true;
    (u->cell_box.x0 < reach || u->conditions.has(kConditionCharge) ? engaged : waiting).push_back(u);
    return true;
  });
}

// The party (only the decoys when any party unit is one) and every other unit.
think_context_t make_context(phase_host_t& system) {
  think_context_t context;
  context.system = &system;
  context.grid = system.grid();
  context.units = system.units();
  if (!context.units) return context;
  unit_list_t decoys;
  context.units->walk([&](const std::shared_ptr<unit_t>& u) {
    if (u->is_party()) {
      context.party.push_back(u);
      if (u->conditions.has(kConditionDecoy)) decoys.push_back(u);
    } else {
      context.others.push_back(u);
    }
    return true;
  });
  // The party is replaced only after the whole walk, because a decoy may come anywhere in the
  // list.
  if (!decoys.empty()) context.party = std::move(decoys);
  return context;
}

// The refill from the race: 1 for rows flagged so, else the row's activity.
std::int32_t race_refill(const unit_t& unit) {
  const race_row_t* race = find_race_row(unit.race_id);
  if (!race) return 0;
  return (race->flags & 1u) ? 1 : race->activity;
}

void run_actions(phase_host_t& system, action_list_t& actions) {
  if (actions.empty()) return;
  grid_manager_t* grid = system.grid();
  // The first enemy column as the turn found it (its resolution may move it).
  const int first_enemy_column = grid ? grid->extent[side_enemy].x0 : 1;
  // Resolving comes before applying, and the whole list goes through each stage together.
  action_t::resolve(system, actions, 2, false);
  action_t::apply(actions, system, 2, false, first_enemy_column);
}

}  // namespace

bool middle_think_phase_t::can_begin(const advancer::advance_context_t& context) {
  unit_manager_t* units = system.units();
  return clock_runs(context) && (!units || all_settled(*units));
}

void middle_think_phase_t::begin(const advancer::advance_context_t&) {
  unit_list_t engaged, waiting;
  // The limit of 1 also takes in enemies with one activity left, which the command's limit of 0
  // leaves out. That is how they get to charge before their turn to act.
  scan_actors(system, 1, engaged, waiting);
  if (engaged.empty()) return;
  const think_context_t context = make_context(system);
  unit_list_t framed;
  for (const auto& unit : engaged) {
    enemy_think_t* enemy = as_enemy(unit);
    // An enemy whose charge already has a sign does not think again here.
    if (enemy->charge_sign() != 0) continue;
    const think_choice_t choice = enemy->think(context, true);
    if (!choice.chosen) continue;
    const bool positive = (choice.row.flags_b & kBit26) != 0;
    const bool alternate = (choice.row.flags_b & kBit30) != 0;
    phase_host_t* host = &system;
    const std::weak_ptr<unit_t> weak = unit;
    // The job runs later, when the local choice is gone, so only its two flags are captured. The
    // unit is held weakly and checked again, since it may have died in the meantime.
    unit->push_job<job::callback_t>([host, weak, positive, alternate](unit_t&) {
      std::shared_ptr<unit_t> target = weak.lock();
      if (!target || !target->alive()) return;
      host->launch_unit_effect(kChargeEffect, *target, g_Random.Next(), kConditionCharge, alternate ? 2 : 1);
      if (enemy_think_t* charged = as_enemy(target)) charged->charge_state = 1;
      // The charge is stored as +1 or -1, chosen by bit 26 of the skill row; the same flag picks
      // the line spoken.
      target->conditions.add(kConditionCharge, kEndlessTurns, {positive ? 1.0f : -1.0f, 0.0f});
      target->speak(positive ? 44 : 43);
      if (log_drawer_t* log = host->log())
        log->push(format_checked(get_bt_text(kChargeText).c_str(), {target->colored_name().c_str()}));
    });
    framed.push_back(unit);
  }
  if (framed.empty()) return;
  system.frame_units_close(framed, 2);
  wait_timer = 1.5;
}

void middle_think_phase_t::step(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  wait_timer -= context.elapsed;
  if (wait_timer <= 0) next();
}

void en_command_phase_t::begin(const advancer::advance_context_t&) {
  shown_ids().clear();
  unit_list_t engaged, waiting;
  scan_actors(system, 0, engaged, waiting);
  // Reset even when nobody acts, so that a race stored earlier cannot trigger another call.
  stored_result = 0;
  if (!engaged.empty()) {
    const think_context_t context = make_context(system);
    action_list_t actions;
    unit_list_t order;
    for (const auto& unit : engaged)
      if (std::find(order.begin(), order.end(), unit) == order.end()) order.push_back(unit);
    // Shuffling before a stable sort leaves units in the same column in random order. For columns
    // 5, 8 and 5 the 8 goes first and the two 5s follow in the drawn order.
    random_shuffle(order);
    std::stable_sort(order.begin(), order.end(),
                     [](const std::shared_ptr<unit_t>& a, const std::shared_ptr<unit_t>& b) { return a->cell_box.x0 > b->cell_box.x0; });
    // Marked units go first, and both groups keep the order made above.
    if (system.marked_only)
      std::stable_partition(order.begin(), order.end(), [](const std::shared_ptr<unit_t>& u) { return u->extra_flag; });
    for (const auto& unit : order) {
      enemy_think_t* enemy = as_enemy(unit);
      // Each command adds to the shared list, and nothing is resolved until all have chosen. Later
      // enemies can therefore see what earlier ones have already added.
      const skill_row_t row = enemy->command(actions, context);
      ++unit->list_index;
      // The skill's own activity is used if it has one, otherwise the race's. A chosen row with
      // activity 0 and a race activity of 3 gives 3. The value is left alone if it is already 1 or
      // more.
      if (unit->activity < 1) unit->activity = row.id != 0 && row.activity != 0 ? row.activity : race_refill(*unit);
      // If several enemies want to call, the race of the last one in the order is kept.
      if (enemy->call_flag > 0) stored_result = unit->race_id;
    }
    run_actions(system, actions);
  }
  // Enemies out of reach do not act, but their used-up activity is refilled all the same.
  for (const auto& unit : waiting)
    if (unit->activity < 1) unit->activity = race_refill(*unit);
}

bool en_post_command_phase_t::can_begin(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return false;
  unit_manager_t* units = system.units();
  // With no call to make there is nothing to wait for, so only the clock holds the phase back.
  return command_result == 0 || !units || all_settled(*units);
}

void en_post_command_phase_t::begin(const advancer::advance_context_t&) {
  // A call needs a stored race and a battle that is still undecided; outcomes from -1 up count as
  // decided.
  if (command_result <= 0 || system.judge_outcome() >= -1) return;
  const std::int64_t turn = system.phase_counters[1];
  // Counter 2 holds the value of counter 1 at the last call. After a call at 4, a value of 5 is
  // refused and 6 is allowed.
  if (turn < static_cast<std::int64_t>(system.phase_counters[2]) + 2) return;
  unit_manager_t* units = system.units();
  if (!units) return;
  // In the order of the unit list (the units' identity), reversed on an odd draw, then
  // front first; asked from the back.
  unit_list_t callers = living_enemies_with_race(*units, command_result);
  if (callers.size() > 1) {
    // The reversal only matters between callers in the same column, whose order the stable sort
    // keeps. The sort puts high columns first and the loop below runs backwards, so the lowest
    // column is asked first.
    if (g_Random.Next() & 1u) std::reverse(callers.begin(), callers.end());
    std::stable_sort(callers.begin(), callers.end(),
                     [](const std::shared_ptr<unit_t>& a, const std::shared_ptr<unit_t>& b) { return a->cell_box.x0 > b->cell_box.x0; });
  }
  for (auto it = callers.rbegin(); it != callers.rend(); ++it) {
    enemy_think_t* enemy = as_enemy(*it);
    if (!enemy) continue;
    action_list_t actions;
    enemy->call_reinforcements(actions, make_context(system));
    // A caller that adds no action is passed over and the next one gets a fresh list. Only the
    // first that adds something clears the shown ids, records the counter and has its actions run.
    if (actions.empty()) continue;
    shown_ids().clear();
    system.phase_counters[2] = system.phase_counters[1];
    run_actions(system, actions);
    break;
  }
}

}  // namespace velmora::battle
