/*
 * Wraps the menu toolkit for the command screens: it places a menu, sets its font, fills it from
 * prepared rows and finds a row again by its value.
 */
#include "battle/command/command_menu.h"

#include <cfloat>

#include "battle/input/command_host.h"
#include "battle/phase/phase_support.h"

namespace velmora::battle {

std::shared_ptr<menu2::CMenu2> make_command_menu(command_host_t& host, float fraction, menu2::OnDecideFunc on_decide) {
  const RECT view = host.view_rect();
  // A scale of 0 or less counts as 1, which keeps the division below valid. A view 960 high at
  // scale 2 with fraction 0.25 puts the menu at 120.
  const float scale = host.view_scale() > 0 ? host.view_scale() : 1.0f;
  // Menus are laid out on the reference screen: the view's height without its scale.
  const float y = static_cast<float>(view.bottom - view.top) / scale * fraction;
  return menu2::CMenu2::CreateMenu({FLT_MIN, y}, {FLT_MIN, FLT_MIN}, std::move(on_decide));
}

void use_battle_font(menu2::CMenu2& menu, int points) {
  if (std::shared_ptr<D3DFont> font = get_font(points)) menu.SetFont(std::move(font));
}

void add_cells(menu2::CMenu2& menu, const std::vector<menu_cell_t>& cells) {
  for (const menu_cell_t& c : cells)
    menu.AddCell(menu2::CMenu2Item(c.flags, c.label.c_str(), c.colour, c.value, c.help));
}

// The first match wins when values repeat; a menu without current cells gives -1.
int row_of_value(menu2::CMenu2& menu, std::uintptr_t value) {
  const std::vector<menu2::CMenu2Item>* cells = menu.GetCurrentCells();
  if (!cells) return -1;
  for (std::size_t i = 0; i < cells->size(); ++i)
    if ((*cells)[i].value == value) return static_cast<int>(i);
  return -1;
}

}  // namespace velmora::battle
