// The screen quake: for a while the battle camera is displaced each frame by a random offset
// whose length fades from a starting strength to nothing along an easing curve. It counts
// only while the battle clock runs; while the clock stands it keeps shaking at its last
// length. It removes itself when its time is up.
#pragma once

#include <memory>

#include "battle/camera/camera_modifier.h"
#include "battle/unit/curve.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class system_t;

class quake_t : public camera_modifier_t, public advancer::advancable_t, public suicidable_t {
 public:
  quake_t(double duration, float strength, const curve_t& curve);
  void advance(const advancer::advance_context_t& context) override;
  // A random direction from the shared generator, at the current length.
  void displace(D3DXVECTOR3& position) override;

  double progress = 0;
  double rate;  // 1 / duration; the largest double for a duration of 0
  float strength;
  float current = 0;  // 0 until the first advance
  curve_t curve;
};

// A quake of the duration and strength fading linearly; the caller registers it.
std::shared_ptr<quake_t> make_quake(double duration, float strength);
// Registers a quake with the battle: its camera modifiers, its advancing objects and its
// owner list (which the quake leaves when it ends).
void start_quake(system_t& system, const std::shared_ptr<quake_t>& quake);

}  // namespace velmora::battle
