// The battle's results and reinforcements: defeats into the tallies, the settlement with the
// party record, the hooks' figures, and enemies called into the field.
#include "battle/battle_system.h"
#include "battle/unit/unit_kinds.h"
#include "core/log.h"
#include "gamedata/bt_tables.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

// The two tallies are moved into a temporary struct for the call and moved back afterwards, so
// both members are empty while the free function runs. A unit that is no en_unit_t is passed on
// with a shared-defeat flag of false.
void system_t::record_defeat(unit_t& unit) {
  const auto* enemy = dynamic_cast<const en_unit_t*>(&unit);
  reward_tallies_t tallies;
  tallies.defeats_by_level = std::move(defeats_by_level);
  tallies.defeats_by_race = std::move(defeats_by_row);
  battle::record_defeat(tallies, raw_party, unit.race, unit.level, enemy && enemy->shared_defeat);
  defeats_by_level = std::move(tallies.defeats_by_level);
  defeats_by_row = std::move(tallies.defeats_by_race);
}

// The sums and counts are raised by make_enemy and make_pc_unit as units are made, so enemies
// called in during the battle weigh in the mean as well.
hook_figures_t system_t::hook_figures() const {
  hook_figures_t figures;
  figures.group = group;
  figures.party_level = mean_level(party_level_sum, party_level_count);
  figures.enemy_level = mean_level(enemy_level_sum, enemy_level_count);
  figures.party_count = party_level_count;
  figures.enemy_count = enemy_level_count;
  return figures;
}

// The tallies are copied, so the members keep their values. The pending flag is handed over once
// and then cleared: a later call, such as the destructor's, passes false.
std::shared_ptr<result_t> system_t::settle_rewards() {
  reward_tallies_t tallies;
  tallies.defeats_by_level = defeats_by_level;
  tallies.defeats_by_race = defeats_by_row;
  tallies.extra_drops = extra_drops;
  tallies.results_pending = results_pending;
  results_pending = false;
  settle_input_t input;
  input.outcome = result;
  input.party = raw_party;
  unit_manager_t* list = raw_units;
  input.write_back = [list] {
    if (list) list->write_back_units();
  };
  input.figures = hook_figures();
  return battle::settle_rewards(tallies, input);
}

std::vector<std::pair<const unit_row_t*, unit_record_t>> system_t::reinforcement_candidates(const unit_t& caller) const {
  return battle::reinforcement_candidates(reinforcement_lists, reinforcement_entries, caller.race_id);
}

// A record without a level (INT32_MIN) is passed on as 0. The result is empty when there is no
// unit manager.
spawned_t system_t::spawn_enemy_in_free_cell(const box_t& extent, grid_t cell, const unit_row_t& row,
                                             const unit_record_t& record, bool relative_level) {
  if (!raw_units) return {};
  return spawn_in_free_box(*raw_units, extent, cell, row.size, record.level == INT32_MIN ? 0 : record.level,
                           relative_level, absolute_levels, level_base, [&](grid_t at, std::int32_t level) {
                             // The row's record is const, so the callback changes the level on a
                             // copy and lets make_enemy do the rest.
                             unit_record_t made = record;
                             made.level = level;
                             return make_enemy(at, made, row);
                           });
}

// The candidates are tried in list order and the first that yields a unit ends the search, so one
// call adds at most one enemy. The result is empty when there is no grid or no candidate yields a
// unit.
spawned_t system_t::call_reinforcement(const unit_t& caller, grid_t cell) {
  if (!raw_grid) return {};
  for (const auto& [row, record] : reinforcement_candidates(caller)) {
    spawned_t spawned = spawn_enemy_in_free_cell(raw_grid->extent[side_enemy], cell, *row, record, false);
    if (!spawned.unit) continue;
    // Program runs and their tests read the call from the log.
    LogPrint("battle reinforcement: unit %d calls unit %d to (%d,%d)", caller.info.kind, spawned.unit->info.kind,
             spawned.unit->cell_box.x0, spawned.unit->cell_box.y0);
    return spawned;
  }
  return {};
}

void system_t::whelp_enemy(const std::shared_ptr<unit_t>& unit, const std::shared_ptr<float>& opacity, double delay) {
  battle::whelp_enemy(*this, unit, opacity, delay);
}

}  // namespace velmora::battle
