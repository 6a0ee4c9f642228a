#include "battle/unit/unit.h"

#include <algorithm>

#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/unit/shuffle.h"
#include "framework/core.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle {

bool unit_t::is_settled() const {
  return !jobs.busy() && horizontal_move.expired() && vertical_move.expired() && motion_left <= 0.5;
}

bool unit_t::is_ready_for_turn() const {
  if (action_lock || jobs.busy()) return false;
  return (side == 1 && delay > 0) || motion_left <= 0.5;
}

void unit_t::return_to_stand(bool force) {
  if (!force && (action_lock || jobs.has_current())) return;
  waiting_for_stand = false;
  motion = "*";
}

void unit_t::start_move(const std::shared_ptr<move::move_t>& path) {
  if (!path) return;
  switch (path->kind()) {
    case move::move_t::kStraight:
      horizontal_move = path;
      vertical_move = path;
      break;
    case move::move_t::kVertical:
      vertical_move = path;
      break;
    case move::move_t::kHorizontal:
      horizontal_move = path;
      break;
    default:
      break;
  }
  if (battle) {
    battle->advancables.add(path);
    battle->owned.add(path);
  }
}

void unit_t::start_straight_move(const move::straight_t::param_t& param) {
  start_move(std::make_shared<move::straight_t>(shared_from_this(), param));
}

void unit_t::start_horizontal_move(const move::straight_t::param_t& param) {
  start_move(std::make_shared<move::horizontal_t>(shared_from_this(), param));
}

void unit_t::start_parabola_move(const move::parabola_t::param_t& param) {
  start_move(std::make_shared<move::parabola_t>(shared_from_this(), param));
}

D3DXVECTOR3 unit_t::predict_position(double seconds) const {
  D3DXVECTOR3 p = position;
  if (!(seconds > 0)) return p;
  advancer::advance_context_t context;
  context.flags = advancer::advance_context_t::kClockRuns;
  context.elapsed = seconds;
  for (const std::weak_ptr<move::move_t>* slot : {&horizontal_move, &vertical_move}) {
    const std::shared_ptr<move::move_t> path = slot->lock();
    if (!path) continue;
    // A path whose unit is gone leaves the point as it is.
    if (const std::shared_ptr<unit_t> owner = path->unit.lock()) path->peek_position(p, context, owner.get());
  }
  return p;
}

void unit_t::set_cell(grid_t cell) {
  const int width = box.x1 - box.x0, height = box.y1 - box.y0;
  box = {cell.x, cell.y, cell.x + width, cell.y + height};
}

bool unit_t::is_engaged(int first_enemy_column, int far_depth) const {
  return activity >= 1 && (box.x0 < first_enemy_column + far_depth || conditions.has(26));
}

bool unit_t::consume_activity(int first_enemy_column, int far_depth) {
  if (!is_engaged(first_enemy_column, far_depth)) return false;
  --activity;
  return true;
}

void unit_t::job_done(job::job_t* job) {
  if (jobs.current.lock().get() == job) jobs.current.reset();
  if (!jobs.has_current() && !jobs.pending.empty()) jobs.start_next(*this);
  if (waiting_for_stand) return_to_stand(false);
}

bool unit_t::can_act() const { return alive() && !conditions.has(11) && !conditions.has(12) && !conditions.has(13); }

grid_t unit_t::center_cell() const {
  if (box.x0 < 1) return {box.x0, box.y0};
  return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
}

void unit_t::set_cell(grid_t cell, const grid_manager_t* grid) {
  const int last = std::max(unit_row.size, 1) - 1;
  box = {cell.x, cell.y, cell.x + last, cell.y + last};
  if (grid) position = grid->cell_to_world(cell, true);
}

float unit_t::width() const {
  const float cell = side == 1 ? geometry::party_cell_x : geometry::enemy_cell_x;
  return unit_row.extent * unit_row.scale * cell;
}

bool unit_t::consume_activity() {
  if (!is_engaged() || activity < 1) return false;
  --activity;
  return true;
}

std::shared_ptr<D3DXCOLOR> unit_t::push_color() {
  auto color = std::make_shared<D3DXCOLOR>(1.0f, 1.0f, 1.0f, 1.0f);
  colors.push_back(color);
  return color;
}

skill_row_t unit_t::default_action_row() const {
  // Bit 2 of the btUnit row's flags chooses the second generic attack.
  const std::int32_t generic = (row_flags & 0x4u) ? 0x6100001 : 0x6100000;
  if (const skill_row_t* row = find_skill_row(generic)) return *row;
  skill_row_t row{};
  row.id = generic;
  return row;
}

D3DXVECTOR3 unit_t::half_height_point() const {
  return position + D3DXVECTOR3(0, unit_row.height * unit_row.scale * 0.5f, 0);
}

D3DXVECTOR3 unit_t::display_position(const grid_manager_t* grid) const {
  if (!grid) return position;
  const box_t& drawn = display_box.x0 != 0 ? display_box : box;
  return grid->box_to_world({drawn.x0, drawn.y0}, box_size, true);
}

bool unit_t::set_cell_offset(grid_manager_t* grid, D3DXVECTOR3 offset) {
  const bool changed = cell_offset != offset;
  cell_offset = offset;
  if (!grid) return changed;
  return grid->set_cell_offset({box.x0, box.y0}, offset) || changed;
}

std::shared_ptr<int> unit_t::info_display() {
  if (auto live = info_token_.lock()) return live;
  auto token = std::make_shared<int>(unit_id);
  info_token_ = token;
  return token;
}

bool unit_t::status_panel_t::set_place(bool command, int at, int of) {
  if (has_command == command && place == at && count == of) return false;
  has_command = command;
  place = at;
  count = of;
  ++layouts;
  return true;
}

std::shared_ptr<int> unit_t::status_panel_t::subject_token() {
  if (auto live = subject.lock()) return live;
  auto token = std::make_shared<int>(1);
  subject = token;
  return token;
}

}  // namespace velmora::battle
