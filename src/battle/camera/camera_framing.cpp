/*
 * Computes where the battle camera should look, starting from the stored camera and the grid's
 * extent, and moves nothing itself. Side views come from fixed rules per kind, while unit views
 * turn each unit into four points and fit a bounding sphere around them. While a focus token
 * lives, the enemy-side view is solved by projecting cells onto the screen, and the result is kept
 * as the override that current_camera returns. Without points, the unit views fall back to the
 * side view of their kind.
 */
#include "battle/camera/camera_framing.h"

#include <algorithm>
#include <cmath>

#include "battle/grid/grid_geometry.h"
#include "framework/renderer/picking.h"
#include "graphics/bounding_sphere.h"

namespace velmora::battle {

using namespace geometry;

namespace {

float screen_x_through_renderer(const D3DXVECTOR3& world, const camera_setting_t& c) {
  const renderer::orbit_camera_t orbit{c.target_x, c.target_y, c.target_z, c.yaw, c.pitch, c.distance};
  D3DXVECTOR3 out;
  renderer::project_to_screen(&out, world, orbit, D3DXVECTOR3(0, 0, 0));
  return out.x;
}

// The factor applies to the squared distance, so the length grows by its root: 0.75 gives about
// 0.866 of d. The factor must not be negative.
float scaled_distance(float d, float factor) { return std::sqrt(d * d * factor); }

}  // namespace

// The grid is a plain pointer that is not owned, so it must outlive the framing.
camera_framing_t::camera_framing_t(const grid_manager_t* grid) : screen_x(screen_x_through_renderer), grid_(grid) {}

// A second holder shares the living token and keeps the override, yet still changes the focus
// column for everyone.
std::shared_ptr<int> camera_framing_t::hold_camera_focus(int n) {
  std::shared_ptr<int> token = focus_.lock();
  if (!token) {
    token = std::make_shared<int>(0);
    focus_ = token;
    override_.reset();
  }
  focus_column_offset = n < 0 ? party_reach : n + 1;
  return token;
}

camera_setting_t camera_framing_t::default_camera() const {
  camera_setting_t c = stored_camera;
  c.target_x = grid_->world_offset.x - static_cast<float>(grid_->extent[side_enemy].x0 - 1) * enemy_cell_x;
  c.target_y = grid_->world_offset.y;
  c.target_z = grid_->world_offset.z;
  return c;
}

// An override left behind by an expired focus stays stored but is ignored here.
camera_setting_t camera_framing_t::current_camera() const {
  if (focus_active() && override_) return *override_;
  return default_camera();
}

// Not a pure query: kind 2 under an active focus also replaces the override. Kinds other than 1
// and 2 return the stored camera unchanged.
camera_setting_t camera_framing_t::framing_camera(int kind) {
  camera_setting_t c = stored_camera;
  const float d = c.distance;
  if (kind == 1) {
    c.target_x = grid_->cell_to_world({-1, 0}, false).x;
    c.distance = scaled_distance(d, 0.75f);
    return c;
  }
  if (kind != 2) return c;
  const box_t& e = grid_->extent[side_enemy];
  const D3DXVECTOR3 near_point = grid_->cell_to_world({e.x0, e.y0}, false);
  const D3DXVECTOR3 far_point = grid_->cell_to_world({e.x1, e.y1}, false);
  const int depth = e.y1 - e.y0;
  if (focus_active()) {
    // Depth 2 gives s = 0 and a factor of 1.5; depth 5 gives s = 1 and 3.2. Distance, pitch and
    // target z must be set before the fit, because each probe copies them from c.
    const float s = static_cast<float>(depth - 2) / 3.0f;
    c.distance = scaled_distance(d, 1.7f * s + 1.5f);
    c.pitch = 1.553343f;
    c.target_z = (far_point.z - near_point.z) * 0.5f + near_point.z - 0.4f * s;
    // Secant steps on the target's x until a world point projects onto a screen x.
    const auto fit = [&](const D3DXVECTOR3& point, float goal, float start) {
      const auto at = [&](float x) {
        camera_setting_t probe = c;
        probe.target_x = x;
        return screen_x(point, probe) - goal;
      };
      float x0 = start, x1 = x0 + enemy_cell_x;
      float f0 = at(x0), f1 = at(x1);
      for (int step = 0; step < 10; ++step) {
        // Equal or non-finite errors would make the division useless, so the last x is kept.
        // Nothing guarantees convergence within the ten steps.
        if (f1 == f0 || !std::isfinite(f1 - f0)) break;
        const float x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = at(x1);
      }
      return x1;
    };
    // The focus column's last row on the left edge.
    const D3DXVECTOR3 aim = grid_->cell_to_world({e.x0 + focus_column_offset, e.y1}, false);
    c.target_x = fit(aim, 0.0f, default_camera().target_x + 20.0f * enemy_cell_x);
    // A reach wider than the view would push the first enemy column, where the targets stand
    // nearest, off the right edge: the view then keeps that column whole, with a cell's
    // width to spare for the bodies that reach past their cells.
    D3DXVECTOR3 near_edge = grid_->cell_to_world({e.x0, e.y0}, false);
    near_edge.x += enemy_cell_x;
    const D3DVIEWPORT9& viewport = renderer::picking_cache().viewport;
    const float right = static_cast<float>(viewport.X + viewport.Width);
    // The second fit starts from the first one's answer and gives up the left-edge alignment.
    if (screen_x(near_edge, c) > right) c.target_x = fit(near_edge, right, c.target_x);
    override_ = c;
    return c;
  }
  // An extent difference of 0 or 1 picks the first column, anything wider the second.
  const int column = e.x0 + std::min(1, (e.x1 - e.x0) / 2);
  c.target_x = grid_->cell_to_world({column, depth / 2}, false).x;
  // At depth 5 the z shift cancels out and the factor is 0.975; at depth 3 the target moves 2
  // units up in z and the factor drops to 0.865.
  const float s = static_cast<float>(depth) / 5.0f;
  c.target_z = (far_point.z - near_point.z) * 0.5f + near_point.z + 5.0f - 5.0f * s;
  c.distance = scaled_distance(d, 0.275f * s + 0.7f);
  return c;
}

// Only the returned copy gets the new x; under a focus, the override stored by the inner call
// keeps its fitted x.
camera_setting_t camera_framing_t::enemy_side_camera() {
  camera_setting_t c = framing_camera(2);
  const box_t& e = grid_->extent[side_enemy];
  c.target_x = grid_->cell_to_world({std::max(e.x1 - 2, e.x0), e.y1}, false).x;
  return c;
}

camera_setting_t camera_framing_t::camera_for_points(const std::vector<D3DXVECTOR3>& points, int kind,
                                                     bool close_up_allowed) {
  // This is the only use of kind here, so callers that always supply a point get the same view for
  // every kind.
  if (points.empty()) return framing_camera(kind);
  camera_setting_t c = default_camera();
  D3DXVECTOR3 centre;
  float radius = 0.0f;
  if (ComputeBoundingSphere(points.data(), points.size(), &centre, &radius)) {
    c.target_x = centre.x;
    c.target_y = centre.y;
    c.target_z = centre.z;
    // Radii up to 3 give t = 0 and a factor of 0.6; radius 25 gives t = 1, the full default
    // distance and a z shift of 13. Beyond that the distance keeps growing while the shift stays
    // at 13.
    const float t = (std::max(radius, 3.0f) - 3.0f) / 22.0f;
    c.distance = scaled_distance(c.distance, 0.4f * t + 0.6f);
    c.target_z -= std::clamp(13.0f * t, 0.0f, 13.0f);
  }
  if (close_up_allowed && close_up) {
    // A dear of 100 gives 0.5, about 0.707 of the distance, on top of the scaling by radius.
    const float e = std::clamp(1.0f - static_cast<float>(dear) / 100.0f * 0.5f, 0.5f, 1.0f);
    c.distance = scaled_distance(c.distance, e);
  }
  return c;
}

// Without a row the height and width are zero, so three of the four points fall on p and the
// fourth lies 1 below.
void camera_framing_t::add_unit_points(std::vector<D3DXVECTOR3>& out, const D3DXVECTOR3& p, int side,
                                       const unit_row_t* row) {
  const float height = row ? row->height : 0.0f, extent = row ? row->extent : 0.0f, scale = row ? row->scale : 1.0f;
  const float h = height * scale * 1.5f;
  const float w = extent * scale * (side == side_party ? party_cell_x : enemy_cell_x);
  // Both sides are added with the same width, so the sign changes only the order of the points.
  const float toward = side == side_party ? -1.0f : 1.0f;
  out.emplace_back(p.x, p.y - 1.0f, p.z);
  out.emplace_back(p.x, p.y + h, p.z);
  out.emplace_back(p.x + toward * w, p.y + h / 2.0f, p.z);
  out.emplace_back(p.x - toward * w, p.y + h / 2.0f, p.z);
}

// The actor is added without an alive check, so the list is never empty.
camera_setting_t camera_framing_t::camera_for_actor_and_targets(const framed_unit_t& actor,
                                                                const D3DXVECTOR3& actor_point,
                                                                const std::vector<framed_unit_t>& targets, int kind) {
  std::vector<D3DXVECTOR3> points;
  add_unit_points(points, actor_point, actor.side, actor.row);
  for (const framed_unit_t& t : targets)
    if (t.alive) add_unit_points(points, t.point, t.side, t.row);
  return camera_for_points(points, kind, true);
}

camera_setting_t camera_framing_t::camera_for_units(const std::vector<framed_unit_t>& units, int kind,
                                                    bool close_up_allowed) {
  std::vector<D3DXVECTOR3> points;
  for (const framed_unit_t& u : units)
    if (u.alive) add_unit_points(points, u.point, u.side, u.row);
  return camera_for_points(points, kind, close_up_allowed);
}

// The given point stands in only when no listed unit is alive.
camera_setting_t camera_framing_t::camera_for_units_or_point(const std::vector<framed_unit_t>& units, int kind,
                                                             const framed_unit_t& unit, const D3DXVECTOR3& point) {
  std::vector<D3DXVECTOR3> points;
  for (const framed_unit_t& u : units)
    if (u.alive) add_unit_points(points, u.point, u.side, u.row);
  if (points.empty()) add_unit_points(points, point, unit.side, unit.row);
  return camera_for_points(points, kind, true);
}

// A unit that is not alive yields the side view of the kind.
camera_setting_t camera_framing_t::camera_for_unit(const framed_unit_t& unit, int kind) {
  return camera_for_units({unit}, kind, true);
}

camera_setting_t camera_framing_t::camera_for_unit_point(const framed_unit_t& unit, const D3DXVECTOR3& point,
                                                         int kind) {
  std::vector<D3DXVECTOR3> points;
  add_unit_points(points, point, unit.side, unit.row);
  return camera_for_points(points, kind, true);
}

}  // namespace velmora::battle
