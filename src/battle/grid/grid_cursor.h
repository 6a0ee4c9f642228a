// The grid cursor: while a command screen holds it, the cell under the pointer, the area
// the command covers around it, the units inside that area, and the area's highlight on
// the ground. A filter of the command screen may refuse a cell.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/grid/grid_manager.h"
#include "framework/advancer.h"

namespace velmora::battle {

class unit_t;
class system_t;
using unit_list_t = std::vector<std::shared_ptr<unit_t>>;

// The cell under the mouse pointer: (0, 0) outside the view, else the ground point under
// the pointer (through the renderer's viewport and transforms) asked of the grid.
grid_t cell_under_mouse(const grid_manager_t& grid, const unit_cell_query_t* units);

class grid_cursor_t : public areal_grid_t {
 public:
  cell_list_t area_cells;
  unit_list_t units;
};

class grid_cursor_ix : public advancer::advancable_t, public grid_cursor_t {
 public:
  using filter_t = std::function<bool(grid_t cell, const cell_list_t& area_cells, const unit_list_t& units)>;
  using units_in_area_t = std::function<unit_list_t(const cell_list_t& cells)>;
  using pick_t = std::function<grid_t()>;

  grid_cursor_ix(system_t* system, grid_manager_t* grid, filter_t filter, AREA_ID area, std::int32_t setting);
  ~grid_cursor_ix() override;

  void advance(const advancer::advance_context_t& context) override;

  system_t* system;
  std::int32_t setting;
  std::shared_ptr<void> highlight;
  filter_t filter;
  // Where the cursor asks for the cell under the pointer and for the units of an area;
  // the battle sets them (by default: the mouse through the renderer, and no units).
  pick_t pick;
  units_in_area_t units_in_area;

 private:
  grid_manager_t* grid_;
};

// Makes a cursor and adds it by weak reference to the advancables; the caller owns it.
std::shared_ptr<grid_cursor_ix> make_grid_cursor(advancer::advancables_t& advancables, system_t* system,
                                                 grid_manager_t* grid, grid_cursor_ix::filter_t filter, AREA_ID area,
                                                 std::int32_t setting);

}  // namespace velmora::battle
