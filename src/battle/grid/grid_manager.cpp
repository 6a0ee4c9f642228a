/*
 * Converts between grid cells and world positions in both directions, and records what the grid
 * has to show. The sign of a cell's column picks the side: negative is the party, positive the
 * enemy, and 0 means no cell. cell_to_world is the base of box placement, picking and the view
 * fit, and it depends on the world_offset from setup and the party_z_offset from fit_view, so
 * positions taken before those calls go stale. Registrations are kept as weak references, and
 * expired ones can remain in the middle of a list, so readers must skip them.
 */
#include "battle/grid/grid_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/battle_helpers.h"
#include "battle/grid/grid_geometry.h"
#include "graphics/bounding_sphere.h"
#include "graphics/d3d_application.h"

namespace velmora::battle {

using namespace geometry;

namespace {

// Pops expired registrations from the end of a list (only from the end).
template <class T>
void grid_manager_pop_expired(std::vector<std::weak_ptr<T>>& list) {
  while (!list.empty() && list.back().expired()) list.pop_back();
}

}  // namespace

// Unprojecting through the current world transform gives coordinates in that transform's own
// space, so picks in world space need it to be identity at the time of the call.
pick_view_t pick_view_t::from_device() {
  pick_view_t v;
  D3DXMatrixIdentity(&v.projection);
  D3DXMatrixIdentity(&v.view);
  D3DXMatrixIdentity(&v.world);
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device) return v;
  device->GetViewport(&v.viewport);
  device->GetTransform(D3DTS_PROJECTION, &v.projection);
  device->GetTransform(D3DTS_VIEW, &v.view);
  device->GetTransform(D3DTS_WORLD, &v.world);
  return v;
}

grid_manager_t::grid_manager_t() : grid_manager_t(load_area_table()) {}

grid_manager_t::grid_manager_t(area_table_t table) : raw_grid_manager_t(std::move(table), 0) {
  advancer::advancable_t::set_priority(0);
  // Both bases have a set_priority, hence the qualified calls. The cast gives -2147483647, far
  // below the 3 and 4 that setup gives the arrow drawers.
  drawer::drawable_t::set_priority(static_cast<std::int32_t>(0x80000001u));
}

// A size component below 1 leaves that extent as it was. Repeated calls return the same two
// drawers; they hold a plain pointer to this manager and must not be drawn after it is gone.
std::pair<std::shared_ptr<grid_manager_t::arrow_drawer_t>, std::shared_ptr<grid_manager_t::arrow_drawer_t>>
grid_manager_t::setup(grid_t size, int near, int far) {
  box_t& e = extent[side_enemy];
  if (size.x >= 1) {
    e.x0 = 10001;
    e.x1 = size.x + 10000;
  }
  if (size.y >= 1) {
    e.y0 = 0;
    e.y1 = size.y - 1;
  }
  near_depth = std::max(near, 1);
  far_depth = std::max(far, 1);
  // Cancels the 10000 added to the enemy columns: column 10001 lies at x = 75000 - 13 - 75007.5 =
  // -20.5, where column 1 would lie without an offset. The high numbering leaves room to add
  // columns below x0.
  world_offset.x = enemy_cell_x * 10000.0f;
  if (!arrow_drawers[0]) {
    arrow_drawers[0] = std::make_shared<arrow_drawer_t>(this, 1);
    arrow_drawers[0]->set_priority(3);
  }
  if (!arrow_drawers[1]) {
    arrow_drawers[1] = std::make_shared<arrow_drawer_t>(this, 2);
    arrow_drawers[1]->set_priority(4);
  }
  return {arrow_drawers[0], arrow_drawers[1]};
}

bool grid_manager_t::set_min_column(int column) {
  column = std::max(column, 1);
  box_t& e = extent[side_enemy];
  if (column == e.x0) return false;
  e.x0 = column;
  // Keeps at least one column in the block: a minimum of 5 on columns 1 to 3 gives 5 to 5.
  if (e.x1 < column) e.x1 = column;
  mark_changed();
  return true;
}

// Widens the block just far enough to include the column, taking in those between: 5 on columns 1
// to 3 gives 1 to 5.
bool grid_manager_t::extend_columns(int column) {
  column = std::max(column, 1);
  box_t& e = extent[side_enemy];
  if (column >= e.x0 && column <= e.x1) return false;
  if (column < e.x0) e.x0 = column;
  else e.x1 = column;
  mark_changed();
  return true;
}

// Only the row matters; party cells that differ in column alone share one ground position until a
// cell offset separates them.
D3DXVECTOR3 grid_manager_t::player_ground_position(grid_t cell) const {
  float x = 0, z = 0;
  party_ground(cell.y, x, z);
  return D3DXVECTOR3(x, 0.0f, z);
}

D3DXVECTOR3 grid_manager_t::cell_to_world(grid_t cell, bool with_offset) const {
  if (cell.x == 0) return D3DXVECTOR3(0, 0, 0);
  if (cell.x < 0) {
    D3DXVECTOR3 w = player_ground_position(cell);
    w.x += world_offset.x;
    w.z += world_offset.z + party_z_offset;
    if (with_offset) w += cell_offset(cell);
    return w;
  }
  // Enemy rows are centred on the origin by their count, and cell offsets do not apply to this
  // side. With four rows from 0 and no world offset, row 0 lies at z = 14 and row 3 at z = -10.
  const box_t& e = extent[side_enemy];
  const float rows = static_cast<float>(e.y1 - e.y0 + 1);
  return D3DXVECTOR3(world_offset.x + enemy_origin_x - static_cast<float>(cell.x) * enemy_cell_x, 0.0f,
                     world_offset.z + enemy_origin_z - (static_cast<float>(cell.y) - rows / 2.0f) * enemy_cell_z);
}

// Size counts cells, not world units, and its y is ignored. A party cell shifts in z only, while
// size (1, 0, 1) moves an enemy cell by -7.5 in x and -8 in z.
D3DXVECTOR3 grid_manager_t::box_to_world(grid_t cell, D3DXVECTOR3 size, bool with_offset) const {
  D3DXVECTOR3 w = cell_to_world(cell, with_offset);
  if (cell.x > 0 && size.x != 0.0f) w.x -= size.x * enemy_cell_x;
  if (cell.x != 0 && size.z != 0.0f) w.z -= size.z * (cell.x < 0 ? party_cell_z : enemy_cell_z);
  return w;
}

D3DXVECTOR3 grid_manager_t::cell_offset(grid_t cell) const {
  const auto it = cell_offsets.find(cell);
  return it == cell_offsets.end() ? D3DXVECTOR3(0, 0, 0) : it->second;
}

bool grid_manager_t::set_cell_offset(grid_t cell, D3DXVECTOR3 v) {
  // A zero offset is never stored through here, because a missing entry already reads as zero.
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return remove_cell_offset(cell);
  const auto it = cell_offsets.find(cell);
  if (it != cell_offsets.end() && it->second == v) return false;
  cell_offsets[cell] = v;
  rebuild_pending = true;
  return true;
}

bool grid_manager_t::remove_cell_offset(grid_t cell) {
  if (cell_offsets.erase(cell) == 0) return false;
  rebuild_pending = true;
  return true;
}

// Joins the points under the pixel at depth 0 and depth 1 and cuts that line with the horizontal
// plane at the given height.
D3DXVECTOR3 grid_manager_t::unproject_to_ground(const pick_view_t& v, D3DXVECTOR2 point, float height) const {
  const D3DXVECTOR3 screen_near(point.x, point.y, 0.0f), screen_far(point.x, point.y, 1.0f);
  D3DXVECTOR3 a, b, hit;
  D3DXVec3Unproject(&a, &screen_near, &v.viewport, &v.projection, &v.view, &v.world);
  D3DXVec3Unproject(&b, &screen_far, &v.viewport, &v.projection, &v.view, &v.world);
  D3DXPLANE plane;
  const D3DXVECTOR3 on_plane(0.0f, height, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXPlaneFromPointNormal(&plane, &on_plane, &up);
  // The line is parallel to the plane and has no crossing. NaN in x and z marks this, and it fails
  // every range test of the party walk.
  if (!D3DXPlaneIntersectLine(&hit, &plane, &a, &b)) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return D3DXVECTOR3(nan, 0.0f, nan);
  }
  return hit;
}

grid_t grid_manager_t::cell_at_screen(const pick_view_t& view, D3DXVECTOR2 point,
                                      const unit_cell_query_t* units) const {
  return cell_at_world(unproject_to_ground(view, point, 0.0f), units);
}

// The order of the tries decides the pick: party cells with a unit, the same cells with a longer
// reach, party cells without regard to units, then the enemy block. A null units skips the first
// two.
grid_t grid_manager_t::cell_at_world(D3DXVECTOR3 p, const unit_cell_query_t* units) const {
  constexpr float hx = party_cell_x / 2.0f, hz = party_cell_z / 2.0f;
  const box_t& party = extent[side_party];
  // The party walk: columns first to last, rows inside each column.
  const auto walk = [&](float z_reach, bool need_unit) -> grid_t {
    for (int x = party.x0; x <= party.x1; ++x)
      for (int y = party.y0; y <= party.y1; ++y) {
        const grid_t cell{x, y};
        const D3DXVECTOR3 w = cell_to_world(cell, true);
        // The ranges are half open, so a point on the edge shared by two adjoining cells belongs
        // to just one of them.
        if (!(w.x - hx <= p.x && p.x < w.x + hx && w.z - hz <= p.z && p.z < w.z + z_reach)) continue;
        if (need_unit && !units->has_unit_at(cell)) continue;
        return cell;
      }
    return {0, 0};
  };
  if (units) {
    if (const grid_t c = walk(hz, true); c.x != 0) return c;
    // Reaches 13.5 towards +z instead of 3, so a point behind a unit's cell still finds the unit.
    // These ranges overlap between rows, and the first match in walk order wins.
    if (const grid_t c = walk(party_cell_z * 2.25f, true); c.x != 0) return c;
  }
  if (const grid_t c = walk(hz, false); c.x != 0) return c;

  const box_t& e = extent[side_enemy];
  const float rows = static_cast<float>(e.y1 - e.y0 + 1);
  // The inverse of the enemy branch of cell_to_world. With four rows and no world offset, the
  // point (-20.5, 14) gives column 7.5 / 7.5 = 1 and row 2 - 16 / 8 = 0.
  const grid_t cell{round_half_even(-(p.x - world_offset.x - enemy_origin_x) / enemy_cell_x),
                    round_half_even(rows / 2.0f - (p.z - world_offset.z - enemy_origin_z) / enemy_cell_z)};
  if (cell.x != 0 && cell_side(cell) == side_enemy) return cell;
  return {0, 0};
}

std::shared_ptr<box_t> grid_manager_t::add_box(const box_t& box) {
  auto shared = std::make_shared<box_t>(box);
  limits[side_enemy].push_back(shared);
  return shared;
}

std::shared_ptr<box_t> grid_manager_t::add_unit_box(const box_t& box) {
  grid_manager_pop_expired(unit_boxes);
  auto shared = std::make_shared<box_t>(box);
  unit_boxes.push_back(shared);
  return shared;
}

std::shared_ptr<group_t<bool, bool>> grid_manager_t::add_group_flags() {
  grid_manager_pop_expired(lists[0]);
  auto shared = std::make_shared<group_t<bool, bool>>(group_t<bool, bool>{true, true});
  lists[0].push_back(shared);
  mark_changed();
  return shared;
}

// The list stores void pointers, so the element type is lost; pass only a list whose readers
// expect a grid_t.
std::shared_ptr<grid_t> grid_manager_t::add_cell(std::vector<std::weak_ptr<void>>& list, grid_t cell) {
  grid_manager_pop_expired(list);
  auto shared = std::make_shared<grid_t>(cell);
  list.push_back(shared);
  mark_changed();
  return shared;
}

std::shared_ptr<grid_t> grid_manager_t::add_marked_cell(grid_t cell) { return add_cell(lists[4], cell); }

std::shared_ptr<grid_manager_t::group_cells_t> grid_manager_t::add_group_cells(std::vector<std::weak_ptr<void>>& list,
                                                                               group_id group, cell_vector_t cells) {
  grid_manager_pop_expired(list);
  auto shared = std::make_shared<group_cells_t>(group, std::move(cells));
  list.push_back(shared);
  mark_changed();
  return shared;
}

std::shared_ptr<grid_manager_t::group_cells_t> grid_manager_t::add_group_cell_range(
    std::vector<std::weak_ptr<void>>& list, group_id group, const grid_t* first, const grid_t* last) {
  return add_group_cells(list, group, cell_vector_t(first, last));
}

std::shared_ptr<grid_manager_t::cell_vector_t> grid_manager_t::add_area(cell_vector_t cells) {
  grid_manager_pop_expired(area_list);
  std::stable_sort(cells.begin(), cells.end());
  auto shared = std::make_shared<cell_vector_t>(std::move(cells));
  area_list.push_back(shared);
  mark_changed();
  return shared;
}

// Replaces the whole set. The sort is required by the binary search in is_selectable, so
// selectable must not be filled unsorted.
void grid_manager_t::set_selectable(cell_vector_t cells) {
  std::stable_sort(cells.begin(), cells.end());
  selectable = std::move(cells);
  mark_changed();
}

bool grid_manager_t::is_selectable(grid_t cell) const {
  return std::binary_search(selectable.begin(), selectable.end(), cell);
}

bool grid_manager_t::fit_view(int first_row, int last_row, float units_radius) {
  const box_t& party = extent[side_party];
  const int span = party.y1 - party.y0;
  // The fit applies only when the requested rows are fewer than the party's. The zero test keeps
  // out a single row, whose points could give a radius of 0 to divide by.
  if (span > last_row - first_row && span != 0) {
    std::vector<D3DXVECTOR3> points;
    // These positions still contain the party_z_offset of the previous call, but it shifts them
    // all equally and leaves the radius unchanged.
    for (int x = party.x0; x <= party.x1; ++x)
      for (int y = party.y0; y <= party.y1; ++y) points.push_back(cell_to_world({x, y}, true));
    float radius = 0.0f;
    ComputeBoundingSphere(points.data(), points.size(), nullptr, &radius);
    // With radius 15 and units_radius 5 the larger value is 12, and zoom becomes sqrt(12 / 15) *
    // 0.8, about 0.72.
    zoom = std::sqrt(std::max(party_cell_z * 2.0f, units_radius) / radius) * 0.8f;
  } else {
    zoom = 0.75f;
  }
  // Moves the middle of the requested rows to the middle of the party's: rows 0 to 2 of 0 to 5
  // give (2 - 5) * 0.5 * 6 = -9. The smallest nonzero shift is 3, so the 0.1 below only tells zero
  // from nonzero.
  party_z_offset = static_cast<float>(first_row + last_row - party.y0 - party.y1) * 0.5f * party_cell_z;
  return std::fabs(party_z_offset) > 0.1f;
}

camera_setting_t grid_manager_t::adjust_camera(camera_setting_t camera, bool wide) const {
  const float d = camera.distance;
  // The distance scales with the square root of zoom: 20 at zoom 0.75 becomes about 17.3, or 24.5
  // when wide. At exactly 1, the value before any fit, only wide changes it, with a factor of 2.5
  // instead of 2.
  if (!(zoom == 1.0f)) camera.distance = std::sqrt(d * d * zoom * (wide ? 2.0f : 1.0f));
  else if (wide) camera.distance = std::sqrt(d * d * 2.5f);
  if (wide) camera.target_x -= 5.0f;
  return camera;
}

}  // namespace velmora::battle
