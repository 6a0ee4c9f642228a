// Searches of the unit list by area, and the search for a free place near a box.
#include <algorithm>

#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit_manager.h"

namespace velmora::battle {

namespace {

// An empty cell list overlaps nothing.
bool overlaps(const box_t& box, const cell_list_t& cells) {
  return std::any_of(cells.begin(), cells.end(), [&](const grid_t& c) { return box.contains(c); });
}

constexpr std::size_t kFreePlaceCandidates = 64;

}  // namespace

// Fallen units are included, in registration order. Callers that want only living ones must check
// HP themselves.
std::vector<std::shared_ptr<unit_t>> unit_manager_t::units_in_area(const cell_list_t& cells) {
  std::vector<std::shared_ptr<unit_t>> found;
  walk([&](const std::shared_ptr<unit_t>& unit) {
    if (overlaps(unit->cell_box, cells)) found.push_back(unit);
    return true;
  });
  return found;
}

std::shared_ptr<unit_t> unit_manager_t::find_alive_unit_in_area(const cell_list_t& cells) {
  std::shared_ptr<unit_t> found;
  walk([&](const std::shared_ptr<unit_t>& unit) {
    if (unit->points[0] >= 1.0f && overlaps(unit->cell_box, cells)) found = unit;
    return !found;
  });
  return found;
}

grid_t find_free_place(phase_host_t& system, const box_t& box, int size, bool side,
                       const std::function<bool(const box_t&)>& filter) {
  grid_manager_t* grid = system.grid();
  unit_manager_t* units = system.units();
  // A missing grid or unit list gives the same (0, 0) as a search without success.
  if (!grid || !units) return {0, 0};
  const box_t& extent = grid->extent[side_enemy];
  const int n = size;
  for (std::size_t i = 0; i < kFreePlaceCandidates; ++i) {
    grid_t offset = grid->nearby_offset(i, box.x1 - box.x0, n, side);
    if (n > 0) {
      // The square extends from its corner towards larger x and y, so a negative offset is moved
      // back by the size to clear the box. With n = 2, offset -1 becomes -3 and covers the columns
      // 3 and 2 before box.x0.
      if (offset.x < 0 || (side && offset.x + n < 0)) offset.x -= n;
      if (offset.y < 0) offset.y -= n;
      const box_t place{box.x0 + offset.x, box.y0 + offset.y, box.x0 + offset.x + n, box.y0 + offset.y + n};
      if (place.x0 < extent.x0 || place.y0 < extent.y0 || place.y1 > extent.y1) continue;
      if (filter && !filter(place)) continue;
      // Lists the square row by row with the far edges left out: (5, 1) to (7, 3) gives (5, 1),
      // (6, 1), (5, 2), (6, 2).
      cell_list_t cells;
      for (int y = place.y0; y < place.y1; ++y)
        for (int x = place.x0; x < place.x1; ++x) cells.push_back({x, y});
      // Only units with HP of at least 1 block a place.
      if (units->find_alive_unit_in_area(cells)) continue;
      return {place.x0, place.y0};
    }
    const grid_t cell{box.x0 + offset.x, box.y0 + offset.y};
    if (cell.x < extent.x0 || cell.y < extent.y0 || cell.y > extent.y1) continue;
    // For a single cell both corners of the filter's box are the same cell, so its width is 0, not
    // 1.
    if (filter && !filter(box_t{cell.x, cell.y, cell.x, cell.y})) continue;
    if (units->find_alive_unit_at(cell)) continue;
    return cell;
  }
  return {0, 0};
}

}  // namespace velmora::battle
