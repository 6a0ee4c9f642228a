/*
 * Lets the player pick the party unit that gets the next command. enter() drops a half-made
 * command, gathers the units still free and, if there are some, sets up the camera, the marked
 * cells, the grid cursor and the button. accepts_cell() tells the cursor which cells count; the
 * button takes its code from cursor_unit_code() and hands it to on_press(), which starts a command
 * and opens the verb screen, or steps back. on_hover_cell() previews commands already given.
 */
#include "battle/command/subject_screen.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/battle_helpers.h"
#include "battle/command/target_rules.h"
#include "battle/input/grid_key_mover.h"
#include "battle/input/pc_command_phase.h"
#include "battle/log_drawer.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/settings.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

enum : int { kCursorSlot = 2, kFlagsSlot = 3 };

// The cast is unchecked, so this slot may hold nothing but a grid cursor; an empty slot gives
// null.
std::shared_ptr<grid_cursor_ix> cursor_of(const std::array<std::shared_ptr<void>, 8>& slots) {
  return std::static_pointer_cast<grid_cursor_ix>(slots[kCursorSlot]);
}

}  // namespace

pc_choice_subject_t::pc_choice_subject_t(const screen_context_t& context)
    : pc_command_sub_phase_t(context, "choice_subject") {}

// Made with an empty opener and the phase as its parent, so it does not hang below another command
// screen.
std::shared_ptr<pc_choice_subject_t> make_choice_subject(pc_command_phase_t& phase) {
  return std::make_shared<pc_choice_subject_t>(
      screen_context_t{phase, std::weak_ptr<input_sub_phase_t>(), phase.as_parent()});
}

camera_setting_t pc_choice_subject_t::camera_view() {
  camera_setting_t view = default_camera_view();
  const float d = host().stored_camera().distance;
  const grid_manager_t* g = grid();
  const float zoom = g ? g->zoom : 1.0f;
  view.target_x -= 5.0f;
  // A stored distance of 10 becomes about 15.8 at zoom 1 and 20 at zoom 2. Zoom 1 has its own
  // factor; the other formula would give about 14.1 there.
  view.distance = d * (zoom != 1.0f ? std::sqrt(2.0f * zoom) : std::sqrt(2.5f));
  return view;
}

// Codes count from 1 in the manager's unit order and 0 means no unit, so code 3 is list[2].
// cursor_unit_code() builds them the same way, so a code is good only while that order stands.
std::shared_ptr<unit_t> pc_choice_subject_t::unit_of_code(int code) const {
  unit_manager_t* units = root.system.units();
  if (!units || code < 1) return nullptr;
  const auto& list = units->units();
  return static_cast<std::size_t>(code) <= list.size() ? list[static_cast<std::size_t>(code) - 1] : nullptr;
}

unsigned pc_choice_subject_t::cursor_unit_code() {
  auto cursor = cursor_of(slots);
  unit_manager_t* units = root.system.units();
  if (!cursor || !units) return 0;
  const auto& list = units->units();
  for (const auto& u : cursor->units) {
    if (!u || !u->alive()) continue;
    const auto it = std::find(list.begin(), list.end(), u);
    if (it != list.end()) return static_cast<unsigned>(it - list.begin()) + 1;
  }
  return 0;
}

bool pc_choice_subject_t::accepts_cell(grid_t, const unit_list_t& units) {
  if (units.size() != 1) return false;
  const std::shared_ptr<unit_t>& u = units.front();
  if (!u || u->group != side_party || !u->can_act() || command_phase->has_command(*u)) return false;
  auto button = std::static_pointer_cast<button_ex>(slots[kButton]);
  // While a press is held, only the pressed unit's own cell is accepted, so sliding onto another
  // unit does not switch the choice.
  if (button && button->pressed_code != 0) return unit_of_code(button->pressed_code) == u;
  return true;
}

void pc_choice_subject_t::enter() {
  pc_command_phase_t& phase = *command_phase;
  // The unit of a half-made command steps back onto its cell.
  if (phase.under_edit && phase.under_edit->subject) {
    unit_t& unit = *phase.under_edit->subject;
    if (unit.set_cell_offset()) phase.move_to_place(unit, 0.1, false);
  }
  phase.under_edit.reset();
  phase.subject_cell.reset();
  phase.subject_status.reset();
  if (log_drawer_t* log = root.system.log()) log_token = log->acquire_group(0);
  attach_log_scroll();

  // Party units that can act and have no command; the first is the lowest race id.
  cell_list_t cells;
  std::shared_ptr<unit_t> first;
  if (unit_manager_t* units = root.system.units()) {
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      if (u->group == side_party && u->can_act() && !phase.has_command(*u)) {
        cells.push_back({u->cell_box.x0, u->cell_box.y0});
        // Strictly less, so among equal race ids the first one walked stays.
        if (!first || u->race_id < first->race_id) first = u;
      }
      return true;
    });
  }
  if (cells.empty()) {
    // The notice needs a first entry and no automatic request; otherwise, with nobody free, the
    // screen closes back at once. The camera is moved here because this branch returns before the
    // usual move.
    if (first_entry && !host().has_auto_request()) {
      host().move_camera(camera_view(), 1.0f);
      first_entry = false;
      const bt_string_t& text = get_bt_text(11);
      replace_with_notice(text);
    } else {
      close_back();
    }
    return;
  }
  std::sort(cells.begin(), cells.end(), [](grid_t a, grid_t b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

  const camera_setting_t view = camera_view();
  if (g_Settings.CursorAutoMove) {
    grid_t target{first->cell_box.x0, first->cell_box.y0};
    // The first live unit in this order that is still free wins; the lowest race id chosen above
    // is the fallback.
    for (const auto& w : phase.subject_order) {
      auto u = w.lock();
      if (!u) continue;
      const grid_t c{u->cell_box.x0, u->cell_box.y0};
      if (std::find(cells.begin(), cells.end(), c) != cells.end()) {
        target = c;
        break;
      }
    }
    if (grid_manager_t* g = grid()) {
      // Projected with the view the camera is heading for, not its present one, so the pointer
      // fits the cell once the camera has arrived.
      const D3DXVECTOR2 p = host().project(g->cell_to_world(target, true), view);
      host().auto_move_pointer(D3DXVECTOR2(static_cast<float>(round_half_even(p.x)),
                                           static_cast<float>(round_half_even(p.y))));
    }
  }

  host().move_camera(view, 1.0f);
  auto placement = std::make_shared<camera_setting_t>(view);
  attach_camera(true, placement);
  camera_hold = camera_token();

  show_area(cells);
  // The cursor is kept in this screen's slots, so its callback holds the screen weakly to avoid a
  // cycle.
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  slots[kCursorSlot] = host().make_grid_cursor(
      root.system,
      [weak](grid_t cell, const cell_list_t&, const unit_list_t& units) {
        auto self = std::static_pointer_cast<pc_choice_subject_t>(weak.lock());
        return self && self->accepts_cell(cell, units);
      },
      area_origin_only, static_cast<std::int32_t>(0xFF40FFFFu));
  if (grid_manager_t* g = grid()) slots[kFlagsSlot] = g->add_group_flags();

  grid_key_mover_t mover(phase, true, false, placement);
  pc_command_phase_t* p = &phase;
  mover.warp_to_interrupt = [p] { warp_mouse_to_interrupt(*p); };
  mover.interrupt_hit = [p](D3DXVECTOR2 point) { return interrupt_hit(*p, point) != 0; };
  // These callbacks hold the screen as a plain pointer, so they must not be called after it is
  // gone.
  attach_button([this](D3DXVECTOR2) { return cursor_unit_code(); }, std::move(mover),
                [this](int button, int code) { on_press(button, code); },
                [this](grid_t cell) { on_hover_cell(cell); });
  show_interrupt();
  first_entry = false;
}

void pc_choice_subject_t::on_press(int button, int code) {
  pc_command_phase_t& phase = *command_phase;
  if (button == 0) {
    std::shared_ptr<unit_t> unit = unit_of_code(code);
    if (!unit || !phase.begin_command(unit, true)) {
      host().play("se002");
      return;
    }
    // The voice plays below a tenth of the maximum: 9 of 100 does, 10 of 100 does not. Testing the
    // maximum first keeps a zero out of the division.
    if (unit->max_points[0] != 0.0f && unit->points[0] / unit->max_points[0] < 0.1f && !unit->voice_prefix.empty() && unit->alive() &&
        !(unit->conditions.mask & (0x800u | 0x8000u))) {
      unit->play_voice(30);
    }
    auto keep = shared_from_this();
    open_verb();
    host().play("se001");
  } else if (button == 1) {
    auto keep = shared_from_this();
    // A successful undo opens a fresh subject screen, whose enter() gathers the free units again;
    // with nothing undone only the camera is reset.
    if (phase.undo_last_command(true)) {
      phase.open_screen(make_choice_subject(phase));
    } else {
      reset_camera();
    }
    host().play("se002");
  }
}

void pc_choice_subject_t::on_hover_cell(grid_t cell) {
  pc_command_phase_t& phase = *command_phase;
  grid_manager_t* g = grid();
  unit_manager_t* units = root.system.units();
  const command_t* command = nullptr;
  // Only cells with negative x are looked up, as the party stands there; elsewhere the previews
  // are cleared.
  if (cell.x < 0 && g && units) {
    std::shared_ptr<unit_t> unit;
    for (const auto& u : units->units())
      if (u && u->group == side_party && u->cell_box.x0 == cell.x && u->cell_box.y0 == cell.y) unit = u;
    if (unit)
      for (const auto& c : phase.commands)
        if (c->subject == unit) {
          command = c.get();
          break;
        }
  }
  if (!command || command->automatic) {
    preview_area.reset();
    preview_move.reset();
    preview_side.reset();
    previews.clear();
    return;
  }
  // A command is found only when both the grid and the unit manager exist, so neither is checked
  // again below.
  const skill_row_t& row = command->action.skill;
  const unit_t& subject = *command->subject;
  const grid_t move = action_move_offset(row, subject.level);
  const grid_t target = command->target;
  if (target.x < 0) {
    cell_list_t party;
    for (const auto& u : units->units())
      if (u && u->group == side_party) party.push_back({u->cell_box.x0, u->cell_box.y0});
    preview_side = g->add_area(party);
  } else {
    preview_side.reset();
  }
  // The sign of x gives the side: (-2, 1) lies on the party's, (2, 1) on the enemy's.
  const int side = target.x < 0 ? side_party : side_enemy;
  const cell_list_t area = g->area_cells_on_side(target, command->area, side, -1);
  preview_area = g->add_group_cells(g->lists[2], side, area);
  if (move.x != 0 || move.y != 0) {
    preview_move = g->add_marked_cell(move);
  } else {
    preview_move.reset();
  }
  std::map<std::shared_ptr<unit_t>, std::shared_ptr<void>> shown;
  const bool party_action = (row.flags_b & kTargetPartySide) != 0;
  // Results are shown only when the target lies on the side the action is meant for; a party
  // action aimed at (3, 1) shows none.
  if (party_action ? target.x < 0 : target.x > 0) {
    const int power = phase.interrupt ? phase.system.dear_value : 0;
    bool acts_on_user = false;
    for (const auto& u : collect_affected_units(*units, area, row.flags_b, &subject)) {
      auto old = previews.find(u);
      bool drains = false;
      // A unit that already has a result on display keeps its handle. Such a unit does not report
      // a drain again, which is why the user's old entry is looked up separately below.
      shown[u] = old != previews.end() ? old->second : host().show_expectancy(u, command->subject, row, power, &drains);
      acts_on_user = acts_on_user || drains;
    }
    // An action that also acts on its user (a drain) shows the user's expected result too.
    const std::shared_ptr<unit_t>& user = command->subject;
    if (user && !shown.count(user)) {
      auto old = previews.find(user);
      if (old != previews.end()) {
        shown[user] = old->second;
      } else if (acts_on_user) {
        shown[user] = host().show_expectancy(user, user, row, power);
      }
    }
  }
  // Handles left out of the new map are released here, after those still wanted were copied over.
  previews = std::move(shown);
}

// Lets go of the camera, log and preview handles, so that none of them outlasts the stay on this
// screen.
void pc_choice_subject_t::leave() {
  pc_command_sub_phase_t::leave();
  camera_hold.reset();
  log_token.reset();
  preview_area.reset();
  preview_move.reset();
  preview_side.reset();
  previews.clear();
}

}  // namespace velmora::battle
