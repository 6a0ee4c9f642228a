/*
 * Grants an effect to a unit and searches unit lists by width or by cell, skipping null entries.
 */
#include "battle/battle_presentation.h"

#include <cmath>

namespace velmora::battle {

std::shared_ptr<CEffect> grant_unit_effect(unit_t& unit, const std::shared_ptr<CEffect>& effect) {
  // Copies the handle and not the effect, so the caller's pointer stays valid after the move.
  std::shared_ptr<CEffect> copy = effect;
  return unit.grant_effect(0, std::move(copy), unit.position, 0);
}

std::shared_ptr<unit_t> widest_unit(const std::vector<std::shared_ptr<unit_t>>& units) {
  std::shared_ptr<unit_t> widest;
  float best = 0;
  for (const auto& unit : units) {
    if (!unit) continue;
    const float w = unit->width();
    // The first unit is taken whatever its width; later ones must be strictly wider, so the
    // earlier of two equals stays. A list without units gives null.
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
