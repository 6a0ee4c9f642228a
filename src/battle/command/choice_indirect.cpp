/*
 * Lets the player choose where an already chosen action lands. On entry it wipes the command's old
 * target, derives a rule from the action, shows the cells that rule allows, and attaches a grid
 * cursor and the press and hover callbacks. Hovering rebuilds the map of expected results; a press
 * either writes the cursor's cell and area into the command and commits it, or leaves the command
 * alone. The command is looked up again through the phase on each use, because it can be missing.
 * Enemy cells have a positive x, party cells a negative x, and x 0 stands for no cell.
 */
#include "battle/command/choice_indirect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/battle_helpers.h"
#include "battle/input/grid_key_mover.h"
#include "battle/input/pc_command_phase.h"
#include "battle/presentation/status_drawer.h"
#include "battle/preview/elemental_relation_drawer.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/settings.h"

namespace velmora::battle {

namespace {

// Whatever the size of its box, a unit counts at the x0, y0 corner.
grid_t cell_of(const unit_t& unit) { return {unit.cell_box.x0, unit.cell_box.y0}; }

}  // namespace

pc_choice_indirect_t::pc_choice_indirect_t(const screen_context_t& context)
    : pc_command_sub_phase_t(context, "choice_indirect") {}

command_t* pc_choice_indirect_t::command() const { return command_phase ? command_phase->under_edit.get() : nullptr; }

// Rebuilt on each call, so it follows the command's present action and user. Without a command it
// is a default rule; without a grid the first enemy column is taken as 1.
target_rule_t pc_choice_indirect_t::rule() const {
  const command_t* c = command();
  if (!c) return {};
  grid_manager_t* g = grid();
  return target_rule_t::of(c->action.skill, g ? g->extent[side_enemy].x0 : 1, c->subject.get());
}

bool pc_choice_indirect_t::party_side() const { return rule().party_side(); }

// The cast is unchecked, so the kCursor slot must hold nothing but a grid cursor. An empty slot
// gives null, which the callers test.
std::shared_ptr<grid_cursor_ix> pc_choice_indirect_t::cursor() const {
  return std::static_pointer_cast<grid_cursor_ix>(slots[kCursor]);
}

camera_setting_t pc_choice_indirect_t::camera_view() {
  if (!command()) return default_camera_view();
  if (!party_side()) return host().framing_camera(2);
  std::vector<std::shared_ptr<unit_t>> party;
  if (unit_manager_t* units = root.system.units()) {
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      if (u->group == side_party) party.push_back(u);
      return true;
    });
  }
  camera_setting_t view = host().camera_for_units(party, 1, false);
  // The distance grows with the square root of the zoom: a zoom of 4 doubles it.
  if (grid_manager_t* g = grid(); g && g->zoom != 1.0f) view.distance *= std::sqrt(g->zoom);
  return view;
}

void pc_choice_indirect_t::move_pointer_to_target() {
  const command_t* c = command();
  grid_manager_t* g = grid();
  unit_manager_t* units = root.system.units();
  if (!c || !g || !units) return;
  const target_rule_t r = rule();
  // A self-only action tests the user's own cell instead of the one under the mouse, so a valid
  // user cell leaves the pointer where it is.
  const grid_t start = r.self_only() ? cell_of(*c->subject) : host().cell_under_mouse();
  if (is_valid_target_at(r, start, *units)) return;

  const mouse_snapshot_t pointer = host().pointer();
  const D3DXVECTOR3 ground = host().ground_under(D3DXVECTOR2(pointer.x, pointer.y), host().camera());
  float best = FLT_MAX;
  grid_t found{0, 0};
  units->walk([&](const std::shared_ptr<unit_t>& u) {
    const grid_t cell = cell_of(*u);
    if (!accepts(r, cell, {u})) return true;
    const D3DXVECTOR3 d = g->cell_to_world(cell, true) - ground;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The strict comparison keeps the unit walked first when two are equally near.
    if (distance < best) {
      best = distance;
      found = cell;
    }
    return true;
  });
  // An x of 0 here means that the rule accepted no unit, and the pointer stays put.
  if (found.x == 0) return;
  // Projected through the view enter() is about to move to, not the camera in force, so the
  // pointer fits the unit's place once the camera has arrived.
  const D3DXVECTOR2 p = host().project(g->cell_to_world(found, true), camera_view());
  host().auto_move_pointer(D3DXVECTOR2(static_cast<float>(round_half_even(p.x)),
                                       static_cast<float>(round_half_even(p.y))));
}

void pc_choice_indirect_t::enter() {
  // Holds a reference so that the screen outlives a close() made from inside this method.
  auto keep = shared_from_this();
  command_t* c = command();
  if (!c) {
    close();
    return;
  }
  // The code below dereferences the user and reads the skill, so an incomplete command closes the
  // screen before any token or slot is taken.
  if (!c->subject || c->verb == 0 || c->action.skill.id == 0) {
    host().play("se003");
    close();
    return;
  }
  // Wiping the old target means the command has none until on_press() accepts a cell.
  c->target = {0, 0};
  c->area = 0;
  if (!c->action.display_name.empty()) slots[kHelp] = host().push_comment(c->action.display_name, false);

  grid_manager_t* g = grid();
  const target_rule_t r = rule();
  if (!r.party_side()) {
    // The larger of the reach and near_depth - 1 is held: reach 2 with a near_depth of 5 gives 4.
    // Without a grid the second term is 0.
    focus_token = host().hold_camera_focus(std::max(r.reach, (g ? g->near_depth : 1) - 1));
    panel_token = pc_status_drawer_t::raise_marker();  // the party's panels keep their other layout
  }
  elemental_token = show_elemental_relation(core());
  if (g_Settings.CursorAutoMove) move_pointer_to_target();
  const camera_setting_t view = camera_view();
  host().move_camera(view, 1.0f);

  box_t reach{};
  if (g) {
    const box_t& e = g->extent[side_enemy];
    // Starts at the first enemy column and adds the reach, over the side's full y range: x0 1 with
    // reach 3 runs from 1 to 4.
    reach = {e.x0, e.y0, e.x0 + r.reach, e.y1};
    if (r.self_only()) {
      null_cell = g->add_cell(g->lists[1], {0, 0});
      show_area({cell_of(*c->subject)});
    } else if (r.party_side()) {
      cell_list_t cells;
      if (unit_manager_t* units = root.system.units()) {
        units->walk([&](const std::shared_ptr<unit_t>& u) {
          if (accepts(r, cell_of(*u), {u})) cells.push_back(cell_of(*u));
          return true;
        });
      }
      show_area(cells);
    } else {
      show_box_area(reach);
      const grid_t move = action_move_offset(c->action.skill, c->subject->level);
      if (move.x != 0 || move.y != 0) preview_move = g->add_marked_cell(move);
      fog_token = host().lift_fog();
      attach_camera(false);
    }
  }

  // The callbacks hold the screen weakly. The cursor sits in the screen's own slots, so a strong
  // reference would make a cycle that keeps both alive. Each callback locks first and does
  // nothing, or answers false or 0, once the screen is gone.
  std::weak_ptr<input_sub_phase_t> weak = weak_from_this();
  auto self_of = [weak]() { return std::static_pointer_cast<pc_choice_indirect_t>(weak.lock()); };
  slots[kCursor] = host().make_grid_cursor(
      root.system,
      [self_of](grid_t cell, const cell_list_t&, const unit_list_t& units) {
        auto self = self_of();
        return self && self->accept_cell(cell, units);
      },
      c->action.skill.area, static_cast<std::int32_t>(kCursorColour));
  if (g) {
    slots[kGroupFlags] = g->add_group_flags();
    if (!r.party_side()) reach_box = g->add_box(reach);
  }

  // Captured as a raw pointer by the mover's callbacks, so the phase has to outlive the mover.
  pc_command_phase_t* phase = command_phase;
  auto mover = std::make_shared<grid_key_mover_t>(*phase, r.party_side(), !r.party_side(),
                                                  r.party_side() ? std::make_shared<camera_setting_t>(view) : nullptr);
  mover->warp_to_interrupt = [phase] { warp_mouse_to_interrupt(*phase); };
  mover->interrupt_hit = [phase](D3DXVECTOR2 p) { return interrupt_hit(*phase, p) != 0; };
  attach_button(
      [self_of](D3DXVECTOR2 p) {
        auto self = self_of();
        return self ? self->hit_test(p) : 0u;
      },
      [mover](int input) { return (*mover)(input); },
      [self_of](int button, int code) {
        if (auto self = self_of()) self->on_press(button, code);
      },
      [self_of](grid_t cell) {
        if (auto self = self_of()) self->on_hover_cell(cell);
      });
  // Comes after attach_button(), because show_interrupt() attaches a bare button without press or
  // hover callbacks when the button slot is still empty.
  show_interrupt();
}

// On the enemy side the column's sign is enough, so the cursor can rest on a cell that on_press()
// will refuse. A party cell must already be a valid target.
bool pc_choice_indirect_t::accept_cell(grid_t cell, const unit_list_t& units) const {
  const target_rule_t r = rule();
  if (!r.party_side()) return cell.x > 0;
  return cell.x < 0 && is_valid_target(r, cell, units);
}

// The point is ignored; the answer depends on the cursor's cell alone. That is why
// cursor_unit_code() can pass (0, 0).
unsigned pc_choice_indirect_t::hit_test(D3DXVECTOR2) {
  std::shared_ptr<grid_cursor_ix> c = cursor();
  unit_manager_t* units = root.system.units();
  if (!c || !units || c->cell.x == 0) return 0;
  return is_valid_target_at(rule(), c->cell, *units) ? 1u : 0u;
}

unsigned pc_choice_indirect_t::cursor_unit_code() { return hit_test(D3DXVECTOR2(0, 0)); }

void pc_choice_indirect_t::on_press(int button, int code) {
  auto keep = shared_from_this();
  command_host_t& h = host();
  if (button == 1) {
    close();
    h.play("se002");
    return;
  }
  if (button != 0) return;
  std::shared_ptr<grid_cursor_ix> c = cursor();
  command_t* command_under_edit = command();
  // A nonzero code is not enough: the rule is tested again on the cursor's present cell and units.
  // A refused press falls through to the last sound and leaves the screen open.
  if (code != 0 && c && command_under_edit && accepts(rule(), c->cell, c->units)) {
    command_under_edit->target = c->cell;
    command_under_edit->area = c->area;
    command_phase->commit_command(true);
    close();
    h.play("se001");
    return;
  }
  h.play("se002");
}

void pc_choice_indirect_t::on_hover_cell(grid_t cell) {
  const command_t* c = command();
  grid_manager_t* g = grid();
  unit_manager_t* units = root.system.units();
  const target_rule_t r = rule();
  // A cell with x 0 is on neither side, so it clears the results as a cell of the wrong side does.
  const bool on_side = r.party_side() ? cell.x < 0 : cell.x > 0;
  if (!c || !g || !units || !on_side) {
    previews.clear();
    return;
  }
  const int side = cell.x < 0 ? side_party : side_enemy;
  const cell_list_t cells = g->area_cells_on_side(cell, c->action.skill.area, side, -1);
  // The dear value counts as extra power only while the interrupt is on.
  const int power = command_phase->interrupt ? root.system.dear_value : 0;
  // Built beside the old map so that displays carry over. Moving from an area that hits A and B to
  // one that hits B and C reuses B's display, makes one for C, and drops the map's hold on A's
  // when `previews` is replaced.
  std::map<const unit_t*, std::shared_ptr<void>> next;
  bool acts_on_user = false;
  for (const std::shared_ptr<unit_t>& u : collect_affected_units(*units, cells, r.flags, c->subject.get())) {
    auto kept = previews.find(u.get());
    bool drains = false;
    next[u.get()] = kept != previews.end() ? kept->second
                                           : host().show_expectancy(u, c->subject, c->action.skill, power, &drains);
    acts_on_user = acts_on_user || drains;
  }
  // An action that also acts on its user (a drain) shows the user's expected result too; a
  // display kept from the last hover means the same.
  const unit_t* user = c->subject.get();
  if (user && !next.count(user)) {
    auto kept = previews.find(user);
    if (kept != previews.end()) {
      next[user] = kept->second;
    } else if (acts_on_user) {
      next[user] = host().show_expectancy(c->subject, c->subject, c->action.skill, power);
    }
  }
  previews = std::move(next);
}

// The base class leaves first, then the tokens taken in enter() are dropped. After an early close
// some were never taken, and resetting an empty pointer does nothing.
void pc_choice_indirect_t::leave() {
  pc_command_sub_phase_t::leave();
  fog_token.reset();
  null_cell.reset();
  focus_token.reset();
  panel_token.reset();
  preview_move.reset();
  previews.clear();
  elemental_token.reset();
}

}  // namespace velmora::battle
