/*
 * Glides the battle camera to a setting over a duration, with a curve shaping the progress. A
 * request first yields to the priority camera, then stops the running mover, and either sets the
 * camera at once or registers a new mover that advances each frame until it lands and removes
 * itself.
 */
#include "battle/camera/camera_mover_b.h"

#include <cmath>

namespace velmora::battle {

namespace {

constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f;

float wrap(float v) { return v - kTwoPi * std::floor(v / kTwoPi); }

float blend(float from, float to, double g) {
  return static_cast<float>(static_cast<double>(from) + (static_cast<double>(to) - from) * g);
}

}  // namespace

float yaw_difference(float from, float to) {
  float a = wrap(to + kPi) - kPi;
  const float b = wrap(from + kPi) - kPi;
  if (a < b) a += kTwoPi;
  return wrap(a - b + kPi) - kPi;
}

void system_t::camera_mover_b::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  elapsed += context.elapsed;
  camera_setting_t& camera = system.scene.camera;
  if (duration > elapsed) {
    const double g = curve.evaluate(elapsed / duration);
    camera.target_x = blend(start.target_x, target.target_x, g);
    camera.target_y = blend(start.target_y, target.target_y, g);
    camera.target_z = blend(start.target_z, target.target_z, g);
    camera.pitch = blend(start.pitch, target.pitch, g);
    camera.distance = blend(start.distance, target.distance, g);
    camera.yaw = static_cast<float>(start.yaw + g * yaw_difference(start.yaw, target.yaw));
    return;
  }
  // Assigning the target drops rounding errors and any full turn left in the blended yaw.
  camera = target;
  // The slot is cleared only if it still names this mover, so a successor stays registered.
  if (system.camera_mover.lock().get() == this) system.camera_mover.reset();
  suicide();
}

}  // namespace velmora::battle

namespace velmora::battle {

void system_t::stop_camera_mover() {
  // The local reference keeps the mover alive until suicide returns.
  std::shared_ptr<advancer::advancable_t> current = camera_mover.lock();
  camera_mover.reset();
  if (auto* mover = dynamic_cast<suicidable_t*>(current.get())) mover->suicide();
}

void system_t::move_camera_b(const camera_setting_t& setting, const curve_t& curve, double duration) {
  if (priority_camera && priority_camera->owner) {
    // Captured by value because it runs after this call has returned; a later request overwrites
    // it.
    priority_camera->pending = [setting, curve, duration](system_t& battle) {
      battle.move_camera_b(setting, curve, duration);
    };
    return;
  }
  // Needed before the immediate set too, or the old mover would overwrite the camera at its next
  // advance.
  stop_camera_mover();
  if (duration <= 0) {
    scene.camera = setting;
    return;
  }
  auto mover = std::make_shared<camera_mover_b>(*this, setting, curve, duration);
  camera_mover = mover;
  advancables.add(mover);
  owned.add(mover);
}

}  // namespace velmora::battle
