// The turn's resolution and presentation as far as the record and the formulas carry them:
// automatic actions are aimed, every target of the first row's chain takes its damage or
// recovery (and a guard row its guard flag) at once, and the outcome records what happened;
// presenting pops the numbers up over the targets, lets the hurt flinch, tallies fallen
// enemies and brings called units in. Costs, evasion, conditions, knock-back, counters,
// chains and the timelines of jobs come with the full resolution and presentation.
#include "battle/action/action.h"

#include <algorithm>

#include "battle/action/formulas.h"
#include "battle/action/list_helpers.h"
#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "gamedata/bt_tables.h"
#include "gamedata/heal_amount.h"

namespace velmora::battle {

namespace {
constexpr std::uint32_t kDownTargets = 0x2;
constexpr std::uint32_t kOwnSide = 0x4;
constexpr std::uint32_t kNotSelf = 0x8;
constexpr std::uint32_t kSelfOnly = 0x10;
constexpr std::uint32_t kDrain = 0x20000;
constexpr std::uint32_t kCallFlag = 0x80000;
constexpr std::uint32_t kFlaggedMpRow = 0x8000000;
constexpr int kDamagePopUp = 110;
constexpr int kHpPopUp = 120;
constexpr int kMpPopUp = 130;
constexpr double kDamageHold = 0.5;
constexpr int kMaxChainRows = 32;  // a looping chain ends here

// The second xorshift128 state: units and cells of re-aimed automatic actions.
Xorshift128& aim_generator() {
  static Xorshift128 state = Xorshift128::FromSeedWord(make_random_seeds()[0]);
  return state;
}
std::int32_t aim_pick(std::int32_t low, std::int32_t high) {
  if (high <= low) return low;
  return low + static_cast<std::int32_t>(aim_generator().Next() % static_cast<std::uint32_t>(high - low + 1));
}

bool is_damage(std::int32_t kind) { return kind == 200 || kind == 203 || kind == 205; }
bool is_recovery(std::int32_t kind) {
  switch (kind) {
    case 300: case 301: case 307: case 350: case 357: case 359: case 360: return true;
    default: return false;
  }
}

// An automatic action's new target cell.
grid_t automatic_target(const action_t& action, unit_t& actor, unit_manager_t& units, const grid_manager_t* grid) {
  const bool confused = actor.conditions.has(12);
  const bool own_side = (action.skill.flags_b & kOwnSide) != 0;
  std::shared_ptr<unit_t> chosen;
  if (actor.is_party() != own_side) {
    const box_t enemies = grid ? grid->extent[side_enemy] : box_t{1, 0, 1, 0};
    const box_t reach{enemies.x0, enemies.y0, enemies.x0 + std::max(action.skill.reach, 0), enemies.y1};
    const unit_refs_t candidates = living_enemies_in_area(units, area_t(reach));
    if (candidates.empty()) {
      const std::int32_t row = aim_pick(reach.y0, reach.y1);
      return {aim_pick(reach.x0, reach.x1), row};
    }
    chosen = confused ? candidates[aim_generator().Next() % candidates.size()] : *first_by_cell(candidates);
  } else {
    const unit_refs_t candidates = living_party_units(units);
    if (candidates.empty()) {
      const box_t party = grid ? grid->extent[side_party] : box_t{-1, 0, -1, 5};
      return {-1, aim_pick(party.y0, party.y1)};
    }
    chosen = candidates[aim_generator().Next() % candidates.size()];
  }
  const box_t box = chosen->cell_box;
  const std::uint32_t rows = static_cast<std::uint32_t>(std::max(box.y1 - box.y0 + 1, 1));
  return {box.x0, box.y0 + static_cast<std::int32_t>(g_Random.Next() % rows)};
}

// The targets at the area's cells, by the first row's flags.
unit_refs_t find_targets(const action_t& action, unit_t& actor, unit_manager_t& units) {
  unit_refs_t targets = units.units_in_area(action.target.cells);
  const std::uint32_t flags = action.skill.flags_b;
  if (flags & kNotSelf) remove_unit(targets, &actor);
  if (flags & kSelfOnly) keep_only_unit(targets, &actor);
  const bool own_side = (flags & kOwnSide) != 0;
  const bool actor_party = actor.is_party();
  remove_units_if(targets, [&](const unit_t& u) { return u.is_party() != (own_side ? actor_party : !actor_party); });
  if (flags & kDownTargets) {
    remove_living(targets);
  } else {
    remove_fallen(targets);
  }
  return targets;
}

// One row of the chain on one target.
void run_row(const skill_row_t& row, bool first, action_t& action, unit_t& actor, unit_t& target,
             action_t::response_t& record, const actor_pairs_t& actor_pairs, std::int32_t dear) {
  using r = action_t::response_t;
  if (row.effect == 1 || row.effect == 2) {
    if (row.effect == 2) target.flags |= 1u;
    if (first) record.flags |= r::kConnects;
    return;
  }
  if (is_damage(row.effect)) {
    const bool fixed = row.effect == 200;
    const float v = fixed ? 0.0f : draw_variation();
    const std::int32_t damage = action_t::compute_damage(row, actor, target, actor_pairs,
                                                         target_pairs_t::of_unit(target), fixed ? 0 : dear, v);
    target.set_hp(std::max(target.points[0] - static_cast<float>(damage), 0.0f));
    record.hp_after = target.points[0];
    record.mp_after = target.points[1];
    if (damage > 0) record.flags |= r::kDamageDealt;
    if (!first) return;
    record.flags |= r::kDamageRow | r::kConnects;
    if (damage == 0) record.flags |= r::kNoDamage;
    record.amount = damage;
    if (damage == 0) action.outcome->miss = true;
    return;
  }
  if (!is_recovery(row.effect)) return;
  const bool drain = (row.flags_b & kDrain) != 0;
  unit_t& source = drain ? target : actor;
  unit_t& receiver = drain ? actor : target;
  float pairs[4];
  drain ? drain_heal_pairs(target, pairs) : actor_heal_pairs(actor, pairs);
  const float base = receiver.max_points[0];
  std::int32_t gauge = -1;
  std::int32_t amount = compute_heal_amount(row, gauge, {source.stats, source.equip_bonuses(), pairs}, action.hp_cost,
                                            action.mp_cost, &base, record.amount == kUnsetField ? 0.0f
                                                                                               : static_cast<float>(record.amount),
                                            dear, draw_variation());
  if (gauge != 0 && gauge != 1) return;
  if (!drain && record.hp_before < 1.0f && !(row.flags_b & kDownTargets)) amount = 0;
  float values[2] = {receiver.points[0], receiver.points[1]};
  values[gauge] = std::min(std::max(values[gauge], 0.0f) + static_cast<float>(amount), receiver.max_points[gauge]);
  receiver.set_points({values[0], values[1]});
  if (drain) {
    auto& outcome = *action.outcome;
    if (!outcome.drain) outcome.drain = std::make_unique<action_t::responses_t::drain_t>();
    outcome.drain->amount += amount;
    outcome.drain->flags |= gauge == 0 ? 1u : 2u;
    return;
  }
  record.hp_after = target.points[0];
  record.mp_after = target.points[1];
  if (!first) return;
  record.amount = amount;
  record.flags |= r::kConnects | (gauge == 0 ? r::kRestoredHp : r::kRestoredMp);
  if (gauge == 1 && (row.flags_b & kFlaggedMpRow)) record.flags |= r::kFlaggedMp;
}

void resolve_one(phase_host_t& system, action_t& action, unit_t& actor, std::int32_t dear) {
  unit_manager_t* units = system.units();
  grid_manager_t* grid = system.grid();
  if (action.automatic && !(action.skill.flags_b & kCallFlag) && action.skill.effect != 1 && units) {
    action.target.cell = automatic_target(action, actor, *units, grid);
    action.keep_relative_target();
  }
  if (grid) {
    const grid_t cell = action.absolute_target(*grid);
    action.target.cell = cell;
    action.target.cells = grid->area_cells(cell, action.skill.area, true);
    action.target.center = grid->cell_to_world(cell, false);
    action.grid_extent = grid->extent[side_enemy];
  } else {
    action.target.cells = {action.target.cell};
  }
  unit_refs_t targets = units ? find_targets(action, actor, *units) : unit_refs_t{};
  const std::int32_t level = std::max(action.skill.level, actor.level);
  std::int32_t dx = 0, dy = 0;
  {
    const skill_row_t* row = &action.skill;
    for (int step = 0; row && step < kMaxChainRows; ++step) {
      if (row->effect == 100) dx += static_cast<std::int32_t>(row->param), dy += row->param2;
      row = row->chain ? find_skill_row_for_level(row->chain, level) : nullptr;
    }
  }
  const grid_t reference = dx || dy ? grid_t{action.target.cell.x - 10 * dx, action.target.cell.y - 10 * dy}
                                    : action.target.cell;
  std::sort(targets.begin(), targets.end(), farther_from_cell{reference});
  action.outcome = std::make_shared<action_t::responses_t>(targets);
  const actor_pairs_t actor_pairs = actor_pairs_t::of_unit(actor);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    unit_t& target = *targets[i];
    action_t::response_t& record = action.outcome->responses[i];
    const skill_row_t* row = &action.skill;
    for (int step = 0; row && step < kMaxChainRows; ++step) {
      run_row(*row, step == 0, action, actor, target, record, actor_pairs, dear);
      if (!(record.flags & action_t::response_t::kConnects) || row->chain == 0) break;
      row = find_skill_row_for_level(row->chain, level);
    }
    if (record.hp_before >= 1.0f && target.points[0] < 1.0f) record.flags |= action_t::response_t::kFell;
    if (record.hp_before < 1.0f && target.points[0] >= 1.0f) record.flags |= action_t::response_t::kStoodUp;
    record.conditions_after = static_cast<std::int32_t>(target.conditions.recompute_mask());
  }
}
}  // namespace

bool action_t::resolve(phase_host_t& system, std::vector<action_t>& actions, int group, bool dear_request) {
  if (unit_manager_t* units = system.units()) snapshot_conditions(*units, group);
  const bool accepted = group == side_party && dear_request && std::max(system.dear_value, 0) >= 1 && !actions.empty();
  const std::int32_t dear = system.dear_active ? system.dear_value : 0;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    action_t& action = actions[i];
    const std::shared_ptr<unit_t> actor = action.actor.lock();
    // A unit that fell earlier in the turn no longer acts.
    if (!actor || !actor->alive()) continue;
    resolve_one(system, action, *actor, dear);
  }
  return accepted;
}

void action_t::apply(std::vector<action_t>& actions, phase_host_t& system, int, bool, int) {
  for (const action_t& action : actions) {
    const std::shared_ptr<unit_t> actor = action.actor.lock();
    if (!actor) continue;
    if (action.skill.flags_b & kCallFlag) {
      if (actor->alive()) system.summon(*actor, action.target.cell, 0.0);
      continue;
    }
    if (!action.outcome) continue;
    for (const response_t& record : action.outcome->responses) {
      const std::shared_ptr<unit_t> target = record.target.lock();
      if (!target || record.amount == kUnsetField) continue;
      if (record.flags & response_t::kDamageRow) {
        if (record.amount <= 0) continue;
        system.pop_number(kDamagePopUp, record.amount, *target);
        system.launch_hit_preeffect(action.skill.preeffect == -1 ? actor->info.preeffect : action.skill.preeffect,
                                    action.element, actor, target);
        system.play_damage(*target, kDamageHold, 0);
        // A fallen party unit lies down once its hit is shown (enemies keep their look).
        if (!target->alive()) target->push_job<job::burial_outfit_t>(std::uint8_t{1});
        if (!target->alive() && !target->is_party()) target->flush_result();
      } else if (record.flags & (response_t::kRestoredHp | response_t::kRestoredMp)) {
        system.pop_number(record.flags & response_t::kRestoredHp ? kHpPopUp : kMpPopUp, record.amount, *target);
      }
    }
  }
}

}  // namespace velmora::battle
