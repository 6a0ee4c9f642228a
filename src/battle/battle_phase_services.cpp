// What the battle does for its phases: hiding the hit and kill counters, the kill count
// with the party's best kill chain, taking back the effect each turn removes, and launching
// effects on units.
#include "battle/battle_presentation.h"
#include "battle/battle_system.h"
#include "battle/presentation/counter_drawer.h"
#include "battle/unit/unit.h"
#include "framework/effect/effect_environment.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

namespace {

constexpr int kTurnEffect = 2500;

}  // namespace

void system_t::hide_hit_and_kill() {
  if (hit_drawer) hit_drawer->shown = false;
  if (kill_drawer) kill_drawer->shown = false;
}

void system_t::count_kill() {
  phase_host_t::count_kill();
  if (raw_party && kill_count > raw_party->GetMaxKillCount()) raw_party->records().max_kill = kill_count;
}

void system_t::take_effect_2500_from_all() {
  raw_units->walk([](const std::shared_ptr<unit_t>& u) {
    u->take_granted_effect(kTurnEffect);
    return true;
  });
}

void system_t::launch_preeffect(int id, unit_t& unit) {
  const std::shared_ptr<unit_t> self = unit.shared_from_this();
  effect_table.make_preeffect(id)->launch_between(self, self);
}

void system_t::launch_unit_effect(int key, unit_t& unit, std::uint32_t, int grant_id, int grant_mode) {
  preeffect_t launch;
  launch.request.number = key;
  effect_table.compile(launch);
  if (launch.request.number == 0) return;
  D3DXVECTOR3 at = unit.position;
  at.y += unit.info.height * unit.info.scale * 0.5f;
  launch.request.position = at;
  launch.request.target = at;
  std::shared_ptr<CEffect> effect = effect::launch_shared_effect(launch.request);
  if (effect && unit.alive()) unit.grant_effect(grant_id, effect, at - unit.position, grant_mode);
}

}  // namespace velmora::battle
