// The texture scroll of field subsets.
#include <gtest/gtest.h>

#include <cmath>

#include "field/draw_groups.h"

namespace {

// Checks the matrix that moves a subset's texture coordinates: the offset sits in its third row,
// follows a cosine while a period is given and runs linearly when the period is 0. The first test
// varies the clock on layer 0, the second holds the time at 0 to isolate the scale and turn of
// layer 1.
TEST(TextureScrollTest, ThePhaseFollowsThePeriodAndOnlyTheFractionIsKept) {
  struct Case {
    float speedU, speedV, period;
    double t;
    float u, v;
  } cases[] = {
      {0.25f, 0.5f, 2.0f, 0.0, 0.25f, 0.5f},    // cos(0) = 1
      {0.25f, 0.5f, 2.0f, 1.0, -0.25f, -0.5f},  // cos(pi) = -1
      {0.25f, 0.5f, 2.0f, 5.0, -0.25f, -0.5f},  // the clock wraps at the period
      {0.3f, -0.7f, 0.0f, 4.0, 0.2f, -0.8f},    // no period: linear, 1.2 -> 0.2, -2.8 -> -0.8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const D3DXMATRIX m = TextureScrollMatrix(0, {c.speedU, c.speedV, c.period}, c.t, false);
    EXPECT_NEAR(m.m[2][0], c.u, 1e-5f);
    EXPECT_NEAR(m.m[2][1], c.v, 1e-5f);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[1][1], 1.0f);
    EXPECT_EQ(m.m[0][1], 0.0f);
  }
}

TEST(TextureScrollTest, TheSecondLayerIsScaledAndTurnedAndScrollsAlike) {
  const FieldScroll scroll{0.25f, 0.5f, 2.0f};
  const D3DXMATRIX m = TextureScrollMatrix(1, scroll, 0.0, false);
  const float c = std::cos(0.062831856f), s = std::sin(0.062831856f);
  // The rows carry separate scales, 0.6 and 0.5, so the coordinates are scaled before they are
  // turned; the reverse order would put 0.5 in m[0][1].
  EXPECT_NEAR(m.m[0][0], 0.6f * c, 1e-6f);
  EXPECT_NEAR(m.m[0][1], 0.6f * s, 1e-6f);
  EXPECT_NEAR(m.m[1][0], -0.5f * s, 1e-6f);
  EXPECT_NEAR(m.m[1][1], 0.5f * c, 1e-6f);
  EXPECT_NEAR(m.m[2][0], 0.25f, 1e-6f);
  EXPECT_NEAR(m.m[2][1], 0.5f, 1e-6f);
  const D3DXMATRIX animated = TextureScrollMatrix(1, scroll, 0.0, true);
  EXPECT_NEAR(animated.m[0][0], 0.98f * c, 1e-6f);
  EXPECT_NEAR(animated.m[1][1], 0.98f * c, 1e-6f);
}

}  // namespace
