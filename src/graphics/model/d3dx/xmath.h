// The small part of the utility maths that models need: row-vector matrices (a point is
// transformed as v × M, so A × B applies A first), quaternions and the scale-rotation-
// translation pieces of animation keys, all left-handed as the rest of the renderer.
#pragma once

namespace d3dx {

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

struct Matrix {
  float m[4][4] = {};
};

Matrix MatrixIdentity();
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationQuaternion(const Quaternion& q);
// Scaling, then rotation, then translation: the pose of one animated frame.
Matrix MatrixFromSrt(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
// Splits an affine matrix into scale, rotation and translation; false when a scale is zero.
bool MatrixDecompose(const Matrix& m, Vector3* scale, Quaternion* rotation, Vector3* translation);

Quaternion QuaternionRotationMatrix(const Matrix& m);
Quaternion QuaternionNormalize(const Quaternion& q);
// Spherical interpolation along the shorter arc.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

Vector3 Vec3Lerp(const Vector3& a, const Vector3& b, float t);
// v × M with w = 1 (affine matrices only) and v × M without translation.
Vector3 Vec3TransformAffine(const Vector3& v, const Matrix& m);
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m);

bool operator==(const Matrix& a, const Matrix& b);

}  // namespace d3dx
