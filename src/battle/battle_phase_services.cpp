// What the battle does for its phases: hiding the hit and kill counters, the kill count
// with the party's best kill chain, taking back the effect each turn removes, and launching
// effects on units.
#include "battle/battle_presentation.h"
#include "battle/battle_system.h"
#include "battle/presentation/counter_drawer.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/log.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

// Clears just the shown flags; the drawers themselves stay, and one that does not exist is
// skipped.
void system_t::hide_hit_and_kill() {
  if (hit_drawer) hit_drawer->shown = false;
  if (kill_drawer) kill_drawer->shown = false;
}

void system_t::count_kill() {
  // The base class goes first so that the comparison below reads kill_count after its update. A
  // count of 5 against a best of 4 stores 5; a count of 4 changes nothing.
  phase_host_t::count_kill();
  if (raw_party && kill_count > raw_party->GetMaxKillCount()) raw_party->records().max_kill = kill_count;
}

void system_t::take_effect_2500_from_all() {
  if (raw_units) raw_units->take_effect_2500_from_all();
}

void system_t::launch_preeffect(int id, unit_t& unit) {
  // The unit must already be owned by a shared_ptr, or shared_from_this throws. The unit is both
  // source and target of the launch.
  const std::shared_ptr<unit_t> self = unit.shared_from_this();
  effect_table.make_preeffect(id)->launch_between(self, self);
}

void system_t::launch_hit_preeffect(int code, int element, const std::shared_ptr<unit_t>& actor,
                                    const std::shared_ptr<unit_t>& target) {
  // Two ways to have no effect: code 0 ends here, and a preeffect whose request number is 0 is
  // dropped below before it is logged or launched.
  if (code == 0) return;
  const std::shared_ptr<preeffect_t> hit = effect_table.make_preeffect(code, element);
  if (hit->request.number == 0) return;
  // A null actor or target is logged as kind 0, and the launch still receives the null pointer.
  LogPrint("battle hit effect: %d from unit %d on unit %d", hit->request.number, actor ? actor->info.kind : 0,
           target ? target->info.kind : 0);
  if (target) log_effect_view(hit->request.number, *target);
  hit->launch_between(actor, target);
}

void system_t::launch_unit_effect(int key, unit_t& unit, std::uint32_t random, int grant_id, int grant_mode) {
  const std::shared_ptr<unit_t> self = unit.shared_from_this();
  // A target record for one unit: its half-height point serves as both the centre and the single
  // position.
  launch_target_t record;
  record.units.push_back(self);
  record.centre = unit.half_height_point();
  record.positions.push_back(record.centre);
  const std::shared_ptr<preeffect_launcher_t> launcher =
      effect_table.make_default_launcher(*this, key, record, self, 0.0f, random);
  // The grant fields must be set before fire, which launches with the launcher as it then stands.
  launcher->grant_id = grant_id;
  launcher->grant_mode = grant_mode;
  launcher->fire(*this, self, record.units);
}

}  // namespace velmora::battle
