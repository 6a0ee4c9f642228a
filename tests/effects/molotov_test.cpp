// The fire bomb's three strengths (smoke, flames, columns and rings, cues) and the smoke
// piece's throw, delay and clock group.
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_harness.h"
#include "effects/molotov.h"

namespace {

using namespace efEffect;

// number -> everything it makes over its half second at 60 frames a second: the smoke puffs,
// the flames (the strength's flame count), the columns' ground rings (two for the stronger
// strengths), the strongest strength's own rings, and the cues. The strongest throws 17 of
// its 18 flames: the bomb ends at 0.5 s.
TEST(Molotov, EachStrengthMakesItsSmokeFlamesColumnsAndCues) {
  struct Case {
    int number;
    const char* trace;
  } cases[] = {
      {1100, "smoke_00*51 ball_03*8 | ef063 ef064"},
      {1101, "smoke_00*51 ball_03*13 circle_18*2 | ef063 ef064 ef704"},
      {1102, "circle_11*2 circle_04*1 smoke_00*51 ball_03*17 circle_18*2 | ef063 ef064 ef704 ef703"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 2)), nullptr);
    EXPECT_TRUE(h.RunToEnd(60));
    EXPECT_EQ(h.Trace(), c.trace);
  }
}

// The two columns stand at 0.1 s and 0.2 s of the bomb's clock; a long step still stops the
// flames at the flame count.
TEST(Molotov, ColumnsComeAtATenthAndFlamesStopAtTheirCount) {
  {
    EffectHarness h;
    h.Create(EffectHarness::Request(1101, {0, 0, 0}, 1));
    EXPECT_TRUE(h.RunToEnd(100));
    std::vector<double> at;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "circle_18") at.push_back(p.spawnedAt);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 0.1, 0.011);
    EXPECT_NEAR(at[1], 0.2, 0.011);
  }
  {
    EffectHarness h;
    h.Create(EffectHarness::Request(1102, {0, 0, 0}, 1));
    h.Step(0);
    h.Step(1.0);  // 33 flame periods in one step
    EXPECT_EQ(h.CountPieces("ball_03"), 18);
    EXPECT_EQ(h.CountPieces("circle_18"), 2);
  }
}

// A piece drifts by its throw over its whole life (rising by 3.5 to 5 times its size), waits
// for a negative start time and belongs to clock group 1; a drift o moves its end by 1.6 o.
TEST(SmokePiece, ItRisesOverItsLifeWaitsForItsStartAndKeepsGroupOne) {
  const D3DXVECTOR3 drift(1, 0, 0);
  float endX[2] = {};
  for (int k = 0; k < 2; ++k) {
    EffectHarness h(7);
    ASSERT_NE(SpawnSmokePiece(k == 1 ? &drift : nullptr, false, 0.5, -0.2, {0, 1, 0}, 0xA0C85032u, 2), nullptr);
    ASSERT_EQ(h.Pieces().size(), 1u);
    const RecordedPiece& p = h.Pieces()[0];
    EXPECT_EQ(p.texture, "smoke_00");
    EXPECT_NEAR(p.delay, 0.2, 1e-9);
    EXPECT_FALSE(p.depthTest);
    EXPECT_EQ(p.updateMask, 1u);
    EXPECT_EQ(p.drawMask, 1u);
    EXPECT_GE(p.start.halfSize.x, 0.8f - 1e-5f);
    EXPECT_LE(p.start.halfSize.x, 1.2f + 1e-5f);
    const CBillboard end = p.At(0.5);
    EXPECT_GE(end.position.y - 1, 3.5f * 2 - 1e-3f);
    EXPECT_LE(end.position.y - 1, 5.0f * 2 + 1e-3f);
    EXPECT_NEAR(end.halfSize.x, 2.4f * p.start.halfSize.x, 1e-4f);
    EXPECT_LT(p.At(0.25).position.y, end.position.y);
    endX[k] = end.position.x;
  }
  EXPECT_NEAR(endX[1] - endX[0], 1.6f, 1e-3f);
}

}  // namespace
