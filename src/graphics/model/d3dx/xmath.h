// The maths that models use, in value form over the device's utility maths: row-vector
// matrices (a point is transformed as v × M, so A × B applies A first), quaternions and
// the scale-rotation-translation pieces of animation keys.
#pragma once

#include "platform/gpu/d3dx_math.h"

namespace d3dx {

using Vector3 = D3DXVECTOR3;
using Quaternion = D3DXQUATERNION;
using Matrix = D3DXMATRIX;

inline Matrix MatrixIdentity() {
  Matrix m;
  D3DXMatrixIdentity(&m);
  return m;
}
inline Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix m;
  D3DXMatrixMultiply(&m, &a, &b);
  return m;
}
inline Matrix MatrixScaling(float x, float y, float z) {
  Matrix m;
  D3DXMatrixScaling(&m, x, y, z);
  return m;
}
inline Matrix MatrixTranslation(float x, float y, float z) {
  Matrix m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}
inline Matrix MatrixRotationX(float angle) {
  Matrix m;
  D3DXMatrixRotationX(&m, angle);
  return m;
}
inline Matrix MatrixRotationY(float angle) {
  Matrix m;
  D3DXMatrixRotationY(&m, angle);
  return m;
}
inline Matrix MatrixRotationZ(float angle) {
  Matrix m;
  D3DXMatrixRotationZ(&m, angle);
  return m;
}
inline Quaternion QuaternionIdentity() { return Quaternion(0, 0, 0, 1); }
inline Quaternion QuaternionNormalize(const Quaternion& q) {
  Quaternion r;
  D3DXQuaternionNormalize(&r, &q);
  return r;
}
inline Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion r;
  D3DXQuaternionSlerp(&r, &a, &b, t);
  return r;
}
inline Vector3 Vec3Lerp(const Vector3& a, const Vector3& b, float t) {
  Vector3 r;
  D3DXVec3Lerp(&r, &a, &b, t);
  return r;
}

// Scaling, then rotation, then translation: the pose of one animated frame.
Matrix MatrixFromSrt(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
// Splits an affine matrix into scale, rotation and translation; with a zero scale the
// rotation is the identity and the result false.
bool MatrixDecompose(const Matrix& m, Vector3* scale, Quaternion* rotation, Vector3* translation);

// v × M for an affine M (no division by w): the skinning's inner loop.
inline Vector3 Vec3TransformAffine(const Vector3& v, const Matrix& m) {
  return Vector3(v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
                 v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43);
}
inline Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
  return Vector3(v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
                 v.x * m._13 + v.y * m._23 + v.z * m._33);
}

}  // namespace d3dx
