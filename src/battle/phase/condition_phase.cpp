/*
 * Works out what conditions do to one side's units, then shows it over time. Beginning the phase
 * walks the units once, queues the poison damage as entries, ticks the conditions and remembers
 * which ones ended; points do not change until an entry is played. Stepping then plays one batch
 * whenever the timer has run out, and once the queue is empty logs the ended conditions and moves
 * to the next phase. Entries hold units weakly, so a unit that disappears in between is skipped.
 */
#include "battle/phase/condition_phase.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "battle/action/hit_display.h"
#include "battle/action_engine.h"
#include "battle/battle_helpers.h"
#include "battle/grid/grid_geometry.h"
#include "battle/log_drawer.h"
#include "battle/phase/turn_phases.h"
#include "battle/phase/unit_scans.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr int kPoison = 10;
constexpr std::uint32_t kPoisonFlash = 0xFF00FF00;
constexpr int kPoisonPreeffect = 2300;
constexpr int kPoisonText = 93;
constexpr int kEndedText = 88, kEndedClose = 91;
constexpr int kDamagePop = 110, kHpPop = 120, kMpPop = 130;
constexpr int kFallSituation = 31, kHurtSituation = 33;

// Anything below 1 counts as 0, so 5 - 4.5 gives 0, not 0.5. Other results are held between 1 and
// the maximum: 90 + 20 with a maximum of 100 gives 100.
float limited(float value, float change, float maximum) {
  const float now = value + change;
  if (now < 1.0f) return 0.0f;
  return std::max(1.0f, std::min(now, maximum));
}

std::string format_poison_line(const std::string& name, int number) {
  char line[4096];
  std::snprintf(line, sizeof line, get_bt_text(kPoisonText).c_str(), name.c_str(), number);  // NOLINT
  return line;
}

}  // namespace

bool condition_phase_t::can_begin(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return false;
  unit_manager_t* units = system.units();
  return !units || all_ready_for_turn(*units);
}

void condition_phase_t::begin(const advancer::advance_context_t&) {
  batches.assign(3, batch_t{});
  unit_list_t changed;
  if (unit_manager_t* units = system.units()) {
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      // Side 1 handles the party and any other side the units outside it. The && keeps
      // handle_unit, which ticks conditions, from running on the wrong side.
      if ((side == 1) == u->is_party() && handle_unit(*u)) changed.push_back(u);
      return true;
    });
  }
  // Conditions may have ended without any damage. The three empty batches then play as nothing,
  // and the first clocked step reaches the report and the next phase.
  if (changed.empty()) return;
  batches.erase(std::remove_if(batches.begin(), batches.end(), [](const batch_t& b) { return b.empty(); }),
                batches.end());
  system.frame_units(changed, side);
  play_timer = 0.5;
}

bool condition_phase_t::handle_unit(unit_t& unit) {
  bool added = false;
  if (unit.alive()) {
    // Poison only hurts in the phase whose flag is 0. It is read before the tick below, which can
    // end conditions.
    if (condition_flag == 0) {
      if (unit.conditions.has(kPoison)) {
        const std::pair<float, float> sums = unit.conditions.fold(kPoison, {0.0f, 0.0f});
        if (sums.first != 0.0f || sums.second != 0.0f) {
          // The second sum is a share of maximum HP and the first a fixed amount. With 200 HP and
          // sums of 5 and 0.1 the damage is about 25. With 3 HP and only the 0.1 share it is 0.3,
          // which is raised to 1 both in the number shown and in the HP taken.
          const double d = unit.max_points[0] * static_cast<double>(sums.second) + sums.first;
          const int number = std::max(1, round_half_even(d));
          float change = static_cast<float>(-d);
          if (change > -1.0f && change < 0.0f) change = -1.0f;
          if (change > 0.0f && change < 1.0f) change = 1.0f;
          change_t entry;
          entry.unit = unit.weak_from_this();
          entry.hp_change = change;
          entry.flash_colour = kPoisonFlash;
          entry.number = number;
          entry.is_damage = 1;
          entry.preeffect_id = kPoisonPreeffect;
          entry.log_texts.push_back(format_poison_line(unit.colored_name(), number));
          batches[0].push_back(std::move(entry));
          added = true;
        }
      }
    }
    removed_ids_t ended_ids;
    if (unit.conditions.tick(condition_flag != 0, ended_ids)) system.refresh_status(unit);
    // Kept for report_ended, so that these lines come after the damage has been shown.
    if (ended_ids) ended.push_back({unit.weak_from_this(), std::move(*ended_ids)});
  } else if (unit.conditions.clear()) {
    system.refresh_status(unit);
  }
  unit.conditions.recompute_mask();
  return added;
}

void condition_phase_t::play_batch(batch_t& batch) {
  std::map<unit_t*, std::pair<std::shared_ptr<unit_t>, std::set<int>>> preeffects;
  for (change_t& entry : batch) {
    std::shared_ptr<unit_t> unit = entry.unit.lock();
    if (!unit) continue;
    const float old_hp = unit->points[0];
    const bool had_conditions = !unit->conditions.empty();
    unit->set_points({limited(unit->points[0], entry.hp_change, unit->max_points[0]),
                      limited(unit->points[1], entry.mp_change, unit->max_points[1])});
    const bool fell = unit->points[0] < 1.0f;
    if (had_conditions && unit->conditions.empty()) system.refresh_status(*unit);
    // The timer takes the longest wait in the batch, not the sum: three damaged units still hold
    // the next batch back for 1.5 seconds.
    play_timer = std::max(play_timer, 0.5);
    if (!entry.is_damage && !fell) {
      if (entry.show_hp_recovery) system.pop_number(kHpPop, entry.number, *unit);
      else if (entry.show_mp_recovery) system.pop_number(kMpPop, entry.number, *unit);
    } else {
      system.pop_hp_gauge(*unit, old_hp, unit->points[0]);
      system.pop_number(kDamagePop, entry.number, *unit);
      unit->speak(fell ? kFallSituation : kHurtSituation);
      system.play_damage(*unit, 0.5, entry.flash_colour);
      play_timer = std::max(play_timer, 1.5);
    }
    if (entry.preeffect_id != 0) {
      // The set launches the same effect once per unit and batch, however many entries ask for it.
      // The shared pointer beside it keeps the unit alive until the launches after the loop.
      auto& slot = preeffects[unit.get()];
      slot.first = unit;
      slot.second.insert(entry.preeffect_id);
    }
    if (fell) {
      unit->push_job<job::burial_outfit_t>(std::uint8_t{1});
      if (unit->group == 2) {
        unit->flush_result();
        system.count_kill();
        // A new dear state is only drawn for while none is active. A negative dear_value looks up
        // row 0.
        if (!system.dear_active) {
          const dear_row_t* row = find_dear_row(std::max(system.dear_value, 0));
          if (row && row->chance > action_uniform()) system.set_dear(row->threshold);
        }
        D3DXVECTOR3 target = unit->position;
        target.x += geometry::enemy_cell_x / 2;
        if (unit->info.centre != 0) target.z -= unit->info.centre * geometry::party_cell_z;
        unit->push_job<job::retreat_t>((unit->info.flags & 0x20u) ? 1 : 2, target);
      }
    }
    if (log_drawer_t* log = system.log())
      for (const auto& text : entry.log_texts) log->push_formatted(text);
  }
  for (auto& [raw, slot] : preeffects)
    for (int id : slot.second) system.launch_preeffect(id, *slot.first);
}

void condition_phase_t::report_ended() {
  log_drawer_t* log = system.log();
  for (auto& entry : ended) {
    std::shared_ptr<unit_t> unit = entry.unit.lock();
    if (!unit || !unit->alive() || !log) continue;
    // std::unique drops only neighbouring duplicates, so the ids are sorted first: 7, 3, 7 becomes
    // 3, 7.
    std::sort(entry.ids.begin(), entry.ids.end());
    entry.ids.erase(std::unique(entry.ids.begin(), entry.ids.end()), entry.ids.end());
    log_condition_names(system, unit->colored_name(), kEndedText, entry.ids, condition_kind_t::any, kEndedClose);
  }
  ended.clear();
}

void condition_phase_t::step(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  play_timer -= context.elapsed;
  if (play_timer > 0) return;
  while (!batches.empty()) {
    // The batch leaves the queue before it is played, and a batch that sets the timer ends this
    // step. One that sets none, for instance because its units are gone, lets the loop go straight
    // on to the next.
    batch_t batch = std::move(batches.front());
    batches.pop_front();
    play_batch(batch);
    if (play_timer > 0) return;
  }
  report_ended();
  next();
}

}  // namespace velmora::battle
