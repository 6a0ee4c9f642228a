// The battle camera's timed glide: from the setting it found to a target over a duration,
// along an easing curve, the yaw by the shorter way round. It runs while the battle's clock
// runs, writes the whole setting each frame, and on arrival writes the target and ends itself.
#pragma once

#include "battle/battle_system.h"
#include "battle/unit/curve.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class system_t::camera_mover_b : public advancer::advancable_t, public suicidable_t {
 public:
  camera_mover_b(system_t& system, const camera_setting_t& target, const curve_t& curve, double duration)
      : system(system), start(system.scene.camera), target(target), curve(curve), duration(duration) {}
  void advance(const advancer::advance_context_t& context) override;
  system_t& system;
  camera_setting_t start;
  camera_setting_t target;
  curve_t curve;
  double elapsed = 0;
  double duration;
};

// The shortest turn from one yaw to another, in [-pi, pi).
float yaw_difference(float from, float to);

}  // namespace velmora::battle
