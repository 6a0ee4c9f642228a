// The bounding sphere of several points: centred on their mean, reaching the farthest point,
// for sets whose smallest enclosing sphere lies elsewhere; nothing to bound leaves the
// outputs alone.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "graphics/bounding_sphere.h"

namespace {

struct PointSet {
  const char* name;
  std::vector<D3DXVECTOR3> points;
  D3DXVECTOR3 centre;  // the mean
  float radius;        // to the farthest point from the mean
};

// Apart from the first two, sets whose smallest enclosing sphere has another centre (given
// after each), which a wrong reading would return.
const PointSet kSets[] = {
    {"one point", {{1, 2, 3}}, {1, 2, 3}, 0},
    {"two points", {{-1, 0, 0}, {3, 0, 0}}, {1, 0, 0}, 2},
    {"a line of three", {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, {2, 0, 0}, 3},                          // (2.5, 0, 0)
    {"tall triangle", {{-2, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 1, 0}, 2.2360680f},                  // (0, 5/6, 0)
    {"cluster and far point", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {8, 0, 0}}, {2, 0, 0}, 6},         // (4, 0, 0)
    {"a column of cells and one apart", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {4, 0, 1}}, {1, 0, 1}, 3},  // (1.875, 0, 1)
    {"a unit's points and a far one", {{10, 0, 5}, {10, 5.5f, 5}, {5.5f, 3.25f, 5}, {14.5f, 3.25f, 5}, {-20, 1, 5}},
     {4, 2.6f, 5}, 24.053274f},  // (-2.75, 2.125, 5)
};

TEST(BoundingSphere, CentresOnTheMeanAndReachesTheFarthestPoint) {
  for (const PointSet& s : kSets) {
    D3DXVECTOR3 centre{-7, -7, -7};
    float radius = -1;
    ASSERT_TRUE(ComputeBoundingSphere(s.points.data(), s.points.size(), &centre, &radius)) << s.name;
    EXPECT_NEAR(centre.x, s.centre.x, 1e-4) << s.name;
    EXPECT_NEAR(centre.y, s.centre.y, 1e-4) << s.name;
    EXPECT_NEAR(centre.z, s.centre.z, 1e-4) << s.name;
    EXPECT_NEAR(radius, s.radius, 1e-3) << s.name;
    // Every point lies inside.
    for (const D3DXVECTOR3& p : s.points) {
      const D3DXVECTOR3 d = p - centre;
      EXPECT_LE(D3DXVec3Length(&d), radius * (1 + 1e-6f) + 1e-6f) << s.name;
    }
    // Either output alone.
    D3DXVECTOR3 only_centre;
    float only_radius = 0;
    ASSERT_TRUE(ComputeBoundingSphere(s.points.data(), s.points.size(), &only_centre, nullptr));
    ASSERT_TRUE(ComputeBoundingSphere(s.points.data(), s.points.size(), nullptr, &only_radius));
    EXPECT_EQ(only_centre, centre) << s.name;
    EXPECT_EQ(only_radius, radius) << s.name;
  }
}

TEST(BoundingSphere, NothingToBoundLeavesTheOutputsAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<D3DXVECTOR3>> cases = {
      {},
      {{nan, 0, 0}, {1, 1, 1}},
      {{0, 0, 0}, {1, inf, 1}},
      {{3e38f, 0, 0}, {3e38f, 0, 0}},  // the sum overflows
  };
  for (const auto& points : cases) {
    D3DXVECTOR3 centre{5, 6, 7};
    float radius = 8;
    EXPECT_FALSE(ComputeBoundingSphere(points.data(), points.size(), &centre, &radius)) << points.size();
    EXPECT_EQ(centre, D3DXVECTOR3(5, 6, 7));
    EXPECT_EQ(radius, 8.0f);
  }
  EXPECT_FALSE(ComputeBoundingSphere(nullptr, 3, nullptr, nullptr));
}

}  // namespace
