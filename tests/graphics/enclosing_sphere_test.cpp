// The smallest enclosing sphere: shapes whose sphere is known, the cases with nothing to
// enclose, and random sets checked against the definition (every point inside, and no
// sphere through two to four of the points that holds them all is smaller).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "graphics/enclosing_sphere.h"

namespace {

struct Shape {
  const char* name;
  std::vector<D3DXVECTOR3> points;
  D3DXVECTOR3 centre;
  float radius;
};

TEST(EnclosingSphere, KnownShapes) {
  const float r3 = std::sqrt(3.0f);
  const Shape shapes[] = {
      {"one point", {{1, 2, 3}}, {1, 2, 3}, 0},
      {"two points", {{-1, 0, 0}, {3, 0, 0}}, {1, 0, 0}, 2},
      {"the same point twice", {{4, 4, 4}, {4, 4, 4}}, {4, 4, 4}, 0},
      {"a line of three", {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {2, 0, 0}, 2},
      // An obtuse triangle: the longest side's midpoint, not the circle through all three.
      {"obtuse triangle", {{-2, 0, 0}, {2, 0, 0}, {0, 0.5f, 0}}, {0, 0, 0}, 2},
      {"right triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {2, 1.5f, 0}, 2.5f},
      {"equilateral triangle", {{1, 0, 0}, {-0.5f, r3 / 2, 0}, {-0.5f, -r3 / 2, 0}}, {0, 0, 0}, 1},
      {"regular tetrahedron", {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {0, 0, 0}, r3},
      {"cube corners",
       {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
       {0, 0, 0}, r3},
      // Three close together and one far off: the mean lies at x = 2.5, the centre halfway.
      {"cluster and far point", {{0, 0, 0}, {0.5f, 0.1f, 0}, {0.5f, 0, 0.1f}, {9, 0, 0}}, {4.5f, 0, 0}, 4.5f},
      {"octahedron with an inner point",
       {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}, {0.5f, 0.5f, 0.5f}}, {0, 0, 0}, 2},
  };
  for (const Shape& s : shapes) {
    D3DXVECTOR3 centre{-7, -7, -7};
    float radius = -1;
    ASSERT_TRUE(ComputeEnclosingSphere(s.points.data(), s.points.size(), &centre, &radius)) << s.name;
    EXPECT_NEAR(centre.x, s.centre.x, 1e-5) << s.name;
    EXPECT_NEAR(centre.y, s.centre.y, 1e-5) << s.name;
    EXPECT_NEAR(centre.z, s.centre.z, 1e-5) << s.name;
    EXPECT_NEAR(radius, s.radius, 1e-5) << s.name;
  }
}

TEST(EnclosingSphere, NothingToEncloseLeavesTheOutputsAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<D3DXVECTOR3>> cases = {
      {},
      {{nan, 0, 0}, {1, 1, 1}},
      {{0, 0, 0}, {1, inf, 1}},
  };
  for (const auto& points : cases) {
    D3DXVECTOR3 centre{5, 6, 7};
    float radius = 8;
    EXPECT_FALSE(ComputeEnclosingSphere(points.data(), points.size(), &centre, &radius)) << points.size();
    EXPECT_EQ(centre, D3DXVECTOR3(5, 6, 7));
    EXPECT_EQ(radius, 8.0f);
  }
  EXPECT_FALSE(ComputeEnclosingSphere(nullptr, 3, nullptr, nullptr));
}

// The spheres through two, three or four of the points (the only candidates for the smallest).
double SmallestBySubsets(const std::vector<D3DXVECTOR3>& p) {
  auto holdsAll = [&](double cx, double cy, double cz, double r) {
    for (const auto& q : p)
      if (std::hypot(q.x - cx, q.y - cy, q.z - cz) > r * (1 + 1e-6) + 1e-6) return false;
    return true;
  };
  double best = std::numeric_limits<double>::infinity();
  const std::size_t n = p.size();
  auto consider = [&](const std::vector<D3DXVECTOR3>& s) {
    // The point equidistant from the subset's points in their affine hull, by least squares
    // on the normal equations of the hull's basis.
    const std::size_t m = s.size() - 1;
    double a[3][3] = {}, b[3] = {}, e[3][3];
    for (std::size_t i = 0; i < m; ++i) {
      e[i][0] = s[i + 1].x - s[0].x, e[i][1] = s[i + 1].y - s[0].y, e[i][2] = s[i + 1].z - s[0].z;
    }
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < m; ++j) a[i][j] = 2 * (e[i][0] * e[j][0] + e[i][1] * e[j][1] + e[i][2] * e[j][2]);
      b[i] = e[i][0] * e[i][0] + e[i][1] * e[i][1] + e[i][2] * e[i][2];
    }
    // Gaussian elimination on an m × m system.
    for (std::size_t c = 0; c < m; ++c) {
      if (std::fabs(a[c][c]) < 1e-12) return;
      for (std::size_t r = c + 1; r < m; ++r) {
        const double f = a[r][c] / a[c][c];
        for (std::size_t k = c; k < m; ++k) a[r][k] -= f * a[c][k];
        b[r] -= f * b[c];
      }
    }
    double t[3] = {};
    for (std::size_t c = m; c-- > 0;) {
      double v = b[c];
      for (std::size_t k = c + 1; k < m; ++k) v -= a[c][k] * t[k];
      t[c] = v / a[c][c];
    }
    double cx = s[0].x, cy = s[0].y, cz = s[0].z;
    for (std::size_t i = 0; i < m; ++i) cx += t[i] * e[i][0], cy += t[i] * e[i][1], cz += t[i] * e[i][2];
    const double r = std::hypot(s[0].x - cx, s[0].y - cy, s[0].z - cz);
    if (r < best && holdsAll(cx, cy, cz, r)) best = r;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      consider({p[i], p[j]});
      for (std::size_t k = j + 1; k < n; ++k) {
        consider({p[i], p[j], p[k]});
        for (std::size_t l = k + 1; l < n; ++l) consider({p[i], p[j], p[k], p[l]});
      }
    }
  return best;
}

TEST(EnclosingSphere, RandomSetsGetTheSmallestSphereThatHoldsThemAll) {
  std::mt19937 random(141);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  for (int round = 0; round < 200; ++round) {
    std::vector<D3DXVECTOR3> points(2 + round % 7);
    for (auto& p : points) p = D3DXVECTOR3(coordinate(random), coordinate(random), round % 3 ? coordinate(random) : 0);
    D3DXVECTOR3 centre;
    float radius = 0;
    ASSERT_TRUE(ComputeEnclosingSphere(points.data(), points.size(), &centre, &radius));
    for (const auto& p : points)
      ASSERT_LE(std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z), radius * (1 + 1e-5f)) << round;
    ASSERT_NEAR(radius, SmallestBySubsets(points), 1e-3) << round;
  }
}

}  // namespace
