// The flare bursts: what 13767 and 13814 make around the rectangle they hand back, the
// rectangle's growth, side, delay and freeze with its group, and the flame column 13764.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/flare_burst.h"

namespace {

using namespace efEffect;

std::vector<float> Rect(const CEffect* effect) {
  std::vector<float> r;
  static_cast<const CFlareBurst*>(effect)->GetOutlineRects(&r);
  return r;
}

float Width(const std::vector<float>& r) { return r.size() == 4 ? r[2] - r[0] : 0; }

TEST(FlareBurst, EachNumberHandsBackItsRectangleWithItsSurroundings) {
  struct Case {
    int number;
    const char* trace;
    int bolts;
  } cases[] = {
      {13767, "spark_ball*27 hit1*2 hit2*12 smoke_00*160 | se909 ef060 ef061 ef933 ef063 ef064 ef061 sb006 ef704 ef933",
       0},
      {13814, "shine_00*2 ball_03*1 spark_ball*24 | ef153 ef931 ef061 sb006 ef704 ef933", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    CEffect* flare = h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1));
    ASSERT_NE(flare, nullptr);
    EXPECT_NE(dynamic_cast<CFlareBurst*>(flare), nullptr);
    EXPECT_FALSE(InTable(flare));
    EXPECT_EQ(Rect(flare).size(), 4u);
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.CountEffects("CLightningRun"), c.bolts);
    EXPECT_EQ(h.CountEffects("CHitThrust2"), 1);
    EXPECT_TRUE(h.RunToEnd(60));
  }
}

// The rectangle grows while its clock runs and stands still, still reported, while its
// group is frozen; a negative start time delays only the flare.
TEST(FlareBurst, TheRectangleGrowsAndFreezesWithItsGroup) {
  EffectHarness h;
  EffectRequest r = EffectHarness::Request(13767, {0, 0, 0}, 1);
  r.time = -0.1;
  CEffect* flare = h.Create(r);
  ASSERT_NE(flare, nullptr);
  EXPECT_DOUBLE_EQ(flare->time, -0.1);
  EXPECT_EQ(h.Pieces().front().delay, 0.0);  // the slash's first streak starts at once
  h.Step(0);
  h.Run(0.1, 60);
  const float first = Width(Rect(flare));
  h.Run(0.1, 60);
  const float grown = Width(Rect(flare));
  EXPECT_GT(grown, first);
  flare->updateMask = CEffect::kUpdateGroup2;
  g_effectUpdateMask = CEffect::kUpdateNormal;
  h.Run(0.2, 60);
  EXPECT_EQ(Rect(flare).size(), 4u);
  EXPECT_FLOAT_EQ(Width(Rect(flare)), grown);
  g_effectUpdateMask = 0xFFFFFFFFu;
  h.Run(0.1, 60);
  EXPECT_GT(Width(Rect(flare)), grown);
  EXPECT_TRUE(h.RunToEnd(60));
}

// Direction −1 puts the rectangle on the other side of the point.
TEST(FlareBurst, TheDirectionPutsTheRectangleOnItsSide) {
  float centre[2] = {};
  for (int k = 0; k < 2; ++k) {
    EffectHarness h;
    CFlareBurst flare({0, 0, 0}, 0.6, 0, k == 0 ? 1.0f : -1.0f, 1);
    const std::vector<float> r = Rect(&flare);
    ASSERT_EQ(r.size(), 4u);
    centre[k] = (r[0] + r[2]) / 2;
  }
  EXPECT_GT(std::fabs(centre[0]), 1e-3f);
  EXPECT_NEAR(centre[0], -centre[1], 1e-3f);
}

TEST(FlameColumn, TwentyFlamesTurnEitherWayWithTwoGlows) {
  EffectHarness h;
  EXPECT_EQ(h.Create(EffectHarness::Request(13764, {0, 2, 0}, 1)), nullptr);
  EXPECT_EQ(h.Trace(), "ball_02*20 ball_03*2 | ef104");
  int k = 0;
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture != "ball_02") continue;
    EXPECT_NEAR(p.delay, 0.05 * k, 1e-9);
    EXPECT_FLOAT_EQ(p.start.position.y, 1);
    EXPECT_FLOAT_EQ(p.start.pivot.y, -1);
    EXPECT_FLOAT_EQ(p.At(p.life).angle, k % 2 == 1 ? D3DX_PI : -D3DX_PI);
    ++k;
  }
  EXPECT_TRUE(h.RunToEnd(60));
}

}  // namespace
