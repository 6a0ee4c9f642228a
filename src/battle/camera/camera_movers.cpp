/*
 * Moves the battle camera and settles whose request may move it. move_camera_a and move_camera_b
 * first check the priority slot; a request that may not pass is parked there and replayed by
 * release_priority_camera. One that passes either writes scene.camera at once or leaves a mover to
 * change it from advance while the clock flag is set. A new mover is started after the old one is
 * stopped, since camera_mover refers to a single one.
 */
#include "battle/camera/camera_movers.h"

#include <cfloat>
#include <cmath>

namespace velmora::battle {

namespace {

constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f;

float wrap(float v) { return v - kTwoPi * std::floor(v / kTwoPi); }

float blend(float from, float to, double g) {
  return static_cast<float>(static_cast<double>(from) + (static_cast<double>(to) - from) * g);
}

bool clock_runs(const advancer::advance_context_t& context) {
  return (context.flags & advancer::advance_context_t::kClockRuns) != 0;
}

}  // namespace

// Speed 1 gives 0.2 and speed 2 gives 0.8; from about 2.24 up the rate reaches 1, which
// move_camera_a treats as a jump. Squaring drops the sign.
float camera_rate(float speed) {
  const float s = std::isnan(speed) ? 1.0f : speed * speed;
  const float rate = s * 0.2f;
  return rate < FLT_EPSILON ? FLT_EPSILON : rate;
}

// From 3 to -3, b is 3 and a is raised from -3 to 3.283, so the result is 0.283: forward through
// pi instead of 6 back.
float yaw_difference(float from, float to) {
  float a = wrap(to + kPi) - kPi;
  const float b = wrap(from + kPi) - kPi;
  if (a < b) a += kTwoPi;
  return wrap(a - b + kPi) - kPi;
}

void system_t::camera_mover_t::arrive() {
  // A mover that was already replaced must not clear the reference to its successor.
  if (system->camera_mover.lock().get() == this) system->camera_mover.reset();
  suicide();  // may destroy the mover
}

void system_t::camera_mover_a::advance(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  accumulator += context.elapsed;
  // Fixed steps keep the approach independent of the frame rate: 0.04 s runs two steps and carries
  // about 0.0067 s over. At rate 0.2 those steps leave 0.8, then 0.64 of the distance.
  while (accumulator >= kStep) {
    accumulator -= kStep;
    camera_setting_t camera = system->scene.camera;
    bool changed = false;
    for (auto field : {&camera_setting_t::target_x, &camera_setting_t::target_y, &camera_setting_t::target_z,
                       &camera_setting_t::pitch, &camera_setting_t::distance}) {
      float& value = camera.*field;
      if (value == target.*field) continue;
      value = value + (target.*field - value) * rate;
      changed = true;
    }
    // Exact comparisons: a difference too small to move a value keeps the mover stepping
    // until it is retargeted or replaced.
    if (camera.yaw != target.yaw) {
      camera.yaw = camera.yaw + rate * yaw_difference(camera.yaw, target.yaw);
    } else if (!changed) {
      arrive();
      return;
    }
    system->scene.camera = camera;
  }
}

void system_t::camera_mover_b::advance(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  elapsed += context.elapsed;
  camera_setting_t& camera = system->scene.camera;
  if (duration > elapsed) {
    // Values are computed from the stored start, not from the last frame, so rounding does not
    // build up. A yaw that ran past pi gets the target's own number on arrival.
    const double g = curve.evaluate(elapsed / duration);
    camera.target_x = blend(start.target_x, target.target_x, g);
    camera.target_y = blend(start.target_y, target.target_y, g);
    camera.target_z = blend(start.target_z, target.target_z, g);
    camera.pitch = blend(start.pitch, target.pitch, g);
    camera.distance = blend(start.distance, target.distance, g);
    camera.yaw = static_cast<float>(start.yaw + g * yaw_difference(start.yaw, target.yaw));
    return;
  }
  camera = target;
  arrive();
}

void system_t::stop_camera_mover() {
  // The local strong reference keeps the mover alive until its suicide call has returned.
  std::shared_ptr<camera_mover_t> current = camera_mover.lock();
  camera_mover.reset();
  if (current) current->suicide();
}

void system_t::start_camera_mover(const std::shared_ptr<camera_mover_t>& mover) {
  camera_mover = mover;
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(mover));
  owned.add(mover);
}

void system_t::move_camera_a(const camera_key_t* key, const camera_setting_t& setting, float speed) {
  if (priority_camera && priority_camera->owner && priority_camera->owner != key) {
    priority_camera->pending = std::make_unique<priority_camera_t::param_a>(setting, speed);
    return;
  }
  const float rate = camera_rate(speed);
  if (rate >= 1.0f) {
    stop_camera_mover();
    scene.camera = setting;
    return;
  }
  // A running approach is retargeted (its accumulator goes on); a timed glide stops where it is.
  if (auto running = std::dynamic_pointer_cast<camera_mover_a>(camera_mover.lock())) {
    running->target = setting;
    running->rate = rate;
    return;
  }
  stop_camera_mover();
  start_camera_mover(std::make_shared<camera_mover_a>(*this, rate, setting));
}

void system_t::move_camera_b(const camera_setting_t& setting, const curve_t& curve, double duration) {
  if (priority_camera && priority_camera->owner) {
    priority_camera->pending = std::make_unique<priority_camera_t::param_b>(setting, curve, duration);
    return;
  }
  stop_camera_mover();
  if (duration <= 0) {
    scene.camera = setting;
    return;
  }
  start_camera_mover(std::make_shared<camera_mover_b>(*this, setting, curve, duration));
}

void system_t::acquire_priority_camera(const camera_key_t* key) {
  if (priority_camera && priority_camera->owner == key) return;
  release_priority_camera(false);  // the request that waited for the former owner is made
  priority_camera = std::make_unique<priority_camera_t>();
  priority_camera->owner = key;
}

bool system_t::release_priority_camera(bool discard) {
  if (!priority_camera) return false;
  // The slot is emptied before the parked request runs; with the owner still set, the request
  // would be parked again.
  std::unique_ptr<priority_camera_t::param_t> pending = std::move(priority_camera->pending);
  priority_camera.reset();
  if (!discard && pending) pending->apply(*this);
  return true;
}

camera_setting_t system_t::party_side_camera() {
  camera_setting_t camera = default_camera();
  const float d = camera.distance;
  const float f = raw_grid->zoom;
  // At zoom 1 the distance grows by the root of 2.5, about 1.58; otherwise by the root of twice
  // the zoom, so zoom 2 doubles it.
  camera.distance = f == 1.0f ? std::sqrt(d * d * 2.5f) : std::sqrt(d * d * f * 2.0f);
  camera.target_x -= 5.0f;
  return camera;
}

bool system_t::look_to_pc(float speed) {
  if (running_phase_id() > 2) return false;
  // With the null key this request waits behind a priority owner, and the result is still true.
  move_camera_a(nullptr, party_side_camera(), speed);
  intro_camera_on = false;
  return true;
}

}  // namespace velmora::battle
