// The battle camera's movers and the priority camera. A mover carries the live camera
// setting towards a target while the battle clock runs: the approach covers a fixed part of
// what is left every 1/60 s, the timed glide follows an easing curve over a duration. At most
// one mover runs; the battle keeps it by weak reference and its owner list owns it. The
// priority camera lets one unit's timeline own the camera: other requests wait in its slot
// (the newest only) and are replayed when it is given back.
#pragma once

#include <memory>

#include "battle/battle_system.h"
#include "battle/unit/curve.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class system_t::camera_mover_t : public suicidable_t, public advancer::advancable_t {
 public:
  explicit camera_mover_t(system_t& system) : system(&system) {}
  system_t* system;

 protected:
  // The battle forgets the mover and the owner list lets it go (which may destroy it).
  void arrive();
};

class system_t::camera_mover_a : public camera_mover_t {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  camera_mover_a(system_t& system, float rate, const camera_setting_t& target)
      : camera_mover_t(system), rate(rate), target(target) {}
  void advance(const advancer::advance_context_t& context) override;
  float rate;
  camera_setting_t target;
  double accumulator = 0;
};

class system_t::camera_mover_b : public camera_mover_t {
 public:
  camera_mover_b(system_t& system, const camera_setting_t& target, const curve_t& curve, double duration)
      : camera_mover_t(system), start(system.scene.camera), target(target), curve(curve), duration(duration) {}
  void advance(const advancer::advance_context_t& context) override;
  camera_setting_t start;
  camera_setting_t target;
  curve_t curve;
  double elapsed = 0;
  double duration;
};

struct system_t::priority_camera_t {
  // A request that waits while another unit holds the camera; `apply` makes it.
  struct param_t {
    virtual ~param_t() = default;
    virtual void apply(system_t& system) = 0;
  };
  struct param_a : param_t {
    param_a(const camera_setting_t& setting, float speed) : setting(setting), speed(speed) {}
    void apply(system_t& system) override { system.move_camera_a(nullptr, setting, speed); }
    camera_setting_t setting;
    float speed;  // as the caller gave it, NaN included
  };
  struct param_b : param_t {
    param_b(const camera_setting_t& setting, const curve_t& curve, double duration)
        : setting(setting), curve(curve), duration(duration) {}
    void apply(system_t& system) override { system.move_camera_b(setting, curve, duration); }
    camera_setting_t setting;
    curve_t curve;
    double duration;
  };

  const camera_key_t* owner = nullptr;  // none: the record holds nothing back
  std::unique_ptr<param_t> pending;
};

// The rate of an approach for a speed: speed² × 0.2 (0.2 for NaN), at least the float epsilon.
float camera_rate(float speed);

// The shortest turn from one yaw to another, in [-pi, pi).
float yaw_difference(float from, float to);

}  // namespace velmora::battle
