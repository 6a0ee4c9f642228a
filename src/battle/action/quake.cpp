/*
 * Fades a random camera offset to nothing: each advance turns elapsed clock time into progress and
 * a current length, and each displacement spends that length in a freshly drawn direction.
 */
#include "battle/action/quake.h"

#include <cmath>
#include <limits>

#include "battle/battle_system.h"
#include "core/random.h"

namespace velmora::battle {

std::uint32_t camera_modifier_modified = 0;

quake_t::quake_t(double duration, float strength, const curve_t& curve)
    : rate(duration == 0.0 ? std::numeric_limits<double>::max() : 1.0 / duration),
      strength(strength),
      curve(curve) {}

void quake_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  // Progress runs from 0 to 1, so a duration of 4 gives a rate of 0.25 per unit of elapsed time.
  progress += context.elapsed * rate;
  if (progress < 1.0) {
    // With strength 8 and a curve value of 0.25 the length is 8 + 0.25 * (0 - 8) = 6.
    current = static_cast<float>(strength + curve.evaluate(progress) * (0.0 - strength));
    return;
  }
  current = 0.0f;
  suicide();
}

void quake_t::displace(D3DXVECTOR3& position) {
  const float yaw = g_Random.NextFloat() * 6.2831855f;
  const float pitch = g_Random.NextFloat() * 6.2831855f - 3.1415927f;
  // The point `current` along the depth axis, turned by the pitch and then by the yaw.
  const float horizontal = current * std::cos(pitch);
  position.x += horizontal * std::sin(yaw);
  position.y += -current * std::sin(pitch);
  position.z += horizontal * std::cos(yaw);
}

std::shared_ptr<quake_t> make_quake(double duration, float strength) {
  return std::make_shared<quake_t>(duration, strength, curve_t{0, 1.0, 1.0, false});
}

void start_quake(system_t& system, const std::shared_ptr<quake_t>& quake) {
  if (!quake) return;
  system.scene.camera_modifiers.add(quake);
  // Held weakly here, so the advancing list does not keep an ended quake alive.
  system.advancables.add(std::weak_ptr<advancer::advancable_t>(quake));
  system.owned.add(quake);
}

}  // namespace velmora::battle
