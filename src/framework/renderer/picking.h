// Screen-to-ground picking: a screen position turned into a point on a horizontal plane
// and a world point turned into a screen position, with the viewport and the view,
// projection and world matrices of the last frame drawn (or of a given orbit camera).
#pragma once

#include <cstddef>

#include "platform/gpu/d3dx_math.h"

namespace velmora::renderer {

// The orbit camera a field map's settings hold: target, yaw and pitch in radians, distance.
struct orbit_camera_t {
  float x = 0, y = 0, z = 0;
  float yaw = 0, pitch = 0, distance = 0;
};

// (0, 0, -distance) turned by pitch about X, then by yaw about Y, then moved to the target.
D3DXVECTOR3 eye_position(const orbit_camera_t& camera);

// The matrices and viewport picking reads; the frame fills them after its view set-up.
struct picking_cache_t {
  D3DVIEWPORT9 viewport{0, 0, 1024, 576, 0.0f, 1.0f};
  D3DXMATRIX view, projection, world;
  picking_cache_t();
};
picking_cache_t& picking_cache();
// Copies the device's viewport and transforms into the cache.
void fill_picking_cache();

// The plane through (0, h, 0), (1, h, 0), (0, h, 1); the last one is kept for the same h.
const D3DXPLANE& get_ground_plane(float height);
// How many planes were computed since start (for tests of the cache).
std::size_t ground_plane_computations();

// For each screen point (two floats at `stride` bytes apart): the ground point at that
// height under it, or (NaN, h, NaN) when the ray runs parallel to the ground.
D3DXVECTOR3* unproject_to_ground(D3DXVECTOR3* out, const void* screen, float height, std::size_t count,
                                 std::size_t stride);
// x, y in pixels and z the depth, as seen from the orbit camera looking at target + offset.
D3DXVECTOR3* project_to_screen(D3DXVECTOR3* out, const D3DXVECTOR3& point, const orbit_camera_t& camera,
                               const D3DXVECTOR3& look_at_offset);
D3DXVECTOR3* unproject_to_ground_from(D3DXVECTOR3* out, const D3DXVECTOR2& screen, const orbit_camera_t& camera,
                                      const D3DXVECTOR3& look_at_offset, float height);

}  // namespace velmora::renderer
