/*
 * Follows the pointer from cell to cell and keeps the covered area, its units and its ground
 * highlight in step with it. Each advance with overlay input picks a cell and does the work only
 * when that cell differs from the last one. Column 0 means no cell, which empties all three.
 */
#include "battle/grid/grid_cursor.h"

#include "framework/core.h"
#include "framework/renderer/picking.h"

namespace velmora::battle {

grid_t cell_under_mouse(const grid_manager_t& grid, const unit_cell_query_t* units) {
  const mouse_snapshot_t mouse = read_mouse();
  if (!mouse.inside) return {0, 0};
  const float screen[2] = {mouse.x, mouse.y};
  D3DXVECTOR3 ground;
  renderer::unproject_to_ground(&ground, screen, 0.0f, 1, sizeof screen);
  return grid.cell_at_world(ground, units);
}

grid_cursor_ix::grid_cursor_ix(system_t* system, grid_manager_t* grid, filter_t filter, AREA_ID area,
                               std::int32_t setting)
    : system(system), setting(setting), filter(std::move(filter)), grid_(grid) {
  advancable_t::set_priority(-100);
  this->area = area;
  // The default pick captures the raw grid pointer, so the grid must outlive the cursor.
  pick = [grid] { return cell_under_mouse(*grid, nullptr); };
}

grid_cursor_ix::~grid_cursor_ix() {
  highlight.reset();
  filter = nullptr;
  area_cells.clear();
  units.clear();
}

void grid_cursor_ix::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kOverlayInput)) return;
  grid_t next = pick ? pick() : grid_t{0, 0};
  if (next == cell) return;
  if (next.x != 0) {
    area_cells = grid_->area_cells(next, area, true);
    unit_list_t found = units_in_area ? units_in_area(area_cells) : unit_list_t{};
    // A refused cell is stored as (0, 0), so the comparison above fails again and the filter is
    // asked anew on each advance while the pointer stays there.
    if (filter && !filter(next, area_cells, found))
      next = {0, 0};
    else
      units = std::move(found);
  }
  cell = next;
  if (cell.x != 0) {
    area_target_t target{cell, {}};
    for (const grid_t& c : area_cells) target.positions.push_back(grid_->cell_to_world(c, true));
    // Dropping the old token lets the grid manager fade the old highlight out while the new one
    // stands.
    highlight.reset();
    highlight = grid_->add_area_highlight(target);
  } else {
    highlight.reset();
    area_cells.clear();
    units.clear();
  }
}

std::shared_ptr<grid_cursor_ix> make_grid_cursor(advancer::advancables_t& advancables, system_t* system,
                                                 grid_manager_t* grid, grid_cursor_ix::filter_t filter, AREA_ID area,
                                                 std::int32_t setting) {
  auto cursor = std::make_shared<grid_cursor_ix>(system, grid, std::move(filter), area, setting);
  advancables.add(cursor);
  return cursor;
}

}  // namespace velmora::battle
