/*
 * Turns a direction input into a jump of the mouse pointer to another grid cell. The call operator
 * reads the cell under the pointer and picks a target, either by stepping along the side the
 * pointer is on or by letting search find the nearest cell on screen. move_to then projects that
 * target, warps the pointer and, where allowed, moves the camera. Throughout, a negative x is a
 * party cell, a positive x an enemy cell, and {0, 0} means no target.
 */
#include "battle/input/grid_key_mover.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/input/pc_command_phase.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"

namespace velmora::battle {

namespace {

constexpr float kPartyWidth = 6.0f, kPartyDepth = 6.0f;
constexpr float kEnemyWidth = 7.5f, kEnemyDepth = 8.0f;

// Returns the squared distance, which is enough for comparing: offsets of 3 and 4 give 25, not 5.
float ground_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace

grid_key_mover_t::grid_key_mover_t(pc_command_phase_t& p, bool party, bool enemy, std::shared_ptr<camera_setting_t> c)
    : phase(&p), placement(std::move(c)), party_on(party), enemy_on(enemy) {}

// Translates a party cell into a slot: {0, i} when the subject of command i has its box corner
// there, else {1, rows below the first party row}. With y0 = 2, the cell {-1, 4} without a command
// becomes {1, 2}.
grid_t grid_key_mover_t::slot_of(grid_t cell) const {
  for (std::size_t i = 0; i < phase->commands.size(); ++i) {
    const auto& s = phase->commands[i]->subject;
    if (s && s->cell_box.x0 == cell.x && s->cell_box.y0 == cell.y) return {0, static_cast<int>(i)};
  }
  grid_manager_t* grid = phase->system.grid();
  return {1, cell.y - (grid ? grid->extent[1].y0 : 0)};
}

// The inverse of slot_of. A command without a subject gives {0, 0}, which move_to takes as no
// move.
grid_t grid_key_mover_t::cell_of(grid_t slot) const {
  if (slot.x == 0) {
    auto s = phase->command_subject(static_cast<std::size_t>(slot.y));
    return s ? grid_t{s->cell_box.x0, s->cell_box.y0} : grid_t{0, 0};
  }
  grid_manager_t* grid = phase->system.grid();
  return {-1, (grid ? grid->extent[1].y0 : 0) + slot.y};
}

// The party cell nearest in the ground plane to a reference point among the selectable
// cells of units with (or without) a command, each unit measured at its drawn position. The
// reference is the drawn position of the unit on the cell `from`, the cell's own position
// without one, or the ground under the pointer off the party side.
grid_t grid_key_mover_t::nearest_party(grid_t from, bool with_command) const {
  grid_manager_t* grid = phase->system.grid();
  unit_manager_t* units = phase->system.units();
  if (!grid || !units) return {0, 0};
  D3DXVECTOR3 ref;
  if (from.x < 0) {
    const auto on_cell = units->find_unit_at(from);
    ref = on_cell ? on_cell->display_position() : grid->cell_to_world(from, true);
  } else {
    command_host_t& host = phase->host();
    const mouse_snapshot_t pointer = host.pointer();
    ref = host.ground_under(D3DXVECTOR2(pointer.x, pointer.y), host.camera());
  }
  grid_t best{0, 0};
  float best_d = FLT_MAX;
  for (const auto& u : units->units()) {
    if (!u || u->group != 1) continue;
    const grid_t cell{u->cell_box.x0, u->cell_box.y0};
    if (!grid->is_selectable(cell) || phase->has_command(*u) != with_command) continue;
    const float d = ground_distance(u->display_position(), ref);
    // The strict comparison keeps the first unit on a tie. If no unit qualifies, best stays {0,
    // 0}.
    if (d < best_d) {
      best_d = d;
      best = cell;
    }
  }
  return best;
}

grid_t grid_key_mover_t::search(bool party, bool enemy, bool border, int input) {
  command_host_t& host = phase->host();
  grid_manager_t* grid = phase->system.grid();
  if (!grid) return {0, 0};
  const mouse_snapshot_t pointer = host.pointer();
  const D3DXVECTOR2 p(pointer.x, pointer.y);
  // While the pointer rests on the interrupt area, each input but down puts it back there and ends
  // the search; down is the way out to the cells.
  if (pointer.inside && interrupt_hit && interrupt_hit(p) && input != kInputDown) {
    if (warp_to_interrupt) warp_to_interrupt();
    return {0, 0};
  }
  const RECT view = host.view_rect();
  auto inside = [&](D3DXVECTOR2 q) { return q.x >= view.left && q.x < view.right && q.y >= view.top && q.y < view.bottom; };
  grid_t best{0, 0};
  float best_d = FLT_MAX;
  auto consider = [&](grid_t cell, const camera_setting_t& camera, bool corners) {
    const D3DXVECTOR3 w = grid->cell_to_world(cell, true);
    // With corners set, a cell counts only if its whole rectangle projects into the view, tested
    // 3.75 and 4 units either side of its position. A partly hidden cell cannot win, however near
    // it is.
    if (corners) {
      for (float sx : {-0.5f, 0.5f})
        for (float sz : {-0.5f, 0.5f})
          if (!inside(host.project({w.x + sx * kEnemyWidth, w.y, w.z + sz * kEnemyDepth}, camera))) return;
    }
    const D3DXVECTOR2 q = host.project(w, camera);
    const float dx = q.x - p.x, dy = q.y - p.y;
    // Nearness is measured in squared screen pixels from the pointer, not on the ground.
    if (dx * dx + dy * dy < best_d) {
      best_d = dx * dx + dy * dy;
      best = cell;
    }
  };
  const camera_setting_t now = host.camera();
  if (party) {
    const box_t& b = grid->extent[1];
    for (int k = b.y0; k <= b.y1; ++k)
      if (grid->is_selectable({-1, k})) consider({-1, k}, now, false);
  }
  if (enemy) {
    const box_t& e = grid->extent[2];
    // With border set, the rim of the enemy box competes under the present camera; a box of 4 by 3
    // cells offers 10 of its 12. Otherwise the candidates are the column at x0, judged by how the
    // framing camera would show it.
    if (border) {
      for (int x = e.x0; x <= e.x1; ++x)
        for (int y = e.y0; y <= e.y1; ++y)
          if (y == e.y0 || y == e.y1 || x == e.x0 || x == e.x1) consider({x, y}, now, true);
    } else {
      const camera_setting_t framed = host.framing_camera(2);
      for (int y = e.y0; y <= e.y1; ++y) consider({e.x0, y}, framed, true);
    }
  }
  return best;
}

double grid_key_mover_t::operator()(int input) {
  // True on the first call after an idle one. An input that is held therefore repeats its steps
  // but does not jump to the interrupt again.
  const bool fresh = !active;
  active = input != kInputNone;
  if (input == kInputNone) return 0;
  command_host_t& host = phase->host();
  grid_manager_t* grid = phase->system.grid();
  if (!grid) return 0;
  grid_t c = host.cell_under_mouse();
  // A party cell that cannot be selected counts as no cell, so neither side's stepping applies and
  // the search below takes over.
  if (c.x < 0 && !grid->is_selectable(c)) c = {0, 0};
  grid_t t{0, 0};
  bool search_party = party_on, search_enemy = enemy_on, move_camera = true, border = true;
  auto to_interrupt = [&] {
    if (fresh && warp_to_interrupt) warp_to_interrupt();
  };

  if (c.x < 0 && party_on) {
    search_party = search_enemy = false;
    const grid_t slot = slot_of(c);
    const box_t& b = grid->extent[1];
    // Rows without a command are stepped separately from units that have one, so a commanded
    // unit's row is passed over. From row 3 with such a unit on row 2, up lands on row 1.
    auto free_row = [&](int row) {
      const grid_t cell{-1, row};
      if (!grid->is_selectable(cell)) return false;
      unit_manager_t* units = phase->system.units();
      auto unit = units ? units->find_unit_at(cell) : nullptr;
      return !(unit && phase->has_command(*unit));
    };
    auto commanded = [&](std::size_t i) {
      auto s = phase->command_subject(i);
      return s && grid->is_selectable({s->cell_box.x0, s->cell_box.y0});
    };
    if (slot.x == 1) {
      const int row = b.y0 + slot.y;
      if (input == kInputUp) {
        for (int r = row - 1; r >= b.y0 && t.x == 0; --r)
          if (free_row(r)) t = {-1, r};
        if (t.x == 0) to_interrupt();
      } else if (input == kInputDown) {
        for (int r = row + 1; r <= b.y1 && t.x == 0; ++r)
          if (free_row(r)) t = {-1, r};
      } else if (input == kInputLeft) {
        t = nearest_party(c, true);
      }
    } else {
      // Here the steps follow the command order, not the rows: up goes to later commands and down
      // to earlier ones, skipping subjects that are missing or not selectable.
      const int n = static_cast<int>(phase->commands.size());
      if (input == kInputUp) {
        for (int i = slot.y + 1; i < n && t.x == 0; ++i)
          if (commanded(i)) t = cell_of({0, i});
        if (t.x == 0) to_interrupt();
      } else if (input == kInputDown) {
        for (int i = slot.y - 1; i >= 0 && t.x == 0; --i)
          if (commanded(i)) t = cell_of({0, i});
      } else if (input == kInputLeft) {
        border = false;
        search_enemy = true;
      } else if (input == kInputRight) {
        t = nearest_party(c, false);
      }
    }
  } else if (c.x > 0 && enemy_on) {
    search_party = search_enemy = false;
    const box_t& e = grid->extent[2];
    // Clamping makes a step over the edge yield the present cell, which move_to ignores. Up on the
    // first row can therefore warp to the interrupt without the pointer being pulled back
    // afterwards.
    auto cy = [&](int y) { return std::clamp(y, e.y0, e.y1); };
    auto cx = [&](int x) { return std::clamp(x, e.x0, e.x1); };
    switch (input) {
      case kInputUp:
        t = {c.x, cy(c.y - 1)};
        if (c.y - 1 < e.y0) to_interrupt();
        break;
      case kInputDown: t = {c.x, cy(c.y + 1)}; break;
      case kInputLeft: t = {cx(c.x + 1), c.y}; break;
      case kInputRight:
        // Right lowers x towards the party side. From the column at x0 there is no further enemy
        // cell, so the search crosses over to the party cells.
        if (c.x > e.x0) {
          t = {cx(c.x - 1), c.y};
        } else {
          border = false;
          search_party = true;
        }
        break;
      case kInputPageUp: t = {c.x, e.y0}; break;
      case kInputPageDown: t = {c.x, e.y1}; break;
      case kInputFirst: t = {e.x1, c.y}; break;
      case kInputLast: t = {e.x0, c.y}; break;
      default: break;
    }
  }
  if (search_party || search_enemy) {
    const grid_t found = search(search_party, search_enemy, border, input);
    if (found.x != 0) {
      t = found;
      // A cell found by the search is reached by the pointer alone; move_to then neither shifts
      // nor sends a camera setting of its own.
      move_camera = false;
    }
  }
  return move_to(t, c, move_camera);
}

// An enemy cell whose picture lies outside the band (the left 80 % of the view, 16 pixels
// in from each of its sides, at any height in the view) moves the camera's target x once:
// to the cell's x plus half the ground distance between the view's right edge and the
// band's right edge, which puts the cell in the band; the other values stay.
void grid_key_mover_t::bring_into_band(camera_setting_t& camera, const D3DXVECTOR3& cell) const {
  command_host_t& host = phase->host();
  const RECT view = host.view_rect();
  const float s = host.view_scale();
  const float left = static_cast<float>(view.left), right = static_cast<float>(view.right);
  const float top = static_cast<float>(view.top), bottom = static_cast<float>(view.bottom);
  // In a view 1000 pixels wide at scale 1, starting at 0, the band runs from 16 to 784.
  const float band_left = left + 16.0f * s, band_right = left + 0.8f * (right - left) - 16.0f * s;
  const D3DXVECTOR2 q = host.project(cell, camera);
  if (q.x >= band_left && q.x < band_right && q.y >= top && q.y < bottom) return;
  // Keeps the sampled row inside the view even when the cell lies above or below it. The inner max
  // keeps the clamp's bounds in order if the view has no height.
  const float row = std::clamp(q.y, top, std::max(top, bottom - 1.0f));
  const D3DXVECTOR3 at_edge = host.ground_under(D3DXVECTOR2(right, row), camera);
  const D3DXVECTOR3 at_band = host.ground_under(D3DXVECTOR2(band_right, row), camera);
  const float shift = 0.5f * (at_edge.x - at_band.x);
  // A shift that is not finite leaves the camera as it was.
  if (std::isfinite(shift)) camera.target_x = cell.x + shift;
}

double grid_key_mover_t::move_to(grid_t t, grid_t c, bool move_camera) {
  // Covers both a failed choice and a step clamped at an edge. Beyond this point a grid must
  // exist, which operator() has checked before choosing a target.
  if ((t.x == 0 && t.y == 0) || t == c) return 0;
  if (t.x >= 0) values[0] = values[1] = 0;
  command_host_t& host = phase->host();
  grid_manager_t* grid = phase->system.grid();
  D3DXVECTOR3 p = grid->cell_to_world(t, true);
  camera_setting_t camera = host.camera();
  if (t.x < 0) {
    p.z -= kPartyDepth * 0.35f;
    if (phase->reset_camera()) camera = placement ? *placement : host.current_camera();
  } else {
    if (c.x < 0) camera = host.current_camera();
    // The band is tested with the cell's own position; the small offsets below affect just where
    // the pointer lands.
    if (move_camera) bring_into_band(camera, p);
    p.x -= kEnemyWidth * 0.05f;
    p.z += kEnemyDepth * 0.25f;
  }
  // Projects with the camera about to be set, not the present one, so the pointer already waits
  // where the cell will appear once the move is done. Rounding comes first because warp_pointer
  // cuts off fractions.
  const D3DXVECTOR2 q = host.project(p, camera);
  host.warp_pointer(std::nearbyint(q.x), std::nearbyint(q.y));
  const camera_setting_t now = host.camera();
  const float dx = now.target_x - camera.target_x, dy = now.target_y - camera.target_y,
              dz = now.target_z - camera.target_z;
  // Only the target point is compared, so a setting that differs just in yaw, pitch or distance
  // starts no move.
  const float d = dx * dx + dy * dy + dz * dz;
  if (move_camera && d > 0) {
    host.move_camera(camera, 1.0f);
    // The result grows with the camera's path: offsets of 6 and 8 make 10 units and return 0.5.
    // Zero means that no camera move was started here.
    return std::sqrt(d) / 20.0;
  }
  (void)kPartyWidth;
  return 0;
}

}  // namespace velmora::battle
