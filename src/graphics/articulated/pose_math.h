// The little matrix algebra the pose and placement need, in the graphics layer's convention:
// row vectors (a point is multiplied on the left), left-handed, 4x4 floats.
#pragma once

namespace articulated {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

Matrix Multiply(const Matrix& a, const Matrix& b);  // a then b
Matrix Scaling(float x, float y, float z);
Matrix Translation(float x, float y, float z);
Matrix RotationZ(float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix RotationYawPitchRoll(float yaw, float pitch, float roll);
// The point times the matrix, divided by the resulting w.
Vec3 TransformCoord(const Vec3& v, const Matrix& m);

// Mirrors in x and in y, built once at start-up.
void InitMirrorMatrices();
const Matrix& MirrorX();
const Matrix& MirrorY();

}  // namespace articulated
