/*
 * Gives the host's default answers: the two spawning calls return an empty result, the outcome is
 * worked out from the living units unless the core holds a decision, and each side's focus token
 * is shared among its holders.
 */
#include "battle/phase/phase_host.h"

#include "battle/enemy/reinforcements.h"
#include "battle/unit/unit_manager.h"
#include "framework/core.h"

namespace velmora::battle {

spawned_t phase_host_t::call_reinforcement(const unit_t&, grid_t) { return {}; }

spawned_t phase_host_t::spawn_enemy_in_free_cell(const box_t&, grid_t, const unit_row_t&, const unit_record_t&, bool) {
  return {};
}

std::int32_t phase_host_t::judge_outcome() {
  const std::int32_t decided = core().result;
  if (decided >= -1) return decided;
  bool party = false, enemy = false;
  if (unit_manager_t* list = units()) {
    list->walk([&](const std::shared_ptr<unit_t>& u) {
      if (!u->alive()) return true;
      if (u->is_party()) party = true;
      else if (!marked_only || u->extra_flag) enemy = true;
      // The walk can stop once both sides have a living unit.
      return !(party && enemy);
    });
  }
  if (!party) return -1;
  return enemy ? -2 : 1;
}

std::shared_ptr<int> phase_host_t::status_focus(int side, bool fresh) {
  // Only a weak reference is kept, so a token dies with its last holder.
  std::weak_ptr<int>& slot = focus_[side == 1 ? 1 : 2];
  if (!fresh)
    if (std::shared_ptr<int> live = slot.lock()) return live;
  auto token = std::make_shared<int>(side);
  slot = token;
  return token;
}

}  // namespace velmora::battle
