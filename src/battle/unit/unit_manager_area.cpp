#include <algorithm>

#include "battle/unit/unit_manager.h"

namespace velmora::battle {

std::vector<std::shared_ptr<unit_t>> unit_manager_t::units_in_area(const cell_list_t& cells) {
  std::vector<std::shared_ptr<unit_t>> found;
  walk([&](const std::shared_ptr<unit_t>& unit) {
    const box_t& box = unit->cell_box;
    if (std::any_of(cells.begin(), cells.end(), [&](const grid_t& c) { return box.contains(c); }))
      found.push_back(unit);
    return true;
  });
  return found;
}

}  // namespace velmora::battle
