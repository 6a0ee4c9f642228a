// Program-wide records the framework's drawing code shares: the identity matrix, the
// default viewport, and the current camera, projection and light, each handed out as a
// shared pointer (statics with a deleter that never deletes, made records as ordinary
// shared objects).
#pragma once

#include <memory>

#include "core/smart_ptr.h"
#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"


// A perspective: vertical field of view, aspect ratio, near and far plane.
struct _FLDPERS {
  float fov = 0, aspect = 0, zn = 0, zf = 0;
};

namespace velmora::graphic {

struct raw_camera_t {
  D3DXVECTOR3 target{0, 0, 0};
  float yaw = 0, pitch = 0, distance = 0;
  D3DXVECTOR3 up{0, 1, 0};

  // yaw = atan2(dx, dz), pitch = asin(-dy / distance) (pi/2 at distance 0), d = target - eye.
  static raw_camera_t from_eye(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);
  // The eye: the target moved back along the direction of yaw and pitch by the distance.
  D3DXVECTOR3 eye() const;
  D3DXMATRIX view_matrix() const;
};

// Left-handed perspective, divided through by element (3, 4) when it is neither 0 nor 1.
D3DXMATRIX projection_matrix(const _FLDPERS& perspective);
// The division of projection_matrix.
D3DXMATRIX normalize_projection(D3DXMATRIX m);

std::shared_ptr<const D3DXMATRIX> identity_matrix();
// X 0, Y 0, the back buffer's size (the reference screen without a device), depth 0 to 1.
std::shared_ptr<const D3DVIEWPORT9> default_viewport();

// Makers store the new record as the current one and return it.
std::shared_ptr<raw_camera_t> make_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);
std::shared_ptr<_FLDPERS> make_perspective(float fov, float aspect, float zn, float zf);
std::shared_ptr<D3DLIGHT9> make_light(const D3DLIGHT9& light);
std::shared_ptr<raw_camera_t> current_camera();
std::shared_ptr<_FLDPERS> current_perspective();
std::shared_ptr<D3DLIGHT9> current_light();
// From the current records (identity while there is none).
D3DXMATRIX current_view_matrix();
D3DXMATRIX current_projection_matrix();

}  // namespace velmora::graphic
