/*
 * Builds a pose matrix from its pieces and splits one back into them.
 */
#include "graphics/model/d3dx/xmath.h"

namespace d3dx {

Matrix MatrixFromSrt(const Vector3& s, const Quaternion& q, const Vector3& t) {
  Matrix r;
  D3DXMatrixRotationQuaternion(&r, &q);
  // Scaling applies first in row-vector order, so each row, not column, takes a factor.
  for (int j = 0; j < 3; ++j) {
    r.m[0][j] *= s.x;
    r.m[1][j] *= s.y;
    r.m[2][j] *= s.z;
  }
  r._41 = t.x, r._42 = t.y, r._43 = t.z;
  return r;
}

bool MatrixDecompose(const Matrix& m, Vector3* scale, Quaternion* rotation, Vector3* translation) {
  if (SUCCEEDED(D3DXMatrixDecompose(scale, rotation, translation, &m))) return true;
  *rotation = QuaternionIdentity();
  return false;
}

}  // namespace d3dx
