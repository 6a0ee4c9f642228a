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

}  // namespace velmora::battle
