/*
 * Runs a combatant's state on the battle grid: its cell boxes and world position, its HP and
 * conditions, its shakes, jobs and movements, and the placing of its body. The constructor sets
 * the boxes and the centre offset, and load_skin then works out the world position, loads the body
 * and enters the unit in the battle's lists. From there advance drives it step by step, while jobs
 * and paths change the shared fields in between. The logical box, the drawn box and the world
 * position are separate state, so moving one leaves the others alone. Movements and display tokens
 * are held weakly, and an expired pointer means that they are over.
 */
#include "battle/unit/unit.h"

#include <algorithm>
#include <cstdio>

#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit_manager.h"
#include "framework/core.h"
#include "framework/effect/effect.h"

namespace velmora::battle {

namespace {

// btUnit flags 0x40 and 0x80 choose how the body's project is loaded.
constexpr std::uint32_t kSkinKindA = 0x40, kSkinKindB = 0x80;

// Both corners are inclusive: extent 3 at cell (4, 1) gives columns 4 to 6 and rows 1 to 3. An
// extent of 0 or less counts as 1, so the box never turns inside out.
box_t box_at(grid_t cell, std::int32_t extent) {
  const int last = std::max(extent, 1) - 1;
  return {cell.x, cell.y, cell.x + last, cell.y + last};
}

// The world position of a cell box with the unit's centre offset removed.
D3DXVECTOR3 box_world(const grid_manager_t* grid, const box_t& box, D3DXVECTOR3 center, bool with_offset,
                      D3DXVECTOR3 fallback) {
  // Just the box's origin goes to the grid; the size of the unit is carried by the centre offset.
  if (!grid) return fallback;
  return grid->box_to_world({box.x0, box.y0}, center, with_offset);
}

}  // namespace

unit_t::unit_t(core_t* battle, phase_host_t* system, grid_t cell, const race_row_t& race, const unit_row_t& info,
               std::int32_t level, int group, std::uint8_t extra_flag)
    : system(system),
      battle(battle),
      group(group),
      extra_flag(extra_flag),
      race_id(race.id),
      race(race),
      info(info),
      level(level),
      cell_box(box_at(cell, info.size)),
      display_box(cell_box) {
  conditions.owner = this;
  const float last = static_cast<float>(std::max(info.size, 1) - 1);
  // Measured in cells from the origin cell: size 3 gives 1.0 in x and z, size 2 gives 0.5, and z
  // also takes the row's scaled centre.
  center_offset = D3DXVECTOR3(last * 0.5f, 0.0f, last * 0.5f + info.centre * info.scale);
  // Single-cell units keep a null occupancy, which set_cell tests before writing.
  if (info.size > 1 && system)
    if (grid_manager_t* grid = system->grid()) occupancy = grid->add_unit_box(cell_box);
}

unit_t::~unit_t() {
  // Released in this order: shakes, granted effects, the motion set, movements, jobs, the idle
  // motion and speed factors, the skin, the occupancy box, then the conditions with the members.
  position_modifiers.reset();
  granted_effects.clear();
  motions.reset();
  move_a.reset();
  move_b.reset();
  jobs.pending.clear();
  jobs.current.reset();
  idle_motion = {};
  idle_speed.reset();
  frozen_speed.reset();
  skin.reset();
  occupancy.reset();
}

// A body that fails to load does not fail the call: the unit still joins the lists, with a null
// skin, and the result is true.
bool unit_t::load_skin(const std::shared_ptr<unit_t>& self) {
  if (self.get() != this) return false;
  motions = skin::motion_set_for(info);
  grid_manager_t* grid = system ? system->grid() : nullptr;
  // Must come before the body is loaded, because update_model_position places the body from this
  // value.
  position = box_world(grid, display_box, center_offset, true, position);
  char name[16];
  std::snprintf(name, sizeof name, "ch%03d", info.character);
  // Flag 0x80 wins when both are set; with neither, the kind is 3.
  const unsigned kind = (info.flags & kSkinKindB) ? 4 : (info.flags & kSkinKindA) ? 2 : 3;
  skin = skin::make_skin(battle, name, kind, info.scale);
  update_model_position();
  if (skin) {
    // Resolved only now because the lookup goes through the new skin, and return_to_stand needs
    // the result.
    idle_motion = resolve_motion("stand");
    return_to_stand(false);
    if (system)
      if (unit_manager_t* units = system->units()) units->add_skin(skin);
    if (battle) battle->advancables.add(std::static_pointer_cast<advancer::advancable_t>(skin));
    skin->shadow_size = info.shadow * info.scale;
    skin->body_offset = D3DXVECTOR3(info.skin_x * info.scale, 0.0f, info.skin_z * info.scale);
  }
  if (battle) {
    battle->owned.add(self);
    battle->advancables.add(std::static_pointer_cast<advancer::advancable_t>(self));
  }
  if (system) {
    if (unit_manager_t* units = system->units()) units->add_unit(self);
    system->add_condition_icons(self);
  }
  // Comes last so that a unit entering with HP below 1 is marked dead with its body and list
  // entries already in place.
  if (is_dead()) set_dead(true);
  return true;
}

void unit_t::advance(const advancer::advance_context_t& context) {
  // Timers, effects and shakes stand still while the battle clock is stopped; the job queue and
  // the return to idle below do not depend on it.
  if (context.flags & advancer::advance_context_t::kClockRuns) {
    age += context.elapsed;
    if (damage_hold != 0.0) {
      damage_hold -= context.elapsed;
      if (damage_hold < 0.0) {
        damage_hold = 0.0;
        end_damage_pose();
      }
    }
    // Effects follow the plain position, not model_position, so a shake moves the body but not
    // them.
    for (auto& [id, granted] : granted_effects)
      if (granted.effect) granted.effect->SetPosition(position + granted.offset);
    if (position_modifiers) {
      auto& queue = *position_modifiers;
      for (auto it = queue.begin(); it != queue.end();) {
        it->elapsed += context.elapsed;
        // The overshoot is dropped and one step ends at most one phase. With a length of 0.4 and
        // steps of 0.06, a 0.1 phase ends at 0.12, so a shake can outlast its nominal length.
        if (it->elapsed >= it->phase_length) {
          ++it->phase;
          it->elapsed = 0;
        }
        if (it->phase >= 4)
          it = queue.erase(it);
        else
          ++it;
      }
      if (!queue.empty())
        update_model_position();
      else
        position_modifiers.reset();
    }
  }
  // Starting a job comes first, so that a freshly started one counts as busy and holds back the
  // idle motion below. The return can be forced because the queue has just been tested.
  if (jobs.can_start_next()) jobs.start_next(battle, this);
  if (wait_for_idle && !jobs.busy()) return_to_stand(true);
}

void unit_t::set_points(std::pair<float, float> values) {
  // HP below 1 counts as fallen, as in is_dead, so going from 0.5 to 1 is a revival. The old value
  // must be read before it is overwritten.
  const bool revived = points[0] < 1.0f && values.first >= 1.0f;
  points[0] = values.first;
  points[1] = values.second;
  // The clearing sits behind the fall or revival test, so ordinary damage keeps the conditions.
  // The mask and the icons are refreshed only when clear reports true.
  if ((revived || values.first < 1.0f) && conditions.clear()) {
    conditions.recompute_mask();
    if (status_drawer) status_drawer->refresh_conditions();
  }
}

bool unit_t::can_act() const { return alive() && !conditions.has(13) && !conditions.has(11) && !conditions.has(12); }

bool unit_t::is_engaged(int first_enemy_column, int depth) const {
  // The box's lowest column decides: with first enemy column 5 and depth 2, a unit whose box
  // starts at column 6 is engaged and one at 7 is not.
  return activity >= 1 && (cell_box.x0 < first_enemy_column + depth || conditions.has(26));
}

bool unit_t::consume_activity(int first_enemy_column, int depth) {
  if (!is_engaged(first_enemy_column, depth)) return false;
  --activity;
  return true;
}

bool unit_t::consume_activity() {
  // The virtual is_engaged may be overridden with another rule, so the count is tested here as
  // well and cannot drop below 0.
  if (!is_engaged() || activity < 1) return false;
  --activity;
  return true;
}

grid_t unit_t::center_cell() const {
  if (cell_box.x0 < 1) return {cell_box.x0, cell_box.y0};
  // Integer halves lean towards the origin: columns 4 to 7 give 5.
  const int x = cell_box.x0 + (cell_box.x1 - cell_box.x0) / 2;
  const int y = cell_box.y0 + (cell_box.y1 - cell_box.y0) / 2;
  return {x < 1 ? cell_box.x0 : x, y};
}

void unit_t::set_cell(grid_t cell) {
  if (cell.x == cell_box.x0 && cell.y == cell_box.y0) return;
  cell_box = box_at(cell, info.size);
  // Writes into the box obtained from the grid instead of replacing the pointer, which keeps the
  // two sides linked.
  if (occupancy) *occupancy = cell_box;
}

void unit_t::set_display_cell(grid_t cell) {
  if (cell.x == display_box.x0 && cell.y == display_box.y0) return;
  display_box = box_at(cell, info.size);
  if (status_drawer) status_drawer->world = display_position();
}

bool unit_t::set_cell_offset(D3DXVECTOR3 offset) {
  grid_manager_t* grid = system ? system->grid() : nullptr;
  // With a grid, its answer decides whether anything changed; without one, the stored offset is
  // compared, so this must run before the assignment below.
  const bool changed = grid ? grid->set_cell_offset({cell_box.x0, cell_box.y0}, offset) : cell_offset != offset;
  cell_offset = offset;
  if (!changed) return false;
  if (status_drawer) status_drawer->world = display_position();
  return true;
}

D3DXVECTOR3 unit_t::display_position() const {
  const grid_manager_t* grid = system ? system->grid() : nullptr;
  // Without a grid the result is the world position plus the unit's own copy of the cell offset.
  return box_world(grid, display_box, center_offset, true, position + cell_offset);
}

D3DXVECTOR3 unit_t::base_display_position() const {
  const grid_manager_t* grid = system ? system->grid() : nullptr;
  return box_world(grid, display_box, center_offset, false, position);
}

D3DXVECTOR3 unit_t::remove_center_offset(D3DXVECTOR3 point, float z_scale) const {
  // The offset is in cells and is scaled to world units here. Group 2 is corrected in x and z,
  // group 1 in z alone, group 0 in neither.
  if (center_offset.x != 0.0f && group == 2) point.x -= center_offset.x * geometry::enemy_cell_x;
  const float z = z_scale == 1.0f ? center_offset.z : center_offset.z * z_scale;
  if (z != 0.0f && group != 0) point.z -= z * (group == 1 ? geometry::party_cell_z : geometry::enemy_cell_z);
  return point;
}

D3DXVECTOR3 unit_t::predict_position(double seconds) const {
  D3DXVECTOR3 p = position;
  // Written as a negation so that a NaN time also returns the current position.
  if (!(seconds > 0)) return p;
  // The ground part first, then the height part (a straight path is in both slots).
  for (const std::weak_ptr<move::move_t>* slot : {&move_a, &move_b})
    if (const std::shared_ptr<move::move_t> path = slot->lock()) path->predict(seconds, p);
  return p;
}

void unit_t::update_model_position() {
  D3DXVECTOR3 p = position;
  if (position_modifiers) {
    static constexpr float kFactor[4] = {1.0f, -1.0f, 0.3f, -0.3f};
    // Overlapping shakes add up. One with vector x 0.2 shifts the body by +0.2, -0.2, +0.06 and
    // -0.06 in turn; position itself is untouched, so shakes cannot build up drift in it.
    for (const position_modifier_t& m : *position_modifiers)
      if (m.phase >= 0 && m.phase < 4) p += m.vector * kFactor[m.phase];
  }
  model_position = p;
  if (skin) skin->set_position(p);
}

void unit_t::push_position_modifier(double length, D3DXVECTOR3 vector) {
  if (!position_modifiers) position_modifiers = std::make_unique<std::deque<position_modifier_t>>();
  // Takes effect at the next advance on a running clock. A length of 0 makes each such step pass
  // one phase.
  position_modifiers->push_back({0, length * 0.25, 0.0, vector});
}

D3DXVECTOR3 unit_t::half_height_point() const {
  return position + D3DXVECTOR3(0, half_height(), 0);
}

float unit_t::width() const {
  const float cell = group == 1 ? geometry::party_cell_x : geometry::enemy_cell_x;
  return info.extent * info.scale * cell;
}

void unit_t::job_finished(job::job_t* job) {
  // A job of a free queue, or one that was only pending: nothing starts here.
  if (!jobs.remove(job)) return;
  // The next job starts before the idle check, so that return_to_stand sees the queue as busy.
  if (jobs.can_start_next()) jobs.start_next(battle, this);
  if (wait_for_idle) return_to_stand(false);
}

// The slots hold weak pointers, so the battle's lists keep the path going. Filing a new path
// overwrites the slot without ending the older one.
void unit_t::start_move(const std::shared_ptr<move::move_t>& path) {
  if (!path) return;
  switch (path->kind()) {
    case move::move_t::kStraight:
      move_a = path;
      move_b = path;
      break;
    case move::move_t::kVertical:
      move_b = path;
      break;
    case move::move_t::kHorizontal:
      move_a = path;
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
  // shared_from_this needs a unit already owned by a shared_ptr, so moves cannot be started from
  // the constructor.
  start_move(std::make_shared<move::straight_t>(shared_from_this(), param));
}

void unit_t::start_horizontal_move(const move::straight_t::param_t& param) {
  start_move(std::make_shared<move::horizontal_t>(shared_from_this(), param));
}

void unit_t::start_parabola_move(const move::parabola_t::param_t& param) {
  start_move(std::make_shared<move::parabola_t>(shared_from_this(), param));
}

bool unit_t::is_settled() const {
  // An expired slot means that its path has been released, which is how the end of a movement is
  // noticed.
  return !jobs.busy() && move_a.expired() && move_b.expired() && motion_ends_within(0.5);
}

bool unit_t::is_settled_for_input() const {
  if (jobs.busy() || !move_a.expired() || !move_b.expired()) return false;
  if (group == 1 && damage_hold > 0.0) return true;
  return motion_ends_within(0.5);
}

std::shared_ptr<D3DXCOLOR> unit_t::push_color(const D3DXCOLOR& colour) {
  if (skin) return skin->push_color(colour);
  // A detached factor spares callers a null check: they can hold and change it, but no body reads
  // it.
  return std::make_shared<D3DXCOLOR>(colour);
}

std::shared_ptr<float> unit_t::push_alpha(float alpha) {
  if (skin) return skin->push_alpha(alpha);
  return std::make_shared<float>(alpha);
}

std::shared_ptr<int> unit_t::info_display() {
  // Callers share one token while it lives; once the last holder drops it, the next call makes a
  // new one.
  if (auto live = info_token_.lock()) return live;
  auto token = std::make_shared<int>(info.kind);
  info_token_ = token;
  return token;
}

bool unit_t::status_panel_t::set_place(bool command, int at, int of) {
  // An unchanged placement returns early, so layouts counts real changes only.
  if (has_command == command && place == at && count == of) return false;
  has_command = command;
  place = at;
  count = of;
  ++layouts;
  return true;
}

namespace {
std::weak_ptr<int>& depth_token() {
  // Held weakly, so the static itself never keeps the token alive.
  static std::weak_ptr<int> token;
  return token;
}
}  // namespace

std::shared_ptr<int> acquire_depth_token() {
  if (auto live = depth_token().lock()) return live;
  // The stored 0 carries no meaning here; depth_token_held looks only at whether the token is
  // alive.
  auto token = std::make_shared<int>(0);
  depth_token() = token;
  return token;
}

bool depth_token_held() { return !depth_token().expired(); }

}  // namespace velmora::battle
