// The light-space perspective fit: the clipped view body and the light matrices built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/shadow_map_fit.h"

namespace {

// Checks the body of points that shadows are fitted to, and the light matrices built from it, with
// plain vectors and no device. A camera matrix from ViewProjection goes into ShadowBodyPoints with
// a box and a light direction. The points are then compared with the box, or handed to
// FitLightSpacePerspective. That call reports by its return value whether a fit exists, so the
// matrices are read only after it returns true.
D3DXMATRIX ViewProjection(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, float zFar) {
  D3DXMATRIX view, projection, m;
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, zFar);
  // D3DX multiplies row vectors from the left, so the view matrix has to come first for world
  // points to reach clip space.
  D3DXMatrixMultiply(&m, &view, &projection);
  return m;
}

// Slack widens the box on all six sides to absorb rounding from the clipping: with 1e-3, an x of
// 1.0005 still counts as inside a box ending at 1.
bool Inside(const D3DXVECTOR3& p, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, float slack) {
  return p.x >= lo.x - slack && p.y >= lo.y - slack && p.z >= lo.z - slack && p.x <= hi.x + slack &&
         p.y <= hi.y + slack && p.z <= hi.z + slack;
}

TEST(ShadowBodyTest, ABoxInsideTheFrustumKeepsItsCornersAndTheirExtrusions) {
  const D3DXMATRIX vp = ViewProjection({0, 0, -10}, {0, 0, 0}, 100);
  const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1), light(0, -1, 0);
  auto points = ShadowBodyPoints(vp, lo, hi, light);
  ASSERT_FALSE(points.empty());
  for (const auto& p : points) EXPECT_TRUE(Inside(p, lo, hi, 1e-3f)) << p.x << " " << p.y << " " << p.z;
  // All eight corners of the box are on the body.
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the signs of x, y and z, so i = 5 gives (1, -1, 1).
    const D3DXVECTOR3 corner(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    bool found = false;
    for (const auto& p : points) found |= std::fabs(p.x - corner.x) + std::fabs(p.y - corner.y) +
                                              std::fabs(p.z - corner.z) < 1e-3f;
    EXPECT_TRUE(found) << i;
  }
  // Extruded towards the light (up), every point ends on the box's top.
  int onTop = 0;
  // The body holds the unextruded points as well, and those may lie lower, so only half of the
  // list has to be at y = 1.
  for (const auto& p : points) onTop += std::fabs(p.y - 1.0f) < 1e-4f;
  EXPECT_GE(onTop, static_cast<int>(points.size()) / 2);
}

TEST(ShadowBodyTest, ABoxBehindTheCameraGivesNoBody) {
  const D3DXMATRIX vp = ViewProjection({0, 0, -10}, {0, 0, 0}, 100);
  EXPECT_TRUE(ShadowBodyPoints(vp, {-1, -1, -30}, {1, 1, -20}, {0, -1, 0}).empty());
}

TEST(ShadowBodyTest, AFarBoxIsCutByTheFarPlane) {
  const D3DXMATRIX vp = ViewProjection({0, 0, -10}, {0, 0, 0}, 20);  // far plane at z = 10
  // The light runs along x, so extrusion leaves z alone and the largest z shows the cut at 10
  // instead of the box's end at 50.
  auto points = ShadowBodyPoints(vp, {-2, -2, -2}, {2, 2, 50}, {1, 0, 0});
  ASSERT_FALSE(points.empty());
  float maxZ = -1e9f;
  for (const auto& p : points) maxZ = std::max(maxZ, p.z);
  EXPECT_NEAR(maxZ, 10.0f, 1e-3f);
}

TEST(ShadowFitTest, TheBodyLandsInsideTheShadowTexture) {
  const D3DXVECTOR3 eye(0, 20, -40), at(0, 0, 0);
  D3DXVECTOR3 view = at - eye;
  D3DXVec3Normalize(&view, &view);
  struct Case {
    D3DXVECTOR3 light;
  } cases[] = {{{1, -1, 1}}, {{0, -1, 0.2f}}, {{-1, -0.3f, 0}}};
  for (const auto& c : cases) {
    D3DXVECTOR3 light;
    D3DXVec3Normalize(&light, &c.light);
    auto points = ShadowBodyPoints(ViewProjection(eye, at, 200), {-30, -1, -30}, {30, 10, 30}, light);
    ASSERT_FALSE(points.empty());
    ShadowFit fit;
    ASSERT_TRUE(FitLightSpacePerspective(eye, view, light, points, &fit));
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &fit.lightView, &fit.lightProjection);
    for (const auto& p : points) {
      D3DXVECTOR4 h;
      D3DXVec3Transform(&h, &p, &m);
      // Checked before the divisions: a negative w would flip the signs and could make a point
      // behind the projection look as if it were inside.
      ASSERT_GT(h.w, 0.0f);
      EXPECT_LE(std::fabs(h.x / h.w), 1.0f + 1e-3f);
      EXPECT_LE(std::fabs(h.y / h.w), 1.0f + 1e-3f);
      // Direct3D depth runs from 0 to 1, unlike x and y, which run from -1 to 1.
      EXPECT_GE(h.z / h.w, -1e-3f);
      EXPECT_LE(h.z / h.w, 1.0f + 1e-3f);
    }
  }
}

TEST(ShadowFitTest, NothingToFitOrALightAlongTheViewFails) {
  ShadowFit fit;
  const D3DXVECTOR3 eye(0, 0, -10), view(0, 0, 1);
  EXPECT_FALSE(FitLightSpacePerspective(eye, view, {0, -1, 0}, {}, &fit));
  // A light parallel to the view has a zero cross product with it, so the two directions span no
  // plane to build the light's axes from.
  EXPECT_FALSE(FitLightSpacePerspective(eye, view, view, {{0, 0, 0}, {1, 1, 1}}, &fit));
  const D3DXVECTOR3 towardsTheEye(0, 0, -1);
  EXPECT_FALSE(FitLightSpacePerspective(eye, view, towardsTheEye, {{0, 0, 0}, {1, 1, 1}}, &fit));
}

TEST(ShadowFitTest, ALightNearlyAlongTheViewGivesFiniteMatricesOrNoFit) {
  const D3DXVECTOR3 eye(0, 5, -10);
  const D3DXVECTOR3 view = [] {
    D3DXVECTOR3 v(0, -0.5f, 1);
    D3DXVec3Normalize(&v, &v);
    return v;
  }();
  // The last point is the eye itself, the extreme case of a body that reaches right up to the
  // camera.
  const std::vector<D3DXVECTOR3> points = {{-5, 0, -5}, {5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {0, 2, 0}, {0, 5, -10}};
  // The view has no x part and unit length, so the tilt is the tangent of the angle between light
  // and view line: 0.1 is about 5.7 degrees, 1 is 45.
  for (float tilt : {0.0f, 1e-6f, 1e-4f, 1e-3f, 2e-3f, 1e-2f, 0.1f, 1.0f}) {
    SCOPED_TRACE(tilt);
    for (float sign : {1.0f, -1.0f}) {
      D3DXVECTOR3 light = sign * view + D3DXVECTOR3(tilt, 0, 0);
      D3DXVec3Normalize(&light, &light);
      ShadowFit fit;
      // Refusing the fit is a valid answer at any tilt; what must not happen is success with an
      // infinite or NaN entry.
      if (!FitLightSpacePerspective(eye, view, light, points, &fit)) continue;
      for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(fit.lightView.m[i / 4][i % 4]));
        EXPECT_TRUE(std::isfinite(fit.lightProjection.m[i / 4][i % 4]));
      }
    }
  }
}

}  // namespace
