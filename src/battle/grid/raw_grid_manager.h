// The cells of the battle grid: the extents of the two sides, the area table and the
// area computation (which cells an area covers used from a cell), and the per-side limit
// boxes that `cell_kind` honours while somebody holds them.
#pragma once

#include <memory>
#include <vector>

#include "battle/grid/area_table.h"
#include "battle/grid/grid_types.h"

namespace velmora::battle {

class raw_grid_manager_t {
 public:
  // Loads "btArea"; the enemy extent starts as {1, 0, 1, enemy_last_row}.
  explicit raw_grid_manager_t(int enemy_last_row = 0);
  // Takes a ready table (tools and tests).
  raw_grid_manager_t(area_table_t table, int enemy_last_row);
  virtual ~raw_grid_manager_t() = default;

  // The sorted cells of area `area` used from `origin`; side_mode 0, 1 or 2; limit -1: none.
  cell_list_t compute_area_cells(grid_t origin, AREA_ID area, int side_mode, int limit) const;
  cell_list_t area_cells_on_side(grid_t origin, AREA_ID area, int side_mode, int limit) const {
    return compute_area_cells(origin, area, side_mode, limit);
  }
  // Side mode 0, or the origin's own side when `own_side` is set.
  cell_list_t area_cells(grid_t origin, AREA_ID area, bool own_side) const;
  cell_list_t area_cells(const areal_grid_t& cell) const { return area_cells(cell.cell, cell.area, true); }

  // 0 for column 0 or a cell outside its side's extent, else its side.
  int cell_side(grid_t cell) const;
  // `cell_side`, and 0 while a live limit box of that side excludes the cell; drops
  // expired limit entries on the way.
  int cell_kind(grid_t cell);

  // The party ground position (x, z) of a row, before any world offset.
  void party_ground(int row, float& x, float& z) const;

  area_table_t areas;
  box_t extent[3] = {{}, {-1, 0, -1, 5}, {1, 0, 1, 0}};
  std::vector<std::weak_ptr<box_t>> limits[3];

 private:
  void line_rule(grid_t origin, int side_mode, cell_list_t& out) const;
};

}  // namespace velmora::battle
