#include "graphics/articulated/pose_math.h"

#include <cmath>

namespace articulated {
namespace {

Matrix g_mirrorX = Scaling(-1, 1, 1);
Matrix g_mirrorY = Scaling(1, -1, 1);

}  // namespace

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
  return out;
}

Matrix Scaling(float x, float y, float z) {
  Matrix out;
  out.m[0][0] = x, out.m[1][1] = y, out.m[2][2] = z;
  return out;
}

Matrix Translation(float x, float y, float z) {
  Matrix out;
  out.m[3][0] = x, out.m[3][1] = y, out.m[3][2] = z;
  return out;
}

Matrix RotationZ(float angle) {
  Matrix out;
  const float c = std::cos(angle), s = std::sin(angle);
  out.m[0][0] = c, out.m[0][1] = s;
  out.m[1][0] = -s, out.m[1][1] = c;
  return out;
}

Matrix RotationYawPitchRoll(float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  Matrix out;
  out.m[0][0] = cr * cy + sr * sp * sy;
  out.m[0][1] = sr * cp;
  out.m[0][2] = sr * sp * cy - cr * sy;
  out.m[1][0] = cr * sp * sy - sr * cy;
  out.m[1][1] = cr * cp;
  out.m[1][2] = sr * sy + cr * sp * cy;
  out.m[2][0] = cp * sy;
  out.m[2][1] = -sp;
  out.m[2][2] = cp * cy;
  return out;
}

Vec3 TransformCoord(const Vec3& v, const Matrix& m) {
  const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  const float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  const float inv = w != 0 ? 1 / w : 1;
  return {x * inv, y * inv, z * inv};
}

void InitMirrorMatrices() {
  g_mirrorX = Scaling(-1, 1, 1);
  g_mirrorY = Scaling(1, -1, 1);
}

const Matrix& MirrorX() { return g_mirrorX; }
const Matrix& MirrorY() { return g_mirrorY; }

}  // namespace articulated
