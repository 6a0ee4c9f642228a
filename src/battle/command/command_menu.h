// The menus of the command screens: a toolkit menu placed at a fraction of the battle
// view's height (centred across), and menu rows turned into its cells.
#pragma once

#include <memory>
#include <vector>

#include "battle/command/command_labels.h"
#include "menu2/grid_menu.h"

namespace velmora::battle {

class command_host_t;

// The menu's top at `fraction` of the view's height; the toolkit centres it across.
std::shared_ptr<menu2::CMenu2> make_command_menu(command_host_t& host, float fraction, menu2::OnDecideFunc on_decide);
// The battle font of a point size for the menu's cells, when one can be made (else the
// toolkit's own font stays).
void use_battle_font(menu2::CMenu2& menu, int points);
// Appends the rows as cells of the menu's current item.
void add_cells(menu2::CMenu2& menu, const std::vector<menu_cell_t>& cells);
// The row of the current item whose value is `value`, or -1.
int row_of_value(menu2::CMenu2& menu, std::uintptr_t value);

}  // namespace velmora::battle
