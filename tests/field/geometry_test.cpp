// The vector and screen routines of the field renderer against a camera of known numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "field/geometry.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"

namespace {

void ExpectVector(const D3DXVECTOR3& v, const D3DXVECTOR3& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, want.x, tolerance);
  EXPECT_NEAR(v.y, want.y, tolerance);
  EXPECT_NEAR(v.z, want.z, tolerance);
}

D3DXVECTOR3 Unit(float x, float y, float z) {
  D3DXVECTOR3 v(x, y, z);
  D3DXVec3Normalize(&v, &v);
  return v;
}

// D3DXVec3TransformNormal leaves out the translation row, so only the turning part of the matrix
// reaches the result.
D3DXVECTOR3 Turn(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}


// The expected axis is the plain cross product, not brought to length 1: (1,0,0) x (s,0,s) is
// (0,-s,0). The 45 and 135 degree rows both have an axis of length s, so the sine alone can't tell
// them apart and the sign of the dot product has to. Where the cross product vanishes, the
// expected axes equal (0,1,0) x a, or (0,0,1) x a when a is itself vertical.
TEST(FieldGeometry, RotationAxisAngleForTypicalAndDegenerateDirections) {
  struct Case {
    const char* name;
    D3DXVECTOR3 a, b, axis;
    float angle;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {"perpendicular", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, D3DX_PI / 2},
      {"45 degrees", {1, 0, 0}, {s, 0, s}, {0, -s, 0}, D3DX_PI / 4},
      {"obtuse", {1, 0, 0}, {-s, s, 0}, {0, 0, s}, 3 * D3DX_PI / 4},
      {"same: first fallback axis", {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, 0},
      {"opposite", {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, D3DX_PI},
      {"up to down: second fallback axis", {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, D3DX_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXVECTOR3 axis;
    // No row expects -1, so a call that leaves the angle unwritten fails.
    float angle = -1;
    GetRotationAxisAngle(&axis, &angle, &c.a, &c.b);
    ExpectVector(axis, c.axis);
    EXPECT_NEAR(angle, c.angle, 1e-5f);
    EXPECT_FALSE(std::isnan(angle));
  }
  // Unit vectors whose cross product rounds above 1 still give a real angle.
  const D3DXVECTOR3 a = Unit(0.6f, 0.8f, 0), b = Unit(-0.8f, 0.6f, 1e-7f);
  D3DXVECTOR3 axis;
  float angle = 0;
  GetRotationAxisAngle(&axis, &angle, &a, &b);
  // Near a sine of 1 the arcsine is steep: a sine short by 6e-8 moves the angle by about 3.5e-4,
  // hence the wide tolerance.
  EXPECT_NEAR(angle, D3DX_PI / 2, 1e-3f);
}

TEST(FieldGeometry, AlignMatrixTurnsBothDirectionsOntoTheirTargets) {
  // The second turn keeps the first target where it is when each pair is perpendicular.
  struct Case {
    D3DXVECTOR3 from1, to1, from2, to2;
  };
  // In the third row the half turn takes (0,1,0) to (0,-1,0); the second turn then goes about the
  // x axis, which leaves (-1,0,0) in place.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
      {{0, 0, 1}, Unit(1, 1, 0), {0, 1, 0}, Unit(-1, 1, 0)},
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 1}, Unit(1, 2, 3), {1, 0, 0}, Unit(3, 0, -1)},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    BuildAlignMatrix(&m, &c.from1, &c.to1, &c.from2, &c.to2);
    // asin near a right angle loses digits: a thousandth is what the rule gives.
    ExpectVector(Turn(c.from1, m), c.to1, 1e-3f);
    ExpectVector(Turn(c.from2, m), c.to2, 1e-3f);
  }
}


// Puts an application object of its own behind g_d3dApp for each test and restores the old pointer
// afterwards. Viewport and back buffer are both 200 x 100, matching the aspect ratio 2.0 given in
// Look.
class ScreenGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_d3dApp;
    g_d3dApp = &app_;
    app_.presentParams.BackBufferWidth = 200;
    app_.presentParams.BackBufferHeight = 100;
    app_.viewport.Width = 200;
    app_.viewport.Height = 100;
    D3DXMatrixIdentity(&app_.world);
  }
  void TearDown() override { g_d3dApp = saved_; }
  void Look(D3DXVECTOR3 eye, D3DXVECTOR3 at) {
    D3DXVECTOR3 up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 3, 2.0f, 1.0f, 100.0f);
    D3D_UpdateTransforms();
  }
  D3DApplication app_;
  D3DApplication* saved_ = nullptr;
};


TEST_F(ScreenGeometry, RayThroughAPixelMeetsWhatThatPixelShows) {
  Look({3, 4, -5}, {0, 1, 2});
  D3DXVECTOR3 origin, direction;
  EXPECT_EQ(ScreenToWorldRay(&origin, &direction, 100, 50, nullptr), 1);
  ExpectVector(origin, {3, 4, -5}, 1e-4f);
  D3DXVECTOR3 unit;
  // Normalised first, so the check does not depend on the length of the returned direction.
  D3DXVec3Normalize(&unit, &direction);
  ExpectVector(unit, app_.viewDirection, 1e-5f);
  // Off-centre pixels, also of a smaller rectangle: the point the ray reaches at depth 1
  // projects back onto the pixel.
  struct Case {
    float x, y;
    RECT rect;
    bool whole;
  };
  const Case cases[] = {{20, 80, {}, true}, {199, 0, {}, true}, {10, 30, {0, 0, 50, 40}, false}};
  for (const Case& c : cases) {
    ScreenToWorldRay(&origin, &direction, c.x, c.y, c.whole ? nullptr : &c.rect);
    // Points on one ray in front of the eye share one pixel, so the factor 3 affects only the
    // depth, not the expected x and y.
    D3DXVECTOR3 point = origin + direction * 3.0f, screen;
    D3DVIEWPORT9 viewport = app_.viewport;
    if (!c.whole) viewport.Width = 50, viewport.Height = 40;
    D3DXVec3Project(&screen, &point, &viewport, &app_.projection, &app_.view, nullptr);
    EXPECT_NEAR(screen.x, c.x, 1e-2f);
    EXPECT_NEAR(screen.y, c.y, 1e-2f);
  }
}

TEST_F(ScreenGeometry, ScreenDirectionOnGroundFollowsTheCameraYaw) {
  struct Case {
    const char* name;
    D3DXVECTOR3 eye;
    float dx, dy;  // screen offset from the point's projection
    D3DXVECTOR3 want;
  };
  // Screen y grows downwards, so dy = -10 means up. In the last row ahead is (1,0,1) and right is
  // (1,0,-1); added with equal weight they give (2,0,0), which normalises to (1,0,0).
  const Case cases[] = {
      {"looking along +z, up on screen", {0, 5, -10}, 0, -10, {0, 0, 1}},
      {"looking along +z, right on screen", {0, 5, -10}, 10, 0, {1, 0, 0}},
      {"looking along +x, up on screen", {-10, 5, 0}, 0, -10, {1, 0, 0}},
      {"looking along -z, right on screen", {0, 5, 10}, 10, 0, {-1, 0, 0}},
      {"looking along +x+z, up and right", {-10, 5, -10}, 10, -10, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Look(c.eye, {0, 0, 0});
    const D3DXVECTOR3 point(0, 0, 0);
    D3DXVECTOR3 projected, direction;
    D3DXVec3Project(&projected, &point, &app_.viewport, &app_.projection, &app_.view, nullptr);
    ScreenDirectionOnGround(&direction, &point, projected.x + c.dx, projected.y + c.dy);
    ExpectVector(direction, c.want, 1e-4f);
  }
}

TEST_F(ScreenGeometry, ViewportRectangleIsSetAndKeptForCulling) {
  // Right and bottom lie just outside the rectangle: 110 - 10 = 100 wide, 70 - 20 = 50 high.
  const RECT rect{10, 20, 110, 70};
  SetViewportRect(&rect, 0.25f, 0.75f);
  EXPECT_EQ(app_.viewport.X, 10u);
  EXPECT_EQ(app_.viewport.Y, 20u);
  EXPECT_EQ(app_.viewport.Width, 100u);
  EXPECT_EQ(app_.viewport.Height, 50u);
  EXPECT_FLOAT_EQ(app_.viewport.MinZ, 0.25f);
  EXPECT_FLOAT_EQ(app_.viewport.MaxZ, 0.75f);
  // The viewport is 100 x 50 by now, so the 200 x 100 expected after a null rectangle is the back
  // buffer's size.
  SetViewportRect(nullptr, 0, 1);
  EXPECT_EQ(app_.viewport.X, 0u);
  EXPECT_EQ(app_.viewport.Width, 200u);
  EXPECT_EQ(app_.viewport.Height, 100u);
}

}  // namespace
