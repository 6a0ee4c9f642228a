// The turn's presentation as far as it goes yet: each action starts at its scheduled time on
// its actor's timeline, and at its first hit the numbers pop up over the targets, the hurt
// flinch, a fallen party unit lies down, a unit knocked back stands on its new cell, and
// called and split-off units leap in.
#include "battle/action/action.h"

#include <algorithm>
#include <tuple>

#include "battle/action/formulas.h"
#include "battle/action/list_helpers.h"
#include "battle/action/schedule.h"
#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/frame_tick.h"
#include "core/log.h"
#include "gamedata/bt_tables.h"
#include "gamedata/heal_amount.h"

namespace velmora::battle {

namespace {
constexpr int kDamagePopUp = 110;
constexpr int kHpPopUp = 120;
constexpr int kMpPopUp = 130;
constexpr double kDamageHold = 0.5;
constexpr double kKnockBackSlide = 0.3;

// The outcome as far as it is carried here, shown at the action's first hit: entrances,
// step-backs, knock-back slides, numbers, flinches and falls. `actor` may have gone.
void show_outcome(phase_host_t& system, const action_t& action, const std::shared_ptr<unit_t>& actor,
                  const D3DXVECTOR3& away) {
  using response_t = action_t::response_t;
  if (action.reinforcements)
    for (const auto& [unit, value, delay] : *action.reinforcements)
      if (const std::shared_ptr<unit_t> called = unit.lock()) system.whelp_enemy(called, value, delay);
  if (action.outcome->splits_and_calls)
    for (const auto& entry : *action.outcome->splits_and_calls)
      if (const std::shared_ptr<unit_t> made = std::get<1>(entry).lock()) system.whelp_enemy(made, std::get<2>(entry), 0.0);
  if (action.outcome->step_backs)
    for (const auto& [unit, from, to] : *action.outcome->step_backs)
      if (const std::shared_ptr<unit_t> stepped = unit.lock()) stepped->set_display_cell({to.x0, to.y0});
  const std::int32_t preeffect =
      action.skill.preeffect == -1 ? (actor ? actor->info.preeffect : -1) : action.skill.preeffect;
  for (const response_t& record : action.outcome->responses) {
    const std::shared_ptr<unit_t> target = record.target.lock();
    if (target && record.cell_after.x != kUnsetField) {
      // A unit knocked back slides onto its new cell.
      target->set_display_cell(record.cell_after);
      move::straight_t::param_t slide;
      slide.duration = kKnockBackSlide;
      slide.end = target->display_position();
      target->start_straight_move(slide);
    }
    if (!target || record.amount == kUnsetField) continue;
    if (record.flags & response_t::kDamageRow) {
      if (record.amount <= 0) continue;
      system.pop_number(kDamagePopUp, record.amount, *target);
      if (actor) system.launch_hit_preeffect(preeffect, action.element, actor, target);
      system.play_damage(*target, kDamageHold, 0);
      // The unit falls at the hit that felled it: a fallen party unit lies down (enemies keep
      // their look), a fallen enemy leaves.
      const bool fell = (record.flags & response_t::kFell) != 0;
      if (fell) target->push_job<job::burial_outfit_t>(std::uint8_t{1});
      if (fell && !target->is_party()) {
        target->flush_result();
        target->push_job<job::retreat_t>((target->info.flags & 0x20u) ? job::kFadeOut : job::kSpinAway, away);
      }
    } else if (record.flags & (response_t::kRestoredHp | response_t::kRestoredMp)) {
      system.pop_number(record.flags & response_t::kRestoredHp ? kHpPopUp : kMpPopUp, record.amount, *target);
      // A healing skill shows its own effect on each unit it restores; the unit's plain hit
      // effect belongs to blows only.
      if (actor && action.skill.preeffect != -1)
        system.launch_hit_preeffect(action.skill.preeffect, action.element, actor, target);
    }
  }
}

}  // namespace

void action_t::apply(std::vector<action_t>& actions, phase_host_t& system, int group, bool dear_request, int) {
  // Every action gets its start on the turn's common clock first: actions on other cells
  // overlap, actions on the same cells wait for each other.
  schedule_actions(actions, group, dear_request);
  for (const action_t& action : actions) {
    const std::shared_ptr<unit_t> actor = action.actor.lock();
    if (!actor) continue;
    if (!action.outcome) continue;
    // The acting unit's timeline, each step at its moment from now on the unit's clock: at
    // its start the camera frames it and it takes the camera, at its first hit the outcome
    // is shown, at the end of its motion it gives the camera back.
    const action_times_t t = action_times(action, *actor);
    const double start = action.start_time;
    const double hit = start + t.pre + (action.skill_motion ? t.first_hit : 0.0);
    phase_host_t* host = &system;
    const int side = actor->group;
    actor->push_job<job::static_time_wait_t>(start);
    actor->push_job<job::callback_t>([host, side, start](unit_t& unit) {
      // Program runs and their tests follow when each action begins.
      LogPrint("battle action: unit %d begins at %.2f s, frame %ld", unit.info.kind, start, FrameState().ticks);
      host->frame_unit(unit, side);
      host->take_priority_camera(unit);
    });
    // Fallen enemies leave away from the action's centre, moved half a cell towards the
    // actor's opponents, the actor's centre offset removed.
    D3DXVECTOR3 away = action.target.center;
    away.x += actor->is_party() ? geometry::enemy_cell_x / 2 : -geometry::party_cell_x / 2;
    away = actor->remove_center_offset(away, 1.0f);
    actor->push_job<job::static_time_wait_t>(hit);
    actor->push_job<job::callback_t>(
        job::callback_t::function_t([host, shown = action, away](const std::shared_ptr<unit_t>& unit) {
          show_outcome(*host, shown, unit, away);
        }));
    actor->push_job<job::static_time_wait_t>(start + t.pre + t.length);
    actor->push_job<job::callback_t>([host](unit_t& unit) { host->return_priority_camera(unit); });
  }
}

}  // namespace velmora::battle
