// Copying, moving and deleting saves in the save and load menus: the three tools and their
// modes, the confirmation questions, the Delete key and dragging a cell onto another cell or
// onto the bin. The file work is the slot list's (every operation keeps both slots whole).
#include <cmath>
#include <cstdio>

#include "core/cursor.h"
#include "core/input/di_application.h"
#include "core/log.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/sysmenu/save_load_menu.h"
#include "frontend/sysmenu/system_sound.h"
#include "platform/dialogs/message_box.h"
#include "platform/input/key_codes.h"

namespace {

constexpr UINT kSaveLoadSlotsQuestion = 0x10000004u;  // yes/no; the answer plays its own sound
constexpr std::uint32_t kSaveLoadSlotsWhite = 0xFFFFFFFFu, kSaveLoadSlotsLit = 0xFF7FF4FFu;
constexpr double kDragDistance = 16.0;

// Indexed by mode, from 1 to 5. Entry 0 is null because normal mode has no fixed prompt, so
// set_mode checks the range before it converts an entry and uses prompt_text() otherwise.
const char* const kPrompts[6] = {nullptr,
                                 "コピーするデータを選んでください",
                                 "移動するデータを選んでください",
                                 "削除するデータを選んでください",
                                 "コピー先を選んでください",
                                 "移動先を選んでください"};

// DirectInput reports a held key or button in the high bit of its state byte. Without an input
// object nothing counts as held.
bool Held(BYTE key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }
bool LeftButtonHeld() { return g_diApp && (g_diApp->mouse.buttons[0] & 0x80) != 0; }
POINT Mouse() { return GetCursorPlatform().PointerPosition(); }
// The array holds left, top, right and bottom, unlike a slot cell's `rect`, which holds a size.
// The right and bottom edges lie outside.
bool Inside(const int r[4], POINT p) { return p.x >= r[0] && p.x < r[2] && p.y >= r[1] && p.y < r[3]; }

void Ask(bool user_opened, const std::string& text, std::function<void(int)> answer) {
  PushToplevelMenu(
      std::make_shared<messagebox_t>(user_opened, text.c_str(), GetProductDescription().c_str(), kSaveLoadSlotsQuestion,
                                     std::move(answer)));
}

}  // namespace

// A tool cell's value is the mode it starts. The tool stays lit through the second step as well:
// in mode 4 (copy target) the cell with value 1 is lit.
void save_load_menu_t::recolour_tools() {
  if (!tool_menu) return;
  for (auto it = tool_menu->CellsBegin(); it != tool_menu->CellsEnd(); ++it) {
    const int id = static_cast<int>(it->value);
    const bool lit = id == mode || (mode == kModeCopyTarget && id == 1) || (mode == kModeMoveTarget && id == 2);
    if (it->colours[0] != (lit ? kSaveLoadSlotsLit : kSaveLoadSlotsWhite)) set_cell_colour(*it, lit ? kSaveLoadSlotsLit : kSaveLoadSlotsWhite);
  }
  touch_all_cells(*tool_menu);
}

// Returns false only when there is nothing to do: same mode, no rescan and no source. A source or
// a rescan forces the whole pass even in the same mode. Passing -1 as source forgets the chosen
// save, and pending slots are dropped every time.
bool save_load_menu_t::set_mode(int new_mode, bool rescan, int source) {
  if (new_mode == mode && !rescan && source == -1) return false;
  mode = new_mode;
  source_slot = source;
  pending_target = pending_load = -1;
  prompt = mode > 0 && mode < 6 ? Sjis(kPrompts[mode]) : prompt_text();
  recolour_tools();
  // Needed after file operations, since the cached cells and the newest-save marks may be out of
  // date. Clearing the map destroys its cells, so no pointer to one may be used after a rescan.
  if (rescan) {
    cells.clear();
    find_newest_slots();
  }
  rebuild_view();
  return true;
}

void save_load_menu_t::return_to_mode(int mode_to_return, bool rescan) { set_mode(mode_to_return, rescan, -1); }

void save_load_menu_t::on_tool_decided(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) {
  const menu2::CMenu2Item* item = decided_cell(menu, decided, cell);
  if (!item) return;
  const int id = static_cast<int>(item->value);
  // Choosing the active tool again turns it off. In a target step the values differ (tool 1 in
  // mode 4), so the same tool then goes back to choosing a source.
  set_mode(id == mode ? kModeNormal : id, false, -1);
  PlaySystemSound("se001");
}

// Acts on a slot according to the current mode. A `mode_to_return` of 0 or more marks a drag or
// the Delete key and names the mode to restore afterwards; a negative one marks an ordinary
// choice, which goes on from step to step.
void save_load_menu_t::choose_slot(int slot, int mode_to_return) {
  if (drag_slot >= 0) {
    PlaySystemSound("se003");
    return;
  }
  const bool from_drag = mode_to_return >= 0;
  const int r = mode_to_return;
  // The question's callback holds the menu weakly, so an answer that comes after the menu is gone
  // does nothing.
  std::weak_ptr<toplevel_menu_t> weak = weak_from_this();
  auto menu_of = [](const std::weak_ptr<toplevel_menu_t>& w) {
    return std::static_pointer_cast<save_load_menu_t>(w.lock());
  };
  char text[512];
  switch (mode) {
    case kModeCopySource:
    case kModeMoveSource:
      if (set_mode(mode == kModeCopySource ? kModeCopyTarget : kModeMoveTarget, false, slot)) {
        source_slot = slot;
        PlaySystemSound("se001");
      } else {
        PlaySystemSound("se003");
      }
      return;
    case kModeDelete: {
      SaveSlotHeader header;
      InitSaveHeader(header);
      // A header that can't be read means there is nothing to delete, so no question is asked.
      if (!read_slot_header(slot, header)) {
        PlaySystemSound("se003");
        return;
      }
      PlaySystemSound("se001");
      pending_target = slot;
      std::snprintf(text, sizeof text, Sjis("%03d『%s』を\r\n削除します。よろしいですか？"), slot + 1,
                    SlotLabel(header).c_str());
      // The slot and the return mode are captured by value, because step_drag has already reset
      // its own record of the drag when the answer arrives.
      Ask(user_opened, text, [weak, menu_of, slot, from_drag, r](int answer) {
        if (auto m = menu_of(weak)) m->answer_delete(slot, from_drag, r, answer);
      });
      return;
    }
    case kModeCopyTarget:
    case kModeMoveTarget: {
      const bool copy = mode == kModeCopyTarget;
      const int source = source_slot;
      SaveSlotHeader from;
      InitSaveHeader(from);
      if (!read_slot_header(source, from)) {
        PlaySystemSound("se003");
        return;
      }
      if (slot == source) {
        // Dropping or choosing the source again ends the operation.
        set_mode(kModeNormal, false, -1);
        PlaySystemSound("se001");
        return;
      }
      // A move needs no question, as it exchanges the two saves and overwrites neither.
      if (!copy) {
        move_slot(slot, source, from_drag, r);
        return;
      }
      SaveSlotHeader to;
      InitSaveHeader(to);
      // A destination without a readable header has nothing to lose, so the copy runs at once,
      // through the same path as a confirmed one.
      if (!read_slot_header(slot, to)) {
        answer_copy(slot, source, from_drag, r, IDYES);
        return;
      }
      PlaySystemSound("se001");
      pending_target = slot;
      std::snprintf(text, sizeof text, Sjis("%03d『%s』を\r\n%03d『%s』に\r\n上書きコピーします。よろしいですか？"),
                    source + 1, SlotLabel(from).c_str(), slot + 1, SlotLabel(to).c_str());
      Ask(user_opened, text, [weak, menu_of, slot, source, from_drag, r](int answer) {
        if (auto m = menu_of(weak)) m->answer_copy(slot, source, from_drag, r, answer);
      });
      return;
    }
    default: PlaySystemSound("se003"); return;
  }
}

// An ordinary choice keeps its mode, so another slot can be picked straight away. Otherwise the
// rescan matters: if Delete was pressed in delete mode, the mode is unchanged and set_mode would
// return early without it.
void save_load_menu_t::declined(bool from_drag, int mode_to_return) {
  if (from_drag) return_to_mode(mode_to_return, true);
  pending_target = -1;
  PlaySystemSound("se002");
}

void save_load_menu_t::answer_delete(int slot, bool from_drag, int mode_to_return, int answer) {
  if (answer != IDYES) {
    declined(from_drag, mode_to_return);
    return;
  }
  const bool deleted = save::SaveSlots().DeleteSaveSlot(slot);
  LogPrint("%s menu: delete %03d: %s", is_save ? "save" : "load", slot + 1, deleted ? "done" : "failed");
  // The delete tool stays active so that several saves can be deleted in a row.
  return_to_mode(from_drag ? mode_to_return : kModeDelete, true);
  PlaySystemSound(deleted ? "se001" : "se003");
}

void save_load_menu_t::answer_copy(int destination, int source, bool from_drag, int mode_to_return, int answer) {
  if (answer != IDYES) {
    declined(from_drag, mode_to_return);
    return;
  }
  const bool copied = save::SaveSlots().CopySaveSlot(destination, source);
  LogPrint("%s menu: copy %03d to %03d: %s", is_save ? "save" : "load", source + 1, destination + 1,
           copied ? "done" : "failed");
  after_operation(copied, source, from_drag, mode_to_return, kModeCopySource, kModeCopyTarget);
}

// With the copy tool, success leads from mode 4 to mode 1, ready for the next source, while
// failure stays in mode 4 with the source kept. A drag returns to its earlier mode either way.
void save_load_menu_t::after_operation(bool done, int source, bool from_drag, int mode_to_return, int next_mode,
                                       int retry_mode) {
  if (done) {
    return_to_mode(from_drag ? mode_to_return : next_mode, true);
    PlaySystemSound("se001");
    return;
  }
  // A failure goes back to choosing the destination for the same source.
  if (from_drag) {
    return_to_mode(mode_to_return, true);
  } else {
    set_mode(retry_mode, true, source);
    source_slot = source;
  }
  PlaySystemSound("se003");
}

void save_load_menu_t::move_slot(int destination, int source, bool from_drag, int mode_to_return) {
  // A move onto an occupied slot exchanges the two saves.
  const bool moved = save::SaveSlots().SwapSaveSlots(destination, source);
  LogPrint("%s menu: move %03d to %03d: %s", is_save ? "save" : "load", source + 1, destination + 1,
           moved ? "done" : "failed");
  after_operation(moved, source, from_drag, mode_to_return, kModeMoveSource, kModeMoveTarget);
}

// Goes back one step at a time: from copy target (4) to copy source (1), then to normal (0), and
// from there on_slot_decided gets -1, meaning no slot. While a cell is dragged the cancel is
// refused.
void save_load_menu_t::cancel() {
  if (drag_slot >= 0) {
    PlaySystemSound("se003");
    return;
  }
  PlaySystemSound("se002");
  switch (mode) {
    case kModeCopySource:
    case kModeMoveSource:
    case kModeDelete: set_mode(kModeNormal, false, -1); return;
    case kModeCopyTarget: set_mode(kModeCopySource, false, -1); return;
    case kModeMoveTarget: set_mode(kModeMoveSource, false, -1); return;
    default: on_slot_decided(-1); return;
  }
}

void save_load_menu_t::press_delete_key() {
  std::shared_ptr<menu2::CMenu2> grid = current_grid();
  if (drag_slot < 0 && grid && grid->enabled && grid->inTopGroup && grid->IsGroupHead()) {
    const slot_cell_t* cell = cell_at(*grid, grid->GetCursor());
    if (cell && cell->has_save && cell->slot < save::kRegularSlots) {
      // Target modes fall back to their source step, because the chosen source is dropped just
      // below.
      const int r = mode == kModeCopySource || mode == kModeCopyTarget   ? kModeCopySource
                    : mode == kModeMoveSource || mode == kModeMoveTarget ? kModeMoveSource
                    : mode == kModeDelete                                ? kModeDelete
                                                                         : kModeNormal;
      // The mode is written directly, without rebuilding the view, just to send choose_slot into
      // its delete branch. Either answer then restores mode `r` through set_mode, which also
      // recolours the tools.
      mode = kModeDelete;
      prompt.clear();
      source_slot = -1;
      choose_slot(cell->slot, r);
      return;
    }
  }
  PlaySystemSound("se003");
}

// Runs as a small state machine over frames: the first frame of a press records its place, enough
// movement starts the drag, later frames follow the modifier keys and the bin, and releasing the
// button drops the cell.
void save_load_menu_t::step_drag() {
  const POINT at = Mouse();
  std::shared_ptr<menu2::CMenu2> grid = current_grid();
  if (LeftButtonHeld()) {
    if (drag_slot >= 0) {
      int effective = drag_mode;
      // Ctrl turns a move into a copy, then Shift turns a copy into a move. With both held, Shift
      // wins: 5 becomes 4 and then 5 again. Releasing the keys restores `drag_mode`.
      if (effective == kModeMoveTarget && (Held(DIK_LCONTROL) || Held(DIK_RCONTROL))) effective = kModeCopyTarget;
      if (effective == kModeCopyTarget && (Held(DIK_LSHIFT) || Held(DIK_RSHIFT))) effective = kModeMoveTarget;
      // set_mode rebuilds the view, so it is called only when the modifiers really change the
      // operation.
      if (effective != mode) {
        set_mode(effective, false, drag_slot);
        source_slot = drag_slot;
      }
      if (bin_picture && drag_slot < save::kRegularSlots) {
        if (Inside(bin_rect, at)) {
          over_bin = true;
          SetCursorKind(2);
        } else if (over_bin) {
          over_bin = false;
          SetCursorKind(1);
        }
      }
      return;
    }
    menu2::GridT pointed{};
    // `press_consumed` starts out true and is cleared only while the button is up, so a button
    // already held when the menu opens can't begin a drag.
    if (press_consumed || !grid || !grid->PressCell(&pointed)) return;
    if (!press_recorded) {
      press_x = at.x;
      press_y = at.y;
      press_cell = pointed;
      press_recorded = true;
      return;
    }
    // The distance is measured in a straight line from the press: 12 across and 9 down gives 15,
    // too short; 12 and 11 gives about 16.3 and goes on.
    if (std::hypot(at.x - press_x, at.y - press_y) < kDragDistance) return;
    // Set before the checks below, so a press that fails them can't start a drag later without
    // being released first.
    press_consumed = true;
    const slot_cell_t* cell = cell_at(*grid, pointed);
    const menu2::CMenu2::SRect r = grid->GetCellRect(pointed);
    const bool inside = at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    if (!(pointed == press_cell) || !inside || !cell || !cell->has_save) return;
    // A drag begun in either copy step copies by default; in any other mode it moves. The mode to
    // restore is never a target step, since the drag replaces the source chosen for it.
    if (mode == kModeCopySource || mode == kModeCopyTarget) {
      drag_mode = kModeCopyTarget;
      mode_before_drag = kModeCopySource;
    } else {
      drag_mode = kModeMoveTarget;
      mode_before_drag = mode == kModeMoveSource || mode == kModeMoveTarget ? kModeMoveSource
                         : mode == kModeDelete                              ? kModeDelete
                                                                            : kModeNormal;
    }
    // Offset from the press point to the cell's corner: a corner at x 100 pressed at 130 gives
    // -30.
    grab_x = static_cast<int>(cell->rect[0]) - press_x;
    grab_y = static_cast<int>(cell->rect[1]) - press_y;
    drag_slot = cell->slot;
    CancelMenuPress(*grid);
    LogPrint("%s menu: drag %03d", is_save ? "save" : "load", drag_slot + 1);
    set_mode(drag_mode, false, drag_slot);
    source_slot = drag_slot;
    if (switch_menu) switch_menu->SetEnabled(false);
    if (tool_menu) tool_menu->SetEnabled(false);
    return;
  }
  press_consumed = press_recorded = false;
  if (drag_slot < 0) return;
  // The drag state is copied and cleared before the drop is handled, because choose_slot refuses
  // to act while `drag_slot` is set.
  const int r = mode_before_drag;
  const int dragged = drag_slot;
  drag_slot = -1;
  mode_before_drag = 0;
  if (over_bin) {
    over_bin = false;
    SetCursorKind(1);
  }
  if (switch_menu && can_switch) switch_menu->SetEnabled(true);
  if (tool_menu) tool_menu->SetEnabled(true);
  if (grid && grid->IsGroupHead()) {
    const RECT cursor = CursorCellRect(*grid);
    const slot_cell_t* target = cell_at(*grid, grid->GetCursor());
    // The cursor can rest on a cell the pointer has left, so the pointer must also be inside that
    // cell; otherwise a drop beside the grid would hit it.
    if (target && at.x >= cursor.left && at.x < cursor.right && at.y >= cursor.top && at.y < cursor.bottom) {
      source_slot = dragged;
      choose_slot(target->slot, r);
      return;
    }
  }
  bool refused = false;
  if (bin_picture && Inside(bin_rect, at)) {
    if (dragged < save::kRegularSlots) {
      mode = kModeDelete;
      prompt.clear();
      choose_slot(dragged, r);
      return;
    }
    refused = true;  // an automatic save is never deleted
  }
  PlaySystemSound(refused ? "se003" : "se002");
  // A drop that hits nothing changed no files, so the old mode returns without a rescan.
  if (r != mode) set_mode(r, false, -1);
}
