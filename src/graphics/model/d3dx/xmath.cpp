#include "graphics/model/d3dx/xmath.h"

#include <cmath>

namespace d3dx {

Matrix MatrixIdentity() {
  Matrix r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

Matrix MatrixScaling(float x, float y, float z) {
  Matrix r = MatrixIdentity();
  r.m[0][0] = x, r.m[1][1] = y, r.m[2][2] = z;
  return r;
}

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r = MatrixIdentity();
  r.m[3][0] = x, r.m[3][1] = y, r.m[3][2] = z;
  return r;
}

Matrix MatrixRotationX(float angle) {
  Matrix r = MatrixIdentity();
  const float c = std::cos(angle), s = std::sin(angle);
  r.m[1][1] = c, r.m[1][2] = s, r.m[2][1] = -s, r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationY(float angle) {
  Matrix r = MatrixIdentity();
  const float c = std::cos(angle), s = std::sin(angle);
  r.m[0][0] = c, r.m[0][2] = -s, r.m[2][0] = s, r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationZ(float angle) {
  Matrix r = MatrixIdentity();
  const float c = std::cos(angle), s = std::sin(angle);
  r.m[0][0] = c, r.m[0][1] = s, r.m[1][0] = -s, r.m[1][1] = c;
  return r;
}

Matrix MatrixRotationQuaternion(const Quaternion& q) {
  Matrix r = MatrixIdentity();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = 1 - 2 * (yy + zz), r.m[0][1] = 2 * (xy + wz), r.m[0][2] = 2 * (xz - wy);
  r.m[1][0] = 2 * (xy - wz), r.m[1][1] = 1 - 2 * (xx + zz), r.m[1][2] = 2 * (yz + wx);
  r.m[2][0] = 2 * (xz + wy), r.m[2][1] = 2 * (yz - wx), r.m[2][2] = 1 - 2 * (xx + yy);
  return r;
}

Matrix MatrixFromSrt(const Vector3& s, const Quaternion& q, const Vector3& t) {
  Matrix r = MatrixRotationQuaternion(q);
  for (int j = 0; j < 3; ++j) {
    r.m[0][j] *= s.x;
    r.m[1][j] *= s.y;
    r.m[2][j] *= s.z;
  }
  r.m[3][0] = t.x, r.m[3][1] = t.y, r.m[3][2] = t.z;
  return r;
}

Quaternion QuaternionRotationMatrix(const Matrix& m) {
  Quaternion q;
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q.w = 0.25f * s;
    q.x = (m.m[1][2] - m.m[2][1]) / s;
    q.y = (m.m[2][0] - m.m[0][2]) / s;
    q.z = (m.m[0][1] - m.m[1][0]) / s;
  } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2;
    q.x = 0.25f * s;
    q.y = (m.m[0][1] + m.m[1][0]) / s;
    q.z = (m.m[0][2] + m.m[2][0]) / s;
    q.w = (m.m[1][2] - m.m[2][1]) / s;
  } else if (m.m[1][1] > m.m[2][2]) {
    const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2;
    q.y = 0.25f * s;
    q.x = (m.m[0][1] + m.m[1][0]) / s;
    q.z = (m.m[1][2] + m.m[2][1]) / s;
    q.w = (m.m[2][0] - m.m[0][2]) / s;
  } else {
    const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2;
    q.z = 0.25f * s;
    q.x = (m.m[0][2] + m.m[2][0]) / s;
    q.y = (m.m[1][2] + m.m[2][1]) / s;
    q.w = (m.m[0][1] - m.m[1][0]) / s;
  }
  return QuaternionNormalize(q);
}

bool MatrixDecompose(const Matrix& m, Vector3* scale, Quaternion* rotation, Vector3* translation) {
  float s[3];
  for (int i = 0; i < 3; ++i) s[i] = std::sqrt(m.m[i][0] * m.m[i][0] + m.m[i][1] * m.m[i][1] + m.m[i][2] * m.m[i][2]);
  *translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  *scale = {s[0], s[1], s[2]};
  if (s[0] == 0 || s[1] == 0 || s[2] == 0) {
    *rotation = Quaternion{};
    return false;
  }
  Matrix r = MatrixIdentity();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j] / s[i];
  *rotation = QuaternionRotationMatrix(r);
  return true;
}

Quaternion QuaternionNormalize(const Quaternion& q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (len == 0) return Quaternion{};
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = 1.0f;
  if (dot < 0) dot = -dot, sign = -1.0f;
  float wa = 1.0f - t, wb = t;
  if (dot < 0.9999f) {
    const float theta = std::acos(dot);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  wb *= sign;
  return QuaternionNormalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Vector3 Vec3Lerp(const Vector3& a, const Vector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vec3TransformAffine(const Vector3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

bool operator==(const Matrix& a, const Matrix& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (a.m[i][j] != b.m[i][j]) return false;
  return true;
}

}  // namespace d3dx
