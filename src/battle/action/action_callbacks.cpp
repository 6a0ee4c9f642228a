/*
 * Carries out the small jobs an action's timeline steps hold. The camera objects lock their
 * captured units when they run and ask the battle for a setting, with a fallback when the unit is
 * gone; some first start the blur on the unit, others place a fixed blur at the setting they
 * receive. The unit callbacks check the step's owner for null and then change its motion, the
 * priority camera, the grid's cell offset or the log. State passes between steps through shared
 * pointers: the flag written when a run starts decides later whether the idle motion is played.
 */
#include "battle/action/action_callbacks.h"

#include "battle/battle_system.h"
#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/preeffect.h"
#include "battle/presentation/pops.h"
#include "battle/unit/unit.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr int kMarkImage = 400;
constexpr float kMarkScale = 0.05f;
constexpr std::int32_t kMarkText = 78;
constexpr double kPrediction = 0.5;
constexpr float kMoveThreshold = 0.01f;

// The row's height is multiplied by the unit's scale, so a height of 2 at scale 1.5 puts the head
// 3 above the feet.
float unit_height(const unit_t& unit) { return unit.info.height * unit.info.scale; }

// The fixed close-up blur below the target of a computed setting; the setting goes on as it is.
camera_setting_t blurred(system_t& system, const camera_setting_t& setting) {
  system.close_up_blur_at(setting);
  return setting;
}

// Callers pass the result of lock() unchecked: a null or dead unit, or a battle outside close-up
// mode, leaves the blur alone.
void blur_on(system_t& system, const std::shared_ptr<unit_t>& unit) {
  if (system.close_up_active() && unit && unit->alive()) system.capture_hyper_blur(unit);
}

}  // namespace

camera_setting_t frame_units::operator()(system_t& system) const {
  return system.camera_for_unit_refs(units, 1, true);
}

camera_setting_t frame_actor_and_targets::operator()(system_t& system) const {
  const std::shared_ptr<unit_t> unit = actor.lock();
  blur_on(system, unit);
  // Without the actor only the live targets are framed.
  if (!unit) return system.camera_for_unit_refs(targets, kind, true);
  return system.camera_for_actor_and_targets(*unit, point, targets, kind);
}

camera_setting_t frame_unit_at_point::operator()(system_t& system) const {
  const std::shared_ptr<unit_t> locked = unit.lock();
  blur_on(system, locked);
  if (!locked) return system.camera_for_points({}, kind, true);
  return system.camera_for_unit_point(*locked, point, kind);
}

camera_setting_t frame_unit::operator()(system_t& given) const {
  system_t& asked = system ? *system : given;
  // Only existence is tested here, so a dead unit that is still in memory is framed like a living
  // one.
  const std::shared_ptr<unit_t> locked = unit.lock();
  return blurred(asked, locked ? asked.camera_for_unit(*locked, kind) : asked.camera_for_points({}, kind, true));
}

camera_setting_t frame_units_or_point::operator()(system_t& system) const {
  const std::shared_ptr<unit_t> locked = unit.lock();
  if (locked) return blurred(system, system.camera_for_units_or_point(units, kind, *locked, point));
  return blurred(system, system.camera_for_unit_refs(units, kind, true));
}

camera_setting_t frame_points::operator()(system_t& system) const {
  return blurred(system, system.camera_for_points(points, kind, true));
}

camera_setting_t frame_unit_and_points::operator()(system_t& system) const {
  std::vector<D3DXVECTOR3> none;
  // The reference binds to the shared list when there is one, so points pushed below stay in it: a
  // list of 3 points holds 5 after one run. Without a list the local one takes its place.
  std::vector<D3DXVECTOR3>& list = points ? *points : none;
  const std::shared_ptr<unit_t> locked = unit.lock();
  if (flag != 0 && locked && locked->alive()) {
    D3DXVECTOR3 head = locked->position;
    head.y += unit_height(*locked);
    list.push_back(locked->position);
    list.push_back(head);
  }
  return blurred(system, system.camera_for_points(list, kind, true));
}

camera_setting_t frame_live_unit::operator()(system_t& system) const {
  const std::shared_ptr<unit_t> locked = unit.lock();
  if (!locked || !locked->alive()) return camera_setting_t{NAN, 0, 0, 0, 0, 0};
  return system.camera_for_unit_point(*locked, locked->predict_position(kPrediction), locked->group);
}

void take_priority_camera::operator()(const std::shared_ptr<unit_t>& owner) const {
  if (owner && owner->system) owner->system->take_priority_camera(*owner);
}

void return_priority_camera::operator()(const std::shared_ptr<unit_t>& owner) const {
  // With `system` set the owner is never used, not even when the captured unit is gone; the call
  // then ends without returning anything.
  if (system) {
    if (const std::shared_ptr<unit_t> locked = unit.lock()) system->return_priority_camera(*locked);
    return;
  }
  if (owner && owner->system) owner->system->return_priority_camera(*owner);
}

void clear_cell_offset::operator()(const std::shared_ptr<unit_t>& owner) const {
  if (!owner || !owner->system) return;
  // The offset is found by the first column and row of the unit's cell box, not of its drawn box.
  if (grid_manager_t* grid = owner->system->grid()) grid->remove_cell_offset({owner->cell_box.x0, owner->cell_box.y0});
}

void pop_mark::operator()(const std::shared_ptr<unit_t>& owner) const {
  if (!owner || !system) return;
  D3DXVECTOR3 at = owner->position;
  at.y += unit_height(*owner);
  pop_icon(kMarkImage, *system, system->scene.drawables(), at, kMarkScale);
  if (log_drawer_t* log = system->log()) log->push(get_bt_text(kMarkText));
}

void play_star_motion::operator()(const std::shared_ptr<unit_t>& owner) const {
  // The flag is read when this step runs, so the step that starts the run must come first. A
  // missing or zero flag leaves the current motion playing.
  if (owner && flag && *flag) owner->play_motion("*", 0.0, true);
}

void run_if_moved::operator()(const std::shared_ptr<unit_t>& owner) const {
  if (!owner || (need_alive && !owner->alive())) return;
  const D3DXVECTOR3 d = owner->position - point;
  // The flag is written only past the threshold; at a distance of 0.01 or less it keeps its
  // earlier value.
  if (D3DXVec3Length(&d) > kMoveThreshold) {
    const bool started = owner->play_motion("run", 0.0, false);
    if (flag) *flag = started ? 1 : 0;
  }
}

void take_position_of::operator()(const std::shared_ptr<unit_t>&) {
  // The handle is dropped before the checks, so it is released even when one of the units is gone
  // or dead.
  held.reset();
  const std::shared_ptr<unit_t> moved = a.lock(), model = b.lock();
  if (!moved || !model || !moved->alive() || !model->alive()) return;
  moved->position = model->position;
  moved->update_model_position();
}

void launch_preeffect::operator()(const std::shared_ptr<unit_t>& owner) const {
  if (launcher && system) launcher->fire(*system, owner, targets);
}

void highlight_area::operator()(const std::shared_ptr<unit_t>&) const {
  if (!system || !system->grid()) return;
  // The grid keeps the highlight; the handle is not kept, so it fades from here on.
  system->grid()->add_area_highlight(area_target_t{target.cell, target.points});
}

}  // namespace velmora::battle
