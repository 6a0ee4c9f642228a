#include "battle/battle_presentation.h"

#include <cmath>

namespace velmora::battle {

namespace {

float approach(float from, float to, float part) { return from + (to - from) * part; }

bool close_enough(const camera_setting_t& a, const camera_setting_t& b) {
  const float d[6] = {a.target_x - b.target_x, a.target_y - b.target_y, a.target_z - b.target_z,
                      a.yaw - b.yaw,           a.pitch - b.pitch,       a.distance - b.distance};
  for (float v : d)
    if (std::fabs(v) > 1e-3f) return false;
  return true;
}

}  // namespace

void system_t::camera_mover_a::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  camera_setting_t& camera = system.scene.camera;
  const double frames = context.elapsed * 60.0;
  const float part = static_cast<float>(1.0 - std::pow(1.0 - static_cast<double>(rate), frames));
  camera.target_x = approach(camera.target_x, target.target_x, part);
  camera.target_y = approach(camera.target_y, target.target_y, part);
  camera.target_z = approach(camera.target_z, target.target_z, part);
  camera.yaw = approach(camera.yaw, target.yaw, part);
  camera.pitch = approach(camera.pitch, target.pitch, part);
  camera.distance = approach(camera.distance, target.distance, part);
  if (close_enough(camera, target)) {
    camera = target;
    suicide();
  }
}

std::shared_ptr<CEffect> grant_unit_effect(unit_t& unit, const std::shared_ptr<CEffect>& effect) {
  std::shared_ptr<CEffect> copy = effect;
  return unit.grant_effect(0, std::move(copy), unit.position, 0);
}

std::shared_ptr<unit_t> widest_unit(const std::vector<std::shared_ptr<unit_t>>& units) {
  std::shared_ptr<unit_t> widest;
  float best = 0;
  for (const auto& unit : units) {
    if (!unit) continue;
    const float w = unit->width();
    if (!widest || w > best) {
      widest = unit;
      best = w;
    }
  }
  return widest;
}

std::shared_ptr<unit_t> unit_at_cell(const std::vector<std::shared_ptr<unit_t>>& units, grid_t cell) {
  for (const auto& unit : units)
    if (unit && unit->contains(cell)) return unit;
  return nullptr;
}

}  // namespace velmora::battle
