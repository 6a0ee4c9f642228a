/*
 * Computes rotations between directions and converts between screen points and the scene.
 * BuildAlignMatrix chains two results of GetRotationAxisAngle, while the screen routines read
 * their matrices and sizes from g_d3dApp. Without that object they still write a default result or
 * do nothing, so callers need no check of their own. SetViewportRect is the one routine here that
 * changes the object's state, and ScreenDirectionOnGround depends on the viewport stored there.
 */
#include "field/geometry.h"

#include <algorithm>
#include <cmath>

#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"

namespace {

// For unit vectors the cross product's length is the sine of the angle between them, so this
// treats directions within about a millionth of a radian as parallel.
constexpr float kParallel = 1e-6f;

void BackBufferSize(float* width, float* height) {
  *width = g_d3dApp ? static_cast<float>(g_d3dApp->presentParams.BackBufferWidth) : 0.0f;
  *height = g_d3dApp ? static_cast<float>(g_d3dApp->presentParams.BackBufferHeight) : 0.0f;
}

}  // namespace

D3DXVECTOR3* GetRotationAxisAngle(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  D3DXVec3Cross(axis, a, b);
  const float length = D3DXVec3Length(axis);
  // Rounding can leave the length of two unit vectors' cross product a little above 1.
  *angle = std::asin(std::min(length, 1.0f));
  // A vanishing cross product gives no usable axis. The first fallback is itself zero when a is
  // vertical, hence the second test.
  if (length < kParallel) {
    *axis = D3DXVECTOR3(a->z, 0, -a->x);
    if (D3DXVec3Length(axis) < kParallel) *axis = D3DXVECTOR3(-a->y, a->x, 0);
    *angle = 0;
  }
  // asin only covers 0 to pi/2, so the sign of the dot product tells the far half apart: vectors
  // 135 degrees apart give asin 45 degrees, then 180 - 45 = 135. It must follow the parallel case,
  // whose angle 0 becomes pi for opposite vectors.
  if (D3DXVec3Dot(a, b) < 0) *angle = D3DX_PI - *angle;
  return axis;
}

D3DXMATRIX* BuildAlignMatrix(D3DXMATRIX* out, const D3DXVECTOR3* from1, const D3DXVECTOR3* to1,
                             const D3DXVECTOR3* from2, const D3DXVECTOR3* to2) {
  D3DXVECTOR3 axis;
  float angle = 0;
  GetRotationAxisAngle(&axis, &angle, from1, to1);
  D3DXMatrixRotationAxis(out, &axis, angle);
  // from2 has to be carried through the first rotation before the second one is measured. The
  // second turn keeps from1 on to1 only when its axis is parallel to to1 or its angle is 0.
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, from2, out);
  GetRotationAxisAngle(&axis, &angle, &turned, to2);
  D3DXMATRIX second;
  D3DXMatrixRotationAxis(&second, &axis, angle);
  // D3DX multiplies row vectors from the left, so out * second applies the first rotation first.
  D3DXMatrixMultiply(out, out, &second);
  return out;
}

int ScreenToWorldRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* rect) {
  *origin = D3DXVECTOR3(0, 0, 0);
  *direction = D3DXVECTOR3(0, 0, 1);
  // The ray from the origin along +z is already stored, so each early return leaves defined
  // values; the return value 1 does not tell the cases apart.
  if (!g_d3dApp) return 1;
  float width = 0, height = 0;
  if (rect) {
    width = static_cast<float>(rect->right - rect->left);
    height = static_cast<float>(rect->bottom - rect->top);
  } else {
    BackBufferSize(&width, &height);
  }
  const D3DXMATRIX& p = g_d3dApp->projection;
  if (width <= 0 || height <= 0 || p._11 == 0 || p._22 == 0) return 1;
  // Maps the pixel to -1..1 and divides by the projection scale, giving the view-space point at
  // depth 1. In a width of 800, x = 600 gives 0.5 before the division. y is negated because screen
  // rows count downwards.
  const float nx = (2.0f * x / width - 1.0f) / p._11;
  const float ny = -(2.0f * y / height - 1.0f) / p._22;
  D3DXMATRIX m;
  // The inverse of world * view takes the ray into the space before the world matrix; its fourth
  // row is the eye position there.
  D3DXMatrixMultiply(&m, &g_d3dApp->world, &g_d3dApp->view);
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return 1;
  *direction = D3DXVECTOR3(nx * m._11 + ny * m._21 + m._31, nx * m._12 + ny * m._22 + m._32,
                           nx * m._13 + ny * m._23 + m._33);
  *origin = D3DXVECTOR3(m._41, m._42, m._43);
  return 1;
}

D3DXVECTOR3* ScreenDirectionOnGround(D3DXVECTOR3* direction, const D3DXVECTOR3* worldPoint, float screenX,
                                     float screenY) {
  *direction = D3DXVECTOR3(0, 0, 0);
  if (!g_d3dApp) return direction;
  D3DXVECTOR3 projected;
  D3DXVec3Project(&projected, worldPoint, &g_d3dApp->viewport, &g_d3dApp->projection, &g_d3dApp->view, nullptr);
  // Screen right becomes x and screen up becomes z, with the sign of y turned because rows count
  // downwards.
  D3DXVECTOR3 flat(screenX - projected.x, 0, projected.y - screenY);
  D3DXVec3Normalize(&flat, &flat);
  const D3DXMATRIX& v = g_d3dApp->view;
  // _11 and _31 are the x and z parts of the camera's right axis, so this turn lays screen right
  // along that axis on the ground.
  const float yaw = std::atan2(v._31, v._11);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, -yaw);
  D3DXVec3TransformNormal(direction, &flat, &turn);
  return direction;
}

void SetViewportRect(const RECT* rect, float minZ, float maxZ) {
  if (!g_d3dApp) return;
  D3DVIEWPORT9 viewport{};
  if (rect) {
    // Negative values are raised to 0 before the cast, since as a DWORD they would wrap to huge
    // numbers.
    viewport.X = static_cast<DWORD>(std::max<LONG>(rect->left, 0));
    viewport.Y = static_cast<DWORD>(std::max<LONG>(rect->top, 0));
    viewport.Width = static_cast<DWORD>(std::max<LONG>(rect->right - rect->left, 0));
    viewport.Height = static_cast<DWORD>(std::max<LONG>(rect->bottom - rect->top, 0));
  } else {
    viewport.Width = g_d3dApp->presentParams.BackBufferWidth;
    viewport.Height = g_d3dApp->presentParams.BackBufferHeight;
  }
  viewport.MinZ = minZ;
  viewport.MaxZ = maxZ;
  // Without a device the copy is still kept: the model culling reads it.
  if (FAILED(D3D_SetViewport(&viewport))) g_d3dApp->viewport = viewport;
}
