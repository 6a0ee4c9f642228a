/*
 * Decides which side a cell belongs to and which cells an area covers. Side tests rest on the
 * extents, which the area computation also uses to trim its result. Area offsets come from the
 * table, are mirrored for the enemy side, then filtered and sorted; the party's line area takes
 * its rows from ground positions instead.
 */
#include "battle/grid/raw_grid_manager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/grid/grid_geometry.h"

namespace velmora::battle {

raw_grid_manager_t::raw_grid_manager_t(int enemy_last_row) : raw_grid_manager_t(load_area_table(), enemy_last_row) {}

raw_grid_manager_t::raw_grid_manager_t(area_table_t table, int enemy_last_row) : areas(std::move(table)) {
  extent[side_enemy] = {1, 0, 1, enemy_last_row};
}

int raw_grid_manager_t::cell_side(grid_t cell) const {
  if (cell.x == 0) return side_none;
  const int side = cell.x < 0 ? side_party : side_enemy;
  return extent[side].contains(cell) ? side : side_none;
}

// Walks the whole list even after a box has excluded the cell, so that expired entries further on
// are dropped too.
int raw_grid_manager_t::cell_kind(grid_t cell) {
  const int side = cell_side(cell);
  if (side == side_none) return side_none;
  int result = side;
  auto& list = limits[side];
  for (auto it = list.begin(); it != list.end();) {
    const std::shared_ptr<box_t> box = it->lock();
    if (!box) {
      it = list.erase(it);
      continue;
    }
    if (!box->contains(cell)) result = side_none;
    ++it;
  }
  return result;
}

void raw_grid_manager_t::party_ground(int row, float& x, float& z) const {
  using namespace geometry;
  // The row counts from the party's first row, and x shifts by one enemy cell width for each
  // column the enemy extent starts beyond 1.
  const int d = row - extent[side_party].y0;
  x = party_origin_x + party_stagger(d) * party_cell_x - static_cast<float>(extent[side_enemy].x0 - 1) * enemy_cell_x;
  z = party_origin_z - static_cast<float>(d) * party_cell_z;
}

void raw_grid_manager_t::line_rule(grid_t origin, int side_mode, cell_list_t& out) const {
  struct row_t {
    int row;
    float x, z;
  };
  std::array<row_t, 6> rows;
  for (int r = 0; r < 6; ++r) {
    rows[r].row = r;
    party_ground(r, rows[r].x, rows[r].z);
  }
  // Orders the rows by ground x, with z deciding between rows at nearly the same x. Neighbours in
  // this order form the pairs 0-1, 2-3 and 4-5.
  std::stable_sort(rows.begin(), rows.end(), [](const row_t& a, const row_t& b) {
    if (std::fabs(a.x - b.x) <= 0.1f) return a.z < b.z;
    return a.x < b.x;
  });
  const int wanted = std::clamp(origin.y, 0, 5);
  int k = 0;
  for (int i = 0; i < 6; ++i)
    if (rows[i].row == wanted) k = i;
  // Picks the pair holding the origin's row: at sorted place 3 it yields places 2 and 3.
  for (int i : {2 * (k / 2), 2 * (k / 2) + 1})
    if (side_mode != 0 || origin.x < 0) out.push_back({origin.x, rows[i].row});
}

cell_list_t raw_grid_manager_t::compute_area_cells(grid_t origin, AREA_ID area, int side_mode, int limit) const {
  const auto found = areas.find(area);
  // In these cases the origin is returned as it stands, without a test against the extents.
  if (area <= area_origin_only || (origin.x == 0 && side_mode == 0) || found == areas.end()) return {origin};
  const area_shape_t& shape = found->second;
  const int side = origin.x < 0 ? side_party : origin.x > 0 ? side_enemy : side_mode;

  cell_list_t cells;
  if (side == side_party && area == area_line) {
    line_rule(origin, side_mode, cells);
  } else {
    cells.reserve(shape.offsets.size());
    for (const grid_t& d : shape.offsets) {
      // Enemy offsets run the other way: offset (1,0) takes (-1,2) to (0,2) and (2,2) to (1,2).
      // With side mode 0 the first is dropped for leaving its side.
      const grid_t cell = side == side_party ? grid_t{origin.x + d.x, origin.y + d.y}
                                             : grid_t{origin.x - d.x, origin.y + d.y};
      const bool own = side == side_party ? cell.x < 0 : cell.x > 0;
      if (side_mode != 0 || own) cells.push_back(cell);
    }
  }

  if (side_mode == 0) {
    std::erase_if(cells, [&](const grid_t& c) { return cell_side(c) != side; });
  } else if (limit >= 0 && shape.reduction != 0 && side == side_party) {
    // Keeps the cells nearest to the origin, ties in list order; a limit of 0 leaves none. This
    // branch replaces the trimming by extent below.
    if (static_cast<std::size_t>(limit) < cells.size()) {
      const auto distance = [&](const grid_t& c) {
        const float dx = static_cast<float>(c.x - origin.x), dy = static_cast<float>(c.y - origin.y);
        return std::sqrt(dx * dx + dy * dy);
      };
      std::stable_sort(cells.begin(), cells.end(),
                       [&](const grid_t& a, const grid_t& b) { return distance(a) < distance(b); });
      cells.resize(static_cast<std::size_t>(limit));
    }
  } else if (shape.reduction == 1) {
    const box_t& e = extent[side];
    std::erase_if(cells, [&](const grid_t& c) { return c.x < e.x0 || c.x > e.x1; });
  } else if (shape.reduction == 2) {
    const box_t& e = extent[side];
    std::erase_if(cells, [&](const grid_t& c) { return c.y < e.y0 || c.y > e.y1; });
  }
  std::stable_sort(cells.begin(), cells.end());
  return cells;
}

cell_list_t raw_grid_manager_t::area_cells(grid_t origin, AREA_ID area, bool own_side) const {
  // A set own_side gives a non-zero mode, so cells may reach past the origin's extent unless the
  // area's reduction trims them; mode 0 keeps to that extent. Column 0 counts as enemy here.
  const int mode = !own_side ? side_none : origin.x < 0 ? side_party : side_enemy;
  return compute_area_cells(origin, area, mode, -1);
}

}  // namespace velmora::battle
