// The element hits: each number's pieces and cue order, and the ember sparks' sizes and reach.
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_harness.h"
#include "effects/element_hits.h"

namespace {

using namespace efEffect;

TEST(ElementHits, EachNumberMakesItsPiecesAndCues) {
  struct Case {
    int number;
    const char* trace;
    int explosions;
  } cases[] = {
      {13706, "ball_02*22 hit1*1 ball_03*8 circle_11*2 smoke_00*20 | sb002 sb005 ef064", 0},
      {13707, "ball_02*22 hit1*1 ball_03*8 hit2*12 circle_11*2 smoke_00*20 | sb002 sb005 ef064 ef060", 0},
      {13708, "ball_02*2 hit1*1 ball_03*8 circle_11*2 Bubble_add*20 | sb002 sb005", 0},
      {13709, "ball_02*22 hit1*1 ball_03*8 circle_11*2 explo_00*32 | sb002 sb005 ef061", 1},
      {13710, "ball_02*22 hit1*1 ball_03*8 hit2*12 circle_11*2 explo_00*32 | sb002 sb005 ef061 ef060", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1)), nullptr);
    EXPECT_EQ(h.CountEffects("CExplode"), c.explosions);
    EXPECT_TRUE(h.RunToEnd(60));
    EXPECT_EQ(h.Trace(), c.trace);  // with the explosion's flames as it ran
  }
}

// The sparks keep their size at any scale (the second ten half the first); only their flight
// grows with the reach.
TEST(ElementHits, EmberSparksKeepTheirSizeAndFlyWithTheReach) {
  for (float reach : {0.5f, 4.0f}) {
    SCOPED_TRACE(reach);
    EffectHarness h;
    SpawnEmberSparks({0, 0, 0}, reach);
    ASSERT_EQ(h.Pieces().size(), 20u);
    for (int i = 0; i < 20; ++i) {
      const RecordedPiece& p = h.Pieces()[i];
      const float k = i < 10 ? 1.0f : 0.5f;
      EXPECT_GE(p.start.halfSize.x, 0.28f * k - 1e-5f);
      EXPECT_LE(p.start.halfSize.x, 0.42f * k + 1e-5f);
      EXPECT_LE(p.delay, 0.07);
      const D3DXVECTOR3 end = p.At(p.life).position;
      const float d = D3DXVec3Length(&end);
      EXPECT_GE(d, 1.2f * reach - 1e-3f);
      EXPECT_LE(d, 1.8f * reach + 1e-3f);
    }
  }
}

}  // namespace
