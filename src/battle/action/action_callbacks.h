// The function objects an action's timelines carry. Camera placements decide where the
// battle camera goes at a moment of the action (a setting whose target x is NaN leaves the
// camera where it is); in close-up mode most of them also start the hyper blur. Unit
// callbacks do one small thing for the timeline's unit or for the battle when their step
// begins. Units are captured weakly and locked when the object runs; copies share what the
// captures share (shared lists, flags and holders). A callback that acts on its unit does
// nothing once the unit has left the battle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/action/action.h"
#include "battle/camera/camera_framing.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

class system_t;
class unit_t;
struct preeffect_launcher_t;

using weak_units_t = std::vector<std::weak_ptr<unit_t>>;

// ---- camera placements ----

// The live units of the list (kind 1 when none lives). No blur.
struct frame_units {
  weak_units_t units;
  camera_setting_t operator()(system_t& system) const;
};

// The actor at the point and the live targets; in close-up mode the blur follows a live actor.
struct frame_actor_and_targets {
  std::weak_ptr<unit_t> actor;
  D3DXVECTOR3 point{0, 0, 0};
  weak_units_t targets;
  int kind = 0;
  camera_setting_t operator()(system_t& system) const;
};

// The unit at the point; in close-up mode the blur follows it while it lives.
struct frame_unit_at_point {
  std::weak_ptr<unit_t> unit;
  D3DXVECTOR3 point{0, 0, 0};
  int kind = 0;
  camera_setting_t operator()(system_t& system) const;
};

// The unit, then the close-up blur at the result. With `system` set, that battle is asked
// instead of the one the step hands over.
struct frame_unit {
  std::weak_ptr<unit_t> unit;
  int kind = 0;
  system_t* system = nullptr;
  camera_setting_t operator()(system_t& given) const;
};

// The live units of the list, or the unit at the point when none lives; then the blur.
struct frame_units_or_point {
  weak_units_t units;
  int kind = 0;
  std::weak_ptr<unit_t> unit;
  D3DXVECTOR3 point{0, 0, 0};
  camera_setting_t operator()(system_t& system) const;
};

// The points; then the blur.
struct frame_points {
  std::vector<D3DXVECTOR3> points;
  int kind = 0;
  camera_setting_t operator()(system_t& system) const;
};

// The shared points, first given the unit's feet and head when the flag is set and the unit
// lives (appended to the shared list itself); then the blur.
struct frame_unit_and_points {
  std::int32_t flag = 0;
  std::weak_ptr<unit_t> unit;
  std::shared_ptr<std::vector<D3DXVECTOR3>> points;
  int kind = 0;
  camera_setting_t operator()(system_t& system) const;
};

// The unit where it will stand 0.5 s from now, framed for its own side; no move once it is
// gone. No blur.
struct frame_live_unit {
  std::weak_ptr<unit_t> unit;
  camera_setting_t operator()(system_t& system) const;
};

// ---- unit callbacks ----

// Drops its copy of the handle: the object lives on only while someone else holds it.
struct release_held {
  std::shared_ptr<void> held;
  void operator()(const std::shared_ptr<unit_t>&) { held.reset(); }
};

// Empties a handle the presentation keeps.
struct release_held_ref {
  std::shared_ptr<std::shared_ptr<void>> holder;
  void operator()(const std::shared_ptr<unit_t>&) const {
    if (holder) holder->reset();
  }
};

struct take_priority_camera {
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// Gives the priority camera back when the unit (the owner, or the captured unit) holds it;
// the request that waited is then made.
struct return_priority_camera {
  system_t* system = nullptr;
  std::weak_ptr<unit_t> unit;  // with `system`: acts for this unit
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// Removes the grid's offset of the unit's cell.
struct clear_cell_offset {
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// The miss mark over the unit's head with its log line (battle text 78).
struct pop_mark {
  system_t* system = nullptr;
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// The idle motion, looping, when `run_if_moved` started the run.
struct play_star_motion {
  std::shared_ptr<std::uint8_t> flag;
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// Starts "run" when the unit stands more than 0.01 from the point, and notes in the flag
// whether it started; with `need_alive`, only for a living unit.
struct run_if_moved {
  std::shared_ptr<std::uint8_t> flag;
  D3DXVECTOR3 point{0, 0, 0};
  bool need_alive = false;
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// Drops the held handle, then puts A where B stands when both live.
struct take_position_of {
  std::shared_ptr<void> held;
  std::weak_ptr<unit_t> a, b;
  void operator()(const std::shared_ptr<unit_t>&);
};

// Fires the launcher with the owner as the actor (as it is: empty once gone) at the targets.
struct launch_preeffect {
  std::shared_ptr<preeffect_launcher_t> launcher;
  weak_units_t targets;
  system_t* system = nullptr;
  void operator()(const std::shared_ptr<unit_t>& owner) const;
};

// Highlights one cell at each point of the record; the grid keeps the highlight.
struct highlight_area {
  system_t* system = nullptr;
  target_info_t target;
  void operator()(const std::shared_ptr<unit_t>&) const;
};

}  // namespace velmora::battle
