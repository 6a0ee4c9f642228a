// The maths module against hand-computed left-handed, row-vector results.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gpu/d3dx_math.h"

namespace {

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float eps = 1e-5f) {
  // A failure names row and column counted from one, so m[0][1] is reported as "element 12".
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element " << i + 1 << j + 1;
}

TEST(D3DXMath, LookAtAndPerspectiveMatchTheirDefinitions) {
  D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The eye is 10 behind the origin and looks along +z, so nothing turns and the origin moves to z
  // = 10, held in the bottom row.
  ExpectNear(view, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1));
  D3DXMATRIX proj;
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 2.0f, 1.0f, 101.0f);
  // Half the angle is 45 degrees, so the y scale is 1 and the x scale is 1 / 2.0 = 0.5. The depth
  // scale is 101 / (101 - 1) = 1.01, and its offset is -1 * 1.01.
  ExpectNear(proj, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0));
  // The near plane maps to depth 0 and the far plane to 1.
  D3DXVECTOR3 n(0, 0, 1), f(0, 0, 101), out;
  D3DXVec3TransformCoord(&out, &n, &proj);
  EXPECT_NEAR(out.z, 0.0f, 1e-6f);
  // TransformCoord divides by w, which is the view depth here: (101 * 1.01 - 1.01) / 101 = 1.
  D3DXVec3TransformCoord(&out, &f, &proj);
  EXPECT_NEAR(out.z, 1.0f, 1e-6f);
}

TEST(D3DXMath, RotationsFollowTheLeftHandedRowVectorConvention) {
  D3DXMATRIX m;
  D3DXVECTOR3 x(1, 0, 0), out;
  D3DXMatrixRotationY(&m, D3DX_PI / 2);
  D3DXVec3TransformCoord(&out, &x, &m);
  EXPECT_NEAR(out.x, 0, 1e-6f);
  EXPECT_NEAR(out.z, -1, 1e-6f);  // +x turns towards -z about +y
  // Yaw-pitch-roll is roll, then pitch, then yaw.
  D3DXMATRIX ypr, rz, rx, ry;
  D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.7f, 1.1f);
  D3DXMatrixRotationZ(&rz, 1.1f);
  D3DXMatrixRotationX(&rx, -0.7f);
  D3DXMatrixRotationY(&ry, 0.3f);
  // Vectors stand on the left of a matrix, so the leftmost factor acts first.
  ExpectNear(ypr, rz * rx * ry);
  // The quaternion forms agree with the matrix forms.
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.7f, 1.1f);
  D3DXMATRIX from_q;
  D3DXMatrixRotationQuaternion(&from_q, &q);
  ExpectNear(from_q, ypr);
  D3DXQUATERNION back;
  D3DXQuaternionRotationMatrix(&back, &ypr);
  // q and -q are the same rotation, and the conversion may return either, so only the size of the
  // dot product counts.
  EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&back, &q)), 1.0f, 1e-5f);
  D3DXVECTOR3 axis(1, 2, 3);
  D3DXMATRIX ra;
  D3DXQUATERNION qa, qb, qab;
  // The axis (1, 2, 3) is not of unit length; both forms normalise it themselves.
  D3DXMatrixRotationAxis(&ra, &axis, 0.9f);
  D3DXQuaternionRotationAxis(&qa, &axis, 0.9f);
  D3DXMatrixRotationQuaternion(&from_q, &qa);
  ExpectNear(from_q, ra);
  // Quaternion products apply the first rotation first, like matrix products.
  D3DXQuaternionRotationYawPitchRoll(&qb, 0.3f, -0.7f, 1.1f);
  D3DXQuaternionMultiply(&qab, &qa, &qb);
  D3DXMatrixRotationQuaternion(&from_q, &qab);
  ExpectNear(from_q, ra * ypr);
}

TEST(D3DXMath, InverseDecomposeSlerpAndPlanes) {
  D3DXMATRIX s, r, t, m, inv, id;
  D3DXMatrixScaling(&s, 2, 3, 4);
  D3DXMatrixRotationYawPitchRoll(&r, 0.5f, 0.25f, -0.4f);
  D3DXMatrixTranslation(&t, 5, -6, 7);
  // Scale, then rotation, then translation is the order that D3DXMatrixDecompose takes apart again
  // below.
  m = s * r * t;
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
  ExpectNear(m * inv, *D3DXMatrixIdentity(&id), 1e-5f);
  D3DXMATRIX singular;
  D3DXMatrixScaling(&singular, 1, 0, 1);
  // Starts at 1 so that the 0 expected below must have been written by the call, even though no
  // inverse exists.
  float det = 1;
  EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
  D3DXVECTOR3 scale, trans;
  D3DXQUATERNION rot;
  ASSERT_EQ(D3DXMatrixDecompose(&scale, &rot, &trans, &m), S_OK);
  EXPECT_NEAR(scale.x, 2, 1e-5f);
  EXPECT_NEAR(scale.z, 4, 1e-5f);
  // Compared exactly: the translation comes last in the product, so its numbers stand unchanged in
  // the bottom row.
  EXPECT_EQ(trans, D3DXVECTOR3(5, -6, 7));
  D3DXQUATERNION a, b, half;
  // trans serves only as some axis here. Both rotations share it, so halfway between the angles 0
  // and 1 is a turn by 0.5.
  D3DXQuaternionRotationAxis(&a, &trans, 0.0f);
  D3DXQuaternionRotationAxis(&b, &trans, 1.0f);
  D3DXQuaternionSlerp(&half, &a, &b, 0.5f);
  D3DXQUATERNION expect;
  D3DXQuaternionRotationAxis(&expect, &trans, 0.5f);
  EXPECT_NEAR(D3DXQuaternionDot(&half, &expect), 1.0f, 1e-5f);
  D3DXPLANE plane;
  D3DXVECTOR3 p0(0, 1, 0), p1(0, 1, 1), p2(1, 1, 0);
  D3DXPlaneFromPoints(&plane, &p0, &p1, &p2);
  D3DXVECTOR3 above(3, 4, 5);
  // The three points lie in the plane y = 1, so a point at y = 4 is 3 away. The sign depends on
  // the order of the points and is left out.
  EXPECT_NEAR(std::fabs(D3DXPlaneDotCoord(&plane, &above)), 3.0f, 1e-6f);
}

TEST(D3DXMath, ProjectAndUnprojectAreInverse) {
  D3DVIEWPORT9 vp{10, 20, 640, 480, 0.0f, 1.0f};
  D3DXMATRIX proj, view, world;
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 640.0f / 480.0f, 1, 1000);
  D3DXVECTOR3 eye(3, 4, -20), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixIdentity(&world);
  D3DXVECTOR3 centre;
  D3DXVec3Project(&centre, &at, &vp, &proj, &view, &world);
  // The viewport starts at (10, 20), so half its width and height are added to that corner.
  EXPECT_NEAR(centre.x, 10 + 320, 1e-3f);  // the look-at point lands in the viewport's middle
  EXPECT_NEAR(centre.y, 20 + 240, 1e-3f);
  D3DXVECTOR3 points[2] = {{1, 2, 3}, {-5, 0.5f, 8}}, screen[2], back[2];
  // A null world matrix counts as the identity. The depth in screen[i].z is needed as well, since
  // the way back can't find the distance from x and y alone.
  D3DXVec3ProjectArray(screen, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &vp, &proj, &view, nullptr, 2);
  D3DXVec3UnprojectArray(back, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &vp, &proj, &view, nullptr, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(back[i].x, points[i].x, 1e-3f);
    EXPECT_NEAR(back[i].y, points[i].y, 1e-3f);
    EXPECT_NEAR(back[i].z, points[i].z, 1e-3f);
  }
}

TEST(D3DXMath, ColourConversionsRoundAndClamp) {
  D3DXCOLOR c(0x80FF4000u);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(static_cast<D3DCOLOR>(c), 0x80FF4000u);
  // 2.0 is clamped to FF and -1.0 to 00, while 0.5 * 255 = 127.5 rounds up to 0x80.
  EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);
}

}  // namespace
