/*
 * Runs the list screens that turn a verb into an action. enter clears the command's action, has
 * the subclass fill the menu through fill_list, then hooks the area preview to the cursor. A cell
 * carries the address of a skill or item row as its value, and row_of and choose cast it back, so
 * those rows must outlive the menu. A decision goes through on_choose, which stores the action in
 * the command under edit and opens the target screen. leave drops the preview and caption tokens.
 */
#include "battle/command/choice_direct.h"

#include <cfloat>
#include <cmath>

#include "battle/battle_helpers.h"
#include "battle/command/auto_escape.h"
#include "battle/command/command_actions.h"
#include "battle/command/command_menu.h"
#include "battle/command/target_rules.h"
#include "battle/phase/phase_support.h"
#include "battle/preview/elemental_relation_drawer.h"
#include "battle/preview/sample_drawer.h"
#include "battle/unit/unit.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::GridT;

// Copies the handler the menu has at this moment, so the drawer must be built before enter
// installs its own handler, or the earlier one would be lost.
pc_choice_direct_t::sample_drawer_t::sample_drawer_t(pc_choice_direct_t& owner, std::int32_t limit,
                                                     std::int32_t level, std::int32_t x, std::int32_t y,
                                                     std::int32_t size, CMenu2& menu)
    : screen(owner.weak_from_this()), limit(limit), level(level), x(x), y(y), size(size), saved(menu.OnCursorMove) {}

// The new preview is built before the old one is released. With no row under the cursor next stays
// null, which removes the old picture, and the saved handler runs in either case.
void pc_choice_direct_t::sample_drawer_t::cursor_moved(CMenu2& menu, const GridT& cell) {
  auto owner = std::static_pointer_cast<pc_choice_direct_t>(screen.lock());
  const skill_row_t* row = owner ? owner->row_of(menu, cell) : nullptr;
  std::shared_ptr<int> next;
  if (row && owner->grid()) {
    const grid_t move = action_move_offset(*row, level);
    std::int32_t reach = row->reach;
    // The self flag is tested first, so a row with both flags gets the self reach while its side
    // is still the party's.
    if (row->flags_b & kTargetSelf) {
      reach = static_cast<std::int32_t>(0x80000001u);
    } else if (row->flags_b & kTargetPartySide) {
      reach = static_cast<std::int32_t>(0x80000002u);
    }
    const int side = (row->flags_b & kTargetPartySide) ? side_party : side_enemy;
    next = make_sample_drawer(*owner->grid(), owner->core(), static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(size), reach, row->area, side, limit, move);
  }
  preview = std::move(next);
  if (saved) saved(menu, cell);
}

pc_choice_direct_t::pc_choice_direct_t(const screen_context_t& context, const char* name)
    : pc_command_sub_phase_t(context, name) {}

std::shared_ptr<CMenu2> pc_choice_direct_t::menu() const { return std::static_pointer_cast<CMenu2>(slots[kMenu]); }

describe_unit_t pc_choice_direct_t::describe_subject() const {
  const command_t* c = command_phase ? command_phase->under_edit.get() : nullptr;
  return c && c->subject ? describe_unit_of(*c->subject) : describe_unit_t{};
}

void pc_choice_direct_t::enter() {
  // Closing or replacing the screen may drop the last outside reference to it while this method is
  // still running.
  auto keep = shared_from_this();
  command_host_t& h = host();
  command_t* c = command_phase ? command_phase->under_edit.get() : nullptr;
  if (!c) {
    close();
    return;
  }
  if (!c->subject || c->verb == 0) {
    h.play("se003");
    close();
    return;
  }
  // The old action is kept so the list can put the cursor back on it, while the command itself
  // holds no action until a new choice is made.
  const action_record_t previous = c->action;
  c->action = action_record_t{};
  const std::shared_ptr<unit_t> subject = c->subject;

  h.move_camera(default_camera_view(), 1.0f);
  const RECT view = h.view_rect();
  const float top = static_cast<float>(view.top), height = static_cast<float>(view.bottom - view.top);
  std::shared_ptr<CMenu2> list = CMenu2::CreateMenu({FLT_MIN, top + height * 0.2f}, {FLT_MIN, FLT_MIN}, nullptr);
  if (!list) {
    h.play("se003");
    close();
    return;
  }
  slots[kMenu] = list;
  if (!fill_list(*list, subject, previous)) {
    // The notice took this screen's place; without one the list goes back to the verbs.
    if (root.current_screen.get() == this) close();
    return;
  }
  list->EnableWrap();
  list->AutoSize();
  list->MoveMouseToCursor(false, false);
  watch_cursor(true);
  caption2 = h.push_comment(std::string(), true);

  const float width = static_cast<float>(view.right - view.left);
  const double s = h.view_scale();
  // Position and size follow the view: for 1280 by 720 at the origin and scale 1 this gives x 211,
  // y 310 and size 256.
  sampler = std::make_shared<sample_drawer_t>(*this, -1, subject->level,
                                              round_half_even(static_cast<double>(view.left) + 0.165 * width),
                                              round_half_even(static_cast<double>(view.top) + 0.43 * height),
                                              round_half_even(256.0 * s), *list);
  // The menu's handler holds the drawer weakly, so releasing sampler in leave ends the preview
  // even if the menu lives on.
  std::weak_ptr<sample_drawer_t> weak = sampler;
  list->OnCursorMove = [weak](CMenu2& m, const GridT& cell) {
    if (auto drawer = weak.lock()) drawer->cursor_moved(m, cell);
  };
  // The cursor was placed before this handler was installed, so the first entry's preview has to
  // be asked for by hand.
  sampler->cursor_moved(*list, list->GetCursor());

  elemental_token = show_elemental_relation(core());
  show_interrupt();
}

void pc_choice_direct_t::leave() {
  pc_command_sub_phase_t::leave();
  sampler.reset();
  elemental_token.reset();
  caption2.reset();
}

void pc_choice_direct_t::append(CMenu2& menu, const menu_cell_t& cell) {
  menu.AddCell(CMenu2Item(cell.flags, cell.label.c_str(), cell.colour, cell.value, cell.help));
  const std::vector<CMenu2Item>* cells = menu.GetCurrentCells();
  // The height is set once, at exactly the eleventh row. A requested row height of 24.3 gives
  // 267.3, rounded up to 268. Without one, the measured height is divided by the rows and rounded
  // up per row, so 265 becomes 25 times 11, or 275.
  if (!cells || cells->size() != static_cast<std::size_t>(kVisibleRows)) return;
  menu.AutoSize();
  const float row = menu.RequestedRowHeight();
  const float h = row > 0 ? std::ceil(row * kVisibleRows)
                          : std::ceil(menu.Size().y / static_cast<float>(cells->size())) * kVisibleRows;
  menu.SetSize(FLT_MIN, h);
}

void pc_choice_direct_t::place_cursor(CMenu2& menu, const std::function<bool(std::uintptr_t)>& wanted) {
  int row = 0;
  if (const std::vector<CMenu2Item>* cells = menu.GetCurrentCells()) {
    for (std::size_t i = 0; i < cells->size(); ++i) {
      if (wanted((*cells)[i].value)) {
        row = static_cast<int>(i);
        break;
      }
    }
  }
  menu.SetCursor({menu.CurrentItem(), row}, true);
}

void pc_choice_direct_t::install_choose(CMenu2& menu) {
  // The screen holds the menu in its slots, so a strong reference in the menu's handler would form
  // a cycle and keep both alive.
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  menu.OnDecide = [weak](CMenu2& m, bool chosen, const GridT* cell) {
    if (auto self = std::static_pointer_cast<pc_choice_direct_t>(weak.lock())) self->on_choose(m, chosen, cell);
  };
}

void pc_choice_direct_t::on_choose(CMenu2& menu, bool chosen, const GridT* cell) {
  auto keep = shared_from_this();
  command_host_t& h = host();
  if (!chosen) {
    close();
    h.play("se002");
    return;
  }
  if (!cell) return;  // a decide on a grey entry
  const CMenu2Item* item = menu.GetCell(*cell);
  command_t* c = command_phase->under_edit.get();
  // The choice is built in a local, so a refused cell leaves the command as it was. The action
  // must be stored before the target screen opens, because that screen works from the command.
  action_record_t action;
  if (!item || !c || !choose(*item, action)) {
    h.play("se003");
    return;
  }
  c->action = std::move(action);
  open_target();
  h.play("se001");
}

// ---- skills ----

bool pc_choice_skill_t::fill_list(CMenu2& menu, const std::shared_ptr<unit_t>& unit, const action_record_t& previous) {
  use_battle_font(menu, 20);
  const int verb = command_phase->under_edit ? command_phase->under_edit->verb : 0;
  // Hidden skills are not listed; the attack list's default action (often a hidden weapon
  // attack) always is, in front.
  std::vector<const skill_row_t*> rows;
  if (verb == 1) {
    // The row is copied into a member because its address goes into the list and is read again
    // after this method has returned.
    attack_row = unit->attack_row();
    rows.push_back(&attack_row);
  }
  for (const skill_row_t* r : unit->known_skills()) {
    if (!r || (r->flags_a & 1u)) continue;
    // Bit 0x1000 splits the known skills between the two lists: verb 1 takes the rows that have
    // it, other verbs those that do not.
    if (((r->flags_b & 0x1000u) != 0) == (verb == 1)) rows.push_back(r);
  }

  const std::vector<menu_cell_t> cells =
      skill_cells(rows, unit->points[0], unit->points[1], skill_label_width(), describe_unit_of(*unit));
  if (cells.empty()) {
    replace_with_notice(get_bt_text(verb == 1 ? 13 : 14));
    return false;
  }
  for (const menu_cell_t& cell : cells) append(menu, cell);
  // Skills are matched by id, not by address, because the command keeps its own copy of the row.
  const std::int32_t previous_id = previous.skill.id;
  place_cursor(menu, [previous_id](std::uintptr_t v) {
    const auto* row = reinterpret_cast<const skill_row_t*>(v);
    return row && row->id == previous_id;
  });
  install_choose(menu);
  return true;
}

const skill_row_t* pc_choice_skill_t::row_of(CMenu2& menu, const GridT& cell) {
  const CMenu2Item* item = menu.GetCell(cell);
  return item ? reinterpret_cast<const skill_row_t*>(item->value) : nullptr;
}

bool pc_choice_skill_t::choose(const CMenu2Item& cell, action_record_t& action) {
  const auto* row = reinterpret_cast<const skill_row_t*>(cell.value);
  if (!row) return false;
  action = action_from_row(*row);
  return true;
}

// ---- items ----

bool pc_choice_supply_t::fill_list(CMenu2& menu, const std::shared_ptr<unit_t>& unit,
                                   const action_record_t& previous) {
  use_battle_font(menu, 20);
  const std::vector<menu_cell_t> cells =
      item_cells(host().item_stock(), command_phase->reserved_items(), item_label_layout(), describe_unit_of(*unit));
  if (cells.empty()) {
    replace_with_notice(get_bt_text(15));
    return false;
  }
  for (const menu_cell_t& cell : cells) append(menu, cell);
  // Items are matched by row address. The null test keeps a command without an item from matching
  // a cell whose value is zero.
  const item_row_t* previous_item = previous.item;
  place_cursor(menu, [previous_item](std::uintptr_t v) {
    return previous_item && reinterpret_cast<const item_row_t*>(v) == previous_item;
  });
  install_choose(menu);
  return true;
}

// The cell stands for an item, but the preview needs a skill row. An item without one shows no
// preview, and choose refuses it.
const skill_row_t* pc_choice_supply_t::row_of(CMenu2& menu, const GridT& cell) {
  const CMenu2Item* item = menu.GetCell(cell);
  const auto* row = item ? reinterpret_cast<const item_row_t*>(item->value) : nullptr;
  return row ? find_item_skill_row(*row) : nullptr;
}

bool pc_choice_supply_t::choose(const CMenu2Item& cell, action_record_t& action) {
  const auto* item = reinterpret_cast<const item_row_t*>(cell.value);
  const skill_row_t* effect = item ? find_item_skill_row(*item) : nullptr;
  if (!effect) return false;
  action = item_action(*effect, *item);
  return true;
}

// ---- every skill ----

bool pc_choice_omni_t::fill_list(CMenu2& menu, const std::shared_ptr<unit_t>& unit, const action_record_t&) {
  const float s = host().view_scale();
  use_battle_font(menu, 14);
  const std::vector<menu_cell_t> cells = omni_cells(skill_rows(), unit->mastered_skills(), describe_unit_of(*unit));
  if (cells.empty()) {
    replace_with_notice(get_bt_text(13));
    return false;
  }
  menu.SetItemCount(5);
  // The cursor starts on the first cell with skill id 0, or at the top of column 2 if there is
  // none. The previous action is not used here.
  GridT start{2, 0};
  bool found_zero = false;
  // Counts the cells added per column, so cell.column must be 0 to 4. The count is raised after
  // the start test and is therefore the cell's own row: an id 0 cell after three others in column
  // 1 gives {1, 3}.
  int rows_in[5] = {0, 0, 0, 0, 0};
  for (const menu_cell_t& cell : cells) {
    menu.SetCurrentItem(cell.column);
    menu.AddCell(CMenu2Item(cell.flags, cell.label.c_str(), cell.colour, cell.value, cell.help));
    const auto* row = reinterpret_cast<const skill_row_t*>(cell.value);
    if (!found_zero && row && row->id == 0) {
      start = {cell.column, rows_in[cell.column]};
      found_zero = true;
    }
    ++rows_in[cell.column];
  }
  menu.SetCurrentItem(0);

  const RECT view = host().view_rect();
  // Columns are rounded before being multiplied, so the five share one whole width: a view 1280
  // wide at scale 1 gives 243 each and 1215 together. A font height of 14 gives rows of 17, and
  // 442 for 26 of them.
  const float column = static_cast<float>(
      round_half_even((static_cast<double>(view.right - view.left) - 64.0 * s) / 5.0));
  const float row = static_cast<float>(static_cast<int>(menu.FontHeight() * 1.2f + 0.5f));
  menu.SetCellSize(column, row);
  menu.SetSize(column * 5, row * 26);
  menu.y = static_cast<float>(view.top) + 49.0f * s;
  // y is written directly, so the position has to be marked as changed by hand.
  menu.dirty |= menu2::kDirtyPosition;
  menu.SetCursor(start, true);
  install_choose(menu);
  return true;
}

const skill_row_t* pc_choice_omni_t::row_of(CMenu2& menu, const GridT& cell) {
  const CMenu2Item* item = menu.GetCell(cell);
  return item ? reinterpret_cast<const skill_row_t*>(item->value) : nullptr;
}

bool pc_choice_omni_t::choose(const CMenu2Item& cell, action_record_t& action) {
  const auto* row = reinterpret_cast<const skill_row_t*>(cell.value);
  if (!row) return false;
  // A skill whose id is also an item id becomes an item action that carries the item; the others
  // become plain skill actions.
  if (const item_row_t* item = find_item_row(row->id)) {
    action = item_action(*row, *item);
  } else {
    action = action_from_row(*row);
  }
  return true;
}

}  // namespace velmora::battle
