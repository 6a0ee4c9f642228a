// The input of the save and load menus: the watched page keys, the decides of the tab strip,
// the page grids and the switch menu, the input filters that step between pages and between
// the menus, and the switch to the other menu.
#include <algorithm>

#include "core/input/di_application.h"
#include "core/text_literal.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/sysmenu/save_load_menu.h"
#include "frontend/sysmenu/system_sound.h"
#include "menu2/widgets.h"
#include "platform/dialogs/message_box.h"
#include "platform/input/key_codes.h"
#include "scenario/system_flags.h"

namespace {

// The watched keys: 1 to 0 (pages 0 to 9), minus (page 10) and Delete.
constexpr BYTE kWatchedKeys[12] = {DIK_1,     DIK_1 + 1, DIK_1 + 2, DIK_1 + 3, DIK_1 + 4, DIK_1 + 5,
                                   DIK_1 + 6, DIK_1 + 7, DIK_1 + 8, DIK_0,     DIK_MINUS, DIK_DELETE};

// DirectInput marks a held key with the high bit of its byte. Without an input object every key
// reads as up.
bool KeyHeld(BYTE key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }

}  // namespace

// Accepts null, so callers may pass a grid or menu that does not exist. The mouse follows the
// cursor unless no_mouse is set.
void save_load_menu_t::focus(menu2::CMenu2* target, bool no_mouse) {
  if (!target) return;
  target->BringToFront();
  if (!no_mouse) target->MoveMouseToCursor(true, false);
}

// The item's value is read as the address of a slot_cell_t, so call this only for page grids.
// Items of the tab strip and the switch menu hold small numbers there instead.
const slot_cell_t* save_load_menu_t::cell_at(menu2::CMenu2& grid, const menu2::GridT& at) {
  const menu2::CMenu2Item* item = grid.GetCell(at);
  return item ? reinterpret_cast<const slot_cell_t*>(item->value) : nullptr;
}

bool save_load_menu_t::page_keys_usable() const { return menu_widget->enabled && menu_widget->inTopGroup; }

// Acts only when a key goes from up to down. The latch is stored before any test can skip the key,
// so one pressed while page keys are unusable does not fire later while still held. build fills
// the latch with true, so a key held as the menu opens must first be released.
void save_load_menu_t::step_keys() {
  for (int i = 0; i < 12; ++i) {
    const bool down = KeyHeld(kWatchedKeys[i]);
    const bool pressed = down && !key_latch[static_cast<std::size_t>(i)];
    key_latch[static_cast<std::size_t>(i)] = down;
    if (!pressed) continue;
    // Delete is taken before the page test, so page_keys_usable does not hold it back here.
    if (i == 11) {
      press_delete_key();
      continue;
    }
    // The index of the other keys is the page number. Minus gives 10, which passes only in the
    // load menu with its 11 pages.
    if (!page_keys_usable() || i >= page_count) continue;
    // The key of the page already shown still brings its grid forward and plays the sound.
    if (i != current_page) switch_page(i);
    if (std::shared_ptr<menu2::CMenu2> grid = current_grid()) grid->BringToFront();
    PlaySystemSound("se001");
  }
}

// Keys go first, so step_drag already sees a page turned by a key in the same call.
void save_load_menu_t::advance(menu2::CMenu2&, double) {
  step_keys();
  step_drag();
}

// The strip has one column per page, so the cell's column is the page number. A missing cell or a
// column out of range only plays se003.
void save_load_menu_t::on_select(menu2::CMenu2&, bool decided, const menu2::GridT* cell) {
  if (!decided) {
    cancel();
    return;
  }
  if (cell && cell->column >= 0 && cell->column < page_count) {
    PlaySystemSound("se001");
    switch_page(cell->column);
    // The strip stays in front after the page change, so further input still goes to the tabs.
    menu_widget->BringToFront();
    return;
  }
  PlaySystemSound("se003");
}

// While a slot is being dragged (drag_slot is 0 or more), passing over a tab turns to its page, so
// the drag can go on there. Without a drag, moving the cursor does not turn pages here.
void save_load_menu_t::on_tab_cursor_moved(menu2::CMenu2&, const menu2::GridT& cell) {
  if (drag_slot >= 0 && cell.column != current_page && cell.column >= 0 && cell.column < page_count)
    switch_page(cell.column);
}

// In normal mode the slot goes to on_slot_decided, which saves or loads. In the other modes it
// goes to choose_slot as the slot picked for the tool at work.
void save_load_menu_t::on_page_decided(int, menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) {
  if (!decided) {
    cancel();
    return;
  }
  const slot_cell_t* c = cell ? cell_at(menu, *cell) : nullptr;
  if (!c) {
    PlaySystemSound("se003");
    return;
  }
  if (mode != kModeNormal)
    choose_slot(c->slot, -1);
  else
    on_slot_decided(c->slot);
}

// The filters return -1 for a step they have dealt with and Input_None for one they leave alone.
menu2::Input_ID save_load_menu_t::filter_tab_input(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat,
                                                   bool no_mouse) {
  std::shared_ptr<menu2::CMenu2> grid = current_grid();
  if (!grid) return menu2::Input_None;
  // Up enters the grid at its bottom row and Down at its top row, in the column the grid's cursor
  // already has. A repeat is swallowed, so a held key stays on the strip.
  if (id == menu2::Input_Up || id == menu2::Input_Down) {
    if (!repeat) {
      const menu2::GridT at = grid->GetCursor();
      grid->SetCursor({at.column, id == menu2::Input_Up ? rows - 1 : 0}, false);
      focus(grid.get(), no_mouse);
    }
    return static_cast<menu2::Input_ID>(-1);
  }
  if (id == menu2::Input_Left || id == menu2::Input_Right) {
    int target = current_page + (id == menu2::Input_Left ? -1 : 1);
    // Only a fresh press wraps. With 11 pages, Left on page 0 gives -1 and so page 10, and Right
    // on page 10 gives 11 and so page 0.
    if (target < 0 || target >= page_count) {
      if (repeat) return static_cast<menu2::Input_ID>(-1);
      target = target < 0 ? page_count - 1 : 0;
    }
    switch_page(target);
    // The strip keeps the focus here, so the newly shown grid must not claim the pointer.
    if (std::shared_ptr<menu2::CMenu2> shown = current_grid()) shown->CancelPointerPlacement();
    menu.BringToFront();
    menu.SetCursor({target, 0}, false);
    if (!no_mouse) menu.MoveMouseToCursor(true, false);
    return static_cast<menu2::Input_ID>(-1);
  }
  return common_filter(menu, id, repeat, no_mouse);
}

// Steps off the top or bottom row lead to the tab strip, and steps off the outer columns lead to
// the neighbouring page. Moves inside the grid fall through to common_filter.
menu2::Input_ID save_load_menu_t::filter_page_input(int, menu2::CMenu2& menu, menu2::Input_ID id, bool repeat,
                                                    bool no_mouse) {
  const menu2::GridT at = menu.GetCursor();
  constexpr auto kHandled = static_cast<menu2::Input_ID>(-1);
  if ((id == menu2::Input_Up && at.row == 0) || (id == menu2::Input_Down && at.row == rows - 1)) {
    if (!repeat) {
      menu_widget->BringToFront();
      // The strip's cursor may have been left on another tab, so it is set to the shown page
      // first.
      menu_widget->SetCursor({current_page, 0}, false);
      if (!no_mouse) menu_widget->MoveMouseToCursor(true, false);
    }
    return kHandled;
  }
  const bool left = id == menu2::Input_Left && at.column == 0;
  const bool right = id == menu2::Input_Right && at.column == columns - 1;
  if (left || right) {
    int target = current_page + (left ? -1 : 1);
    if (target < 0 || target >= page_count) {
      if (repeat) return kHandled;
      target = target < 0 ? page_count - 1 : 0;
    }
    // The cursor enters at the opposite side in the same row: Left from column 0, row 3 of page 4
    // lands in the last column, row 3 of page 3. Without this cursor, switch_page would carry over
    // the old column.
    const menu2::GridT cursor{left ? columns - 1 : 0, at.row};
    switch_page(target, &cursor);
    focus(current_grid().get(), no_mouse);
    return kHandled;
  }
  return common_filter(menu, id, repeat, no_mouse);
}

// NextWidget goes round from grid to tool menu to switch menu and back to the grid, and PrevWidget
// goes the other way. The filters for the switch menu, the tool menu and the grid each hold their
// own part of this ring, so change them together.
menu2::Input_ID save_load_menu_t::filter_switch_input(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat,
                                                      bool no_mouse) {
  if (id == menu2::Input_PrevWidget) {
    focus(tool_menu ? tool_menu.get() : current_grid().get(), no_mouse);
    return static_cast<menu2::Input_ID>(-1);
  }
  if (id == menu2::Input_NextWidget) {
    focus(current_grid().get(), no_mouse);
    return static_cast<menu2::Input_ID>(-1);
  }
  return common_filter(menu, id, repeat, no_mouse);
}

menu2::Input_ID save_load_menu_t::filter_tool_input(menu2::CMenu2& menu, menu2::Input_ID id, bool repeat,
                                                    bool no_mouse) {
  if (id == menu2::Input_NextWidget) {
    // A switch menu can exist as a mere label that takes no input, so can_switch is tested as well
    // as the pointer.
    focus(switch_menu && can_switch ? switch_menu.get() : current_grid().get(), no_mouse);
    return static_cast<menu2::Input_ID>(-1);
  }
  if (id == menu2::Input_PrevWidget) {
    focus(current_grid().get(), no_mouse);
    return static_cast<menu2::Input_ID>(-1);
  }
  return common_filter(menu, id, repeat, no_mouse);
}

// The fallback of the other four filters, called after each has taken its own ids. A paging id
// always ends with the focus on the current grid, even if the page did not change.
menu2::Input_ID save_load_menu_t::common_filter(menu2::CMenu2&, menu2::Input_ID id, bool repeat, bool no_mouse) {
  int target = current_page;
  bool step = false;
  switch (id) {
    case menu2::Input_PageUp:
    case menu2::Input_PageLeft:
      target = current_page - 1;
      step = true;
      break;
    case menu2::Input_PageDown:
    case menu2::Input_PageRight:
      target = current_page + 1;
      step = true;
      break;
    // The wheel leaves step false, so it stops at the first and last page instead of wrapping.
    case menu2::Input_WheelUp: target = current_page - 1; break;
    case menu2::Input_WheelDown: target = current_page + 1; break;
    case menu2::Input_Home:
    case menu2::Input_HomeColumn: target = 0; break;
    case menu2::Input_End:
    case menu2::Input_EndColumn: target = page_count - 1; break;
    case menu2::Input_PrevWidget:
    case menu2::Input_NextWidget: {
      menu2::CMenu2* switcher = switch_menu && can_switch ? switch_menu.get() : nullptr;
      menu2::CMenu2* next = id == menu2::Input_PrevWidget ? (switcher ? switcher : tool_menu.get())
                                                          : (tool_menu ? tool_menu.get() : switcher);
      focus(next, no_mouse);
      return static_cast<menu2::Input_ID>(-1);
    }
    default: return menu2::Input_None;
  }
  // With 10 pages, PageUp on page 0 gives (-1 + 10) % 10 = 9. A held key skips this, and the range
  // test below then drops the -1.
  if (step && !repeat) target = (target + page_count) % page_count;
  if (target >= 0 && target < page_count && target != current_page) switch_page(target);
  focus(current_grid().get(), no_mouse);
  return static_cast<menu2::Input_ID>(-1);
}

// Null means the decide is already answered, by cancel or by se003, so the caller just returns.
const menu2::CMenu2Item* save_load_menu_t::decided_cell(menu2::CMenu2& menu, bool decided,
                                                        const menu2::GridT* cell) {
  if (!decided) {
    cancel();
    return nullptr;
  }
  const menu2::CMenu2Item* item = cell ? menu.GetCell(*cell) : nullptr;
  if (!item) PlaySystemSound("se003");
  return item;
}

void save_load_menu_t::on_switch_decided(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) {
  const menu2::CMenu2Item* item = decided_cell(menu, decided, cell);
  if (!item) return;
  const int target = static_cast<int>(item->value);
  // The items carry 1 for save and 0 for load, so is_save must be exactly 1 or 0 for this test.
  // Deciding on the menu's own entry leaves a copy, move or delete mode if one is on.
  if (target != is_save) {
    open_other_menu(target == 1);
    return;
  }
  if (mode != kModeNormal) {
    PlaySystemSound("se001");
    set_mode(kModeNormal, false, -1);
    return;
  }
  PlaySystemSound("se003");
}

// The flag is read again because can_switch was fixed when the menu was constructed and the
// permission may have changed since.
void save_load_menu_t::open_other_menu(bool to_save) {
  if (!GetSystemFlag(to_save ? kSystemFlagSaveAllowed : kSystemFlagLoadAllowed)) {
    PushToplevelMenu(std::make_shared<messagebox_t>(user_opened, Sjis(to_save ? "セーブ禁止です。" : "ロード禁止です。"),
                                                    Sjis("お知らせ"), MB_OK, nullptr));
    PlaySystemSound("se001");
    return;
  }
  // close may drop the last other owner, and members are still read after it.
  std::shared_ptr<save_load_menu_t> keep = self();
  menu2::GridT at{0, 0};
  if (std::shared_ptr<menu2::CMenu2> grid = current_grid()) at = grid->GetCursor();
  const int page = current_page, last = last_regular_page;
  close(false);
  // The save menu has no page 10, so it gets the last regular page. From the auto page of the load
  // menu, reached from page 3, it opens on page 3. The load menu can take the current page as it
  // is.
  PushToplevelMenu(to_save ? make_save_menu(user_opened, carry_flag, last, last, &at)
                           : make_load_menu(user_opened, carry_flag, page, last, &at));
  menu2::GetWidgets().RequestPointerMove();
  PlaySystemSound("se001");
}
