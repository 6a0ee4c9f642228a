// Until the battle actions exist, resolving changes nothing and presenting does the least
// that lets a battle go on: a reinforcement call calls, and an attack on a unit of the other
// side takes the skill's power from its HP (popping the number up, the target flinching) (a fallen enemy's defeat is tallied).
#include "battle/action/action.h"

#include <algorithm>

#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"

namespace velmora::battle {

namespace {
constexpr std::uint32_t kCallFlag = 0x80000;
constexpr int kDamagePopUp = 110;
constexpr double kDamageHold = 0.5;
}  // namespace

void resolve_actions(phase_host_t&, action_list_t&, int, bool) {}

void apply_actions(action_list_t& actions, phase_host_t& system, int, bool, int) {
  unit_manager_t* units = system.units();
  for (const action_t& action : actions) {
    const std::shared_ptr<unit_t>& subject = action.subject;
    if (!subject || !subject->alive()) continue;
    if (action.row.flags_b & kCallFlag) {
      system.summon(*subject, action.target.cell, 0.0);
      continue;
    }
    if (action.confused || !units || action.row.power <= 0) continue;
    std::shared_ptr<unit_t> target = units->find_unit_at(action.target.cell);
    if (!target || !target->alive() || target->side == subject->side) continue;
    const int damage = std::max(action.row.power, 1);
    target->hp = std::max(target->hp - static_cast<float>(damage), 0.0f);
    system.pop_number(kDamagePopUp, damage, *target);
    system.play_damage(*target, kDamageHold, 0);
    if (!target->alive() && !target->is_party()) {
      target->pending_result = true;
      system.record_defeat(*target);
    }
  }
}

}  // namespace velmora::battle
