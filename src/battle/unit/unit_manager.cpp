#include "battle/unit/unit_manager.h"

namespace velmora::battle {

void unit_manager_t::add(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return;
  (depth_ > 0 ? pending_ : units_).push_back(unit);
}

void unit_manager_t::merge() {
  for (auto& unit : pending_) units_.push_back(std::move(unit));
  pending_.clear();
}

std::shared_ptr<unit_t> unit_manager_t::find_unit_at(grid_t cell) const {
  for (const auto& unit : units_)
    if (unit && unit->contains(cell)) return unit;
  return nullptr;
}

std::vector<std::shared_ptr<unit_t>> unit_manager_t::living_party() const {
  std::vector<std::shared_ptr<unit_t>> result;
  for (const auto& unit : units_)
    if (unit && unit->group == 1 && unit->alive()) result.push_back(unit);
  return result;
}

void unit_manager_t::write_back_units() {
  walk([](const std::shared_ptr<unit_t>& unit) {
    unit->write_back();
    return true;
  });
}

void unit_manager_t::reposition_pc_units(const grid_manager_t*) {
  walk([](const std::shared_ptr<unit_t>& unit) {
    if (unit->group == 1) {
      unit->position = unit->display_position();
      unit->update_model_position();
    }
    return true;
  });
}

}  // namespace velmora::battle
