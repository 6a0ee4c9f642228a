/*
 * Builds the camera, projection, viewport and light records that drawing code shares. The make
 * functions replace the current record, and the current functions return it or derive matrices
 * from it, with identity standing in until one is made. Cameras are kept as target, distance and
 * two angles, from which the eye is recomputed when a view matrix is needed.
 */
#include "framework/graphic/shared_records.h"

#include <cmath>

#include "framework/graphic/device_access.h"
#include "graphics/d3d_application.h"

namespace velmora::graphic {

namespace {
// Replacing one of these leaves earlier holders with their old record. Editing the current record
// through a returned pointer changes the matrices computed from it.
std::shared_ptr<raw_camera_t> g_camera;
std::shared_ptr<_FLDPERS> g_perspective;
std::shared_ptr<D3DLIGHT9> g_light;
}  // namespace

// Eye (0, 0, -5) looking at the origin gives distance 5, yaw 0 and pitch 0. A positive pitch means
// the eye is above the target.
raw_camera_t raw_camera_t::from_eye(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) {
  raw_camera_t c;
  c.target = target;
  c.up = up;
  const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
  c.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  c.yaw = std::atan2(dx, dz);
  // The zero check avoids dividing by zero when eye and target coincide; the pitch is then a
  // quarter turn.
  c.pitch = c.distance == 0 ? 1.5707964f : std::asin(-dy / c.distance);
  return c;
}

D3DXVECTOR3 raw_camera_t::eye() const {
  // The direction from the eye to the target is (sin yaw cos pitch, -sin pitch, cos yaw cos pitch).
  const float cp = std::cos(pitch);
  return D3DXVECTOR3(target.x - distance * std::sin(yaw) * cp, target.y + distance * std::sin(pitch),
                     target.z - distance * std::cos(yaw) * cp);
}

D3DXMATRIX raw_camera_t::view_matrix() const {
  D3DXMATRIX m;
  D3DXVECTOR3 e = eye();
  D3DXMatrixLookAtLH(&m, &e, &target, &up);
  return m;
}

D3DXMATRIX projection_matrix(const _FLDPERS& p) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, p.fov, p.aspect, p.zn, p.zf);
  return normalize_projection(m);
}

// Scales the matrix so that _34 becomes 1: with _34 = 2 every element is halved. The divisor is
// copied first because the loop also overwrites _34. A zero _34, as in an orthographic matrix, is
// left alone.
D3DXMATRIX normalize_projection(D3DXMATRIX m) {
  const float w = m._34;
  if (w != 0 && w != 1)
    for (auto& row : m.m)
      for (float& v : row) v /= w;
  return m;
}

std::shared_ptr<const D3DXMATRIX> identity_matrix() {
  static const D3DXMATRIX identity = [] {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }();
  return std::shared_ptr<const D3DXMATRIX>(&identity, smart_ptr::no_deleter_t{});
}

// One static record is refilled on each call, so pointers from earlier calls see the new size too.
// Without a device it is 1024 by 576.
std::shared_ptr<const D3DVIEWPORT9> default_viewport() {
  static D3DVIEWPORT9 viewport;
  viewport.X = viewport.Y = 0;
  if (g_d3dApp && g_d3dApp->device) {
    viewport.Width = g_d3dApp->Parameters().BackBufferWidth;
    viewport.Height = g_d3dApp->Parameters().BackBufferHeight;
  } else {
    viewport.Width = 1024;
    viewport.Height = 576;
  }
  viewport.MinZ = 0;
  viewport.MaxZ = 1;
  return std::shared_ptr<const D3DVIEWPORT9>(&viewport, smart_ptr::no_deleter_t{});
}

std::shared_ptr<raw_camera_t> make_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) {
  g_camera = std::make_shared<raw_camera_t>(raw_camera_t::from_eye(eye, target, up));
  return g_camera;
}

std::shared_ptr<_FLDPERS> make_perspective(float fov, float aspect, float zn, float zf) {
  g_perspective = std::make_shared<_FLDPERS>(_FLDPERS{fov, aspect, zn, zf});
  return g_perspective;
}

std::shared_ptr<D3DLIGHT9> make_light(const D3DLIGHT9& light) {
  g_light = std::make_shared<D3DLIGHT9>(light);
  return g_light;
}

std::shared_ptr<raw_camera_t> current_camera() { return g_camera; }
std::shared_ptr<_FLDPERS> current_perspective() { return g_perspective; }
std::shared_ptr<D3DLIGHT9> current_light() { return g_light; }

D3DXMATRIX current_view_matrix() { return g_camera ? g_camera->view_matrix() : *identity_matrix(); }
D3DXMATRIX current_projection_matrix() { return g_perspective ? projection_matrix(*g_perspective) : *identity_matrix(); }

}  // namespace velmora::graphic
