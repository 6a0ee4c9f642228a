/*
 * Converts between pixels and points on a horizontal plane. A pixel is unprojected at depth 0 and
 * depth 1, and the line through both points is cut with the plane; the other direction is a plain
 * projection. Both read the shared picking cache, which renderables_t::draw refreshes each frame
 * once the transforms are set. Variants that take a camera replace only the view matrix and still
 * use the cached viewport, projection and world.
 */
#include "framework/renderer/picking.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/graphic/device_access.h"

namespace velmora::renderer {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN matches no height, so the first request computes the plane even for height 0.
float g_planeHeight = kNaN;
D3DXPLANE g_plane;
std::size_t g_planeComputations = 0;

// The offset moves only the point looked at, not the eye, so it turns the view instead of shifting
// it.
D3DXMATRIX orbit_view(const orbit_camera_t& camera, const D3DXVECTOR3& offset) {
  D3DXVECTOR3 eye = eye_position(camera);
  D3DXVECTOR3 at(camera.x + offset.x, camera.y + offset.y, camera.z + offset.z);
  D3DXVECTOR3 up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  return view;
}

// Unprojecting also undoes the cached world matrix, so the hit is in world coordinates only while
// that matrix is the identity.
D3DXVECTOR3 ground_point(float x, float y, float height, const D3DXMATRIX& view) {
  picking_cache_t& cache = picking_cache();
  D3DXVECTOR3 near_point, far_point;
  D3DXVECTOR3 a(x, y, 0.0f), b(x, y, 1.0f);
  D3DXVec3Unproject(&near_point, &a, &cache.viewport, &cache.projection, &view, &cache.world);
  D3DXVec3Unproject(&far_point, &b, &cache.viewport, &cache.projection, &view, &cache.world);
  D3DXVECTOR3 hit;
  // The line is infinite: a hit may lie behind the near point or beyond the far one. Callers can
  // detect the parallel case by testing x or z for NaN.
  if (!D3DXPlaneIntersectLine(&hit, &get_ground_plane(height), &near_point, &far_point))
    return D3DXVECTOR3(kNaN, height, kNaN);
  return hit;
}

}  // namespace

picking_cache_t::picking_cache_t() {
  D3DXMatrixIdentity(&view);
  D3DXMatrixIdentity(&projection);
  D3DXMatrixIdentity(&world);
}

picking_cache_t& picking_cache() {
  static picking_cache_t cache;
  return cache;
}

// Without a device the cache keeps its previous contents, at first identity matrices and a 1024 by
// 576 viewport.
void fill_picking_cache() {
  IDirect3DDevice9* device = graphic::device();
  if (!device) return;
  picking_cache_t& cache = picking_cache();
  device->GetViewport(&cache.viewport);
  device->GetTransform(D3DTS_VIEW, &cache.view);
  device->GetTransform(D3DTS_PROJECTION, &cache.projection);
  device->GetTransform(D3DTS_WORLD, &cache.world);
}

// At distance 10 with yaw and pitch 0 the eye is at z - 10; pitch pi/2 puts it 10 above the
// target, so positive pitch raises it.
D3DXVECTOR3 eye_position(const orbit_camera_t& camera) {
  // Row vectors: rotate about X by pitch, then about Y by yaw.
  const float d = -camera.distance;
  const float y1 = -d * std::sin(camera.pitch);
  const float z1 = d * std::cos(camera.pitch);
  const float x2 = z1 * std::sin(camera.yaw);
  const float z2 = z1 * std::cos(camera.yaw);
  return D3DXVECTOR3(camera.x + x2, camera.y + y1, camera.z + z2);
}

// The reference is to the single shared plane, which the next call with another height overwrites;
// copy it to keep it longer.
const D3DXPLANE& get_ground_plane(float height) {
  // NaN never equals itself, so a NaN height is computed every time.
  if (height == g_planeHeight) return g_plane;
  // This order of points gives the normal (0, -1, 0); the intersection does not depend on its
  // sign.
  D3DXVECTOR3 a(0, height, 0), b(1, height, 0), c(0, height, 1);
  D3DXPlaneFromPoints(&g_plane, &a, &b, &c);
  g_planeHeight = height;
  ++g_planeComputations;
  return g_plane;
}

std::size_t ground_plane_computations() { return g_planeComputations; }

D3DXVECTOR3* unproject_to_ground(D3DXVECTOR3* out, const void* screen, float height, std::size_t count,
                                 std::size_t stride) {
  const auto* bytes = static_cast<const unsigned char*>(screen);
  const D3DXMATRIX view = picking_cache().view;
  for (std::size_t i = 0; i < count; ++i) {
    float xy[2];
    // Copying avoids any alignment demand on the input. With a stride of 20, point 2 is read from
    // byte 40, so positions can sit inside larger records.
    std::memcpy(xy, bytes + i * stride, sizeof xy);
    out[i] = ground_point(xy[0], xy[1], height, view);
  }
  return out;
}

D3DXVECTOR3* project_to_screen(D3DXVECTOR3* out, const D3DXVECTOR3& point, const orbit_camera_t& camera,
                               const D3DXVECTOR3& look_at_offset) {
  picking_cache_t& cache = picking_cache();
  const D3DXMATRIX view = orbit_view(camera, look_at_offset);
  D3DXVec3Project(out, &point, &cache.viewport, &cache.projection, &view, &cache.world);
  return out;
}

D3DXVECTOR3* unproject_to_ground_from(D3DXVECTOR3* out, const D3DXVECTOR2& screen, const orbit_camera_t& camera,
                                      const D3DXVECTOR3& look_at_offset, float height) {
  *out = ground_point(screen.x, screen.y, height, orbit_view(camera, look_at_offset));
  return out;
}

}  // namespace velmora::renderer
