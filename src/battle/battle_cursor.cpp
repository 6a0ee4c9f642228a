// The battle's grid cursor: the cell under the mouse through the battle's own grid and
// units, and the cursor the command screens hold while the player aims.
#include "battle/battle_system.h"

namespace velmora::battle {

grid_t system_t::cell_under_mouse() { return battle::cell_under_mouse(*raw_grid, raw_units); }

std::shared_ptr<grid_cursor_ix> system_t::make_grid_cursor(grid_cursor_ix::filter_t filter, AREA_ID area,
                                                           std::int32_t setting) {
  auto cursor = battle::make_grid_cursor(advancables, this, raw_grid, std::move(filter), area, setting);
  cursor->pick = [this] { return cell_under_mouse(); };
  cursor->units_in_area = [this](const cell_list_t& cells) { return raw_units->units_in_area(cells); };
  return cursor;
}

}  // namespace velmora::battle
