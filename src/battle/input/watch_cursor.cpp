// The help caption of a screen's menu follows the menu's cursor.
#include "battle/input/input_screen.h"
#include "menu2/grid_menu.h"

namespace velmora::battle {

void input_sub_phase_t::watch_cursor(bool two_lines) {
  auto menu = std::static_pointer_cast<menu2::CMenu2>(slots[kMenu]);
  if (!menu) return;
  // The screen's slots own the menu and the menu owns this callback, so a strong reference here
  // would form a cycle that keeps both alive.
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  menu->OnCursorMove = [weak, two_lines](menu2::CMenu2& m, const menu2::GridT& at) {
    m.dirty |= menu2::kDirtyCursor;
    auto self = weak.lock();
    if (!self) return;
    const menu2::CMenu2Item* cell = m.GetCell(at);
    if (cell && !cell->help.empty()) {
      self->slots[kHelp] = self->host().push_comment(cell->help, two_lines);
    } else {
      self->slots[kHelp].reset();
    }
  };
  // Run once by hand so that the caption fits the starting cell before the cursor moves.
  menu->OnCursorMove(*menu, menu->GetCursor());
}

}  // namespace velmora::battle
