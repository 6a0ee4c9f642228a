// The upper hits: what each number makes at once (pieces, cues, effects) for both directions,
// the mirrored spark fans with their tilt-dependent lengths, and the strike's chain of
// twinkle bursts ending in the call that reaches the end of its swing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effect_harness.h"
#include "effects/upper_hits.h"

namespace {

using namespace efEffect;

EffectRequest Request(int number, float direction, float param1 = 0) {
  EffectRequest r = EffectHarness::Request(number, {0, 0, 0}, 2.0f, param1);
  r.direction = direction;
  return r;
}

TEST(UpperHits, EachNumberMakesItsPiecesCuesAndEffects) {
  struct Case {
    int number;
    const char* trace;  // at creation
    const char* returned;  // kind of the handed-back effect, "" for none
    int models, smokes, bolts;
  } cases[] = {
      {13753, "spark_ball*12 | ef061 ef933", "", 2, 1, 0},
      {13774, "spark_ball*12 | ef061 ef933", "", 2, 1, 0},
      {13755, "spark_ball*12 | ef061 ef933", "", 2, 0, 0},
      {13754, "circle_11*1 ball_02*24 | ef073 ef060 ef061 ef064 ef933", "CUpperHitEx", 0, 1, 0},
      {13756, "circle_11*1 ball_02*24 | ef073 ef060 ef061 ef064 ef933", "CUpperHitEx", 0, 0, 0},
      {13780, "circle_11*1 ball_02*24 | ef073 ef060 ef061 ef064 ef933", "CUpperHitEx", 0, 0, 0},
      {13757, "stone_01*12 | ef060 ef061 ef803", "", 0, 1, 0},
      {13758, "spark_ball*12 | ef061 ef933", "", 0, 4, 0},
      {13776, "spark_ball*12 | ef061 ef933", "", 0, 4, 0},
      {13775, "shine_00*2 ball_03*1 spark_ball*12 | ef153 ef931 ef061 ef933", "", 2, 1, 11},
      {13759, "spark_ball*12 shine_00*2 ball_03*1 | ef061 ef933 ef153 ef931", "CLightningVolt", 4, 4, 3},
      {13777, "spark_ball*12 shine_00*2 ball_03*1 | ef061 ef933 ef153 ef931", "CLightningVolt", 4, 4, 3},
  };
  for (const Case& c : cases)
    for (float d : {1.0f, -1.0f}) {
      SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(d));
      EffectHarness h;
      CEffect* made = h.Create(Request(c.number, d, 10));
      EXPECT_EQ(h.Trace(), c.trace);
      if (*c.returned) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(h.Effects().back().kind, c.returned);
      } else {
        EXPECT_EQ(made, nullptr);
      }
      EXPECT_EQ(h.CountEffects("CEffectModel"), c.models);
      EXPECT_EQ(h.CountEffects("CSmoke"), c.smokes);
      EXPECT_EQ(h.CountEffects("CLightningRun"), c.bolts);
      EXPECT_TRUE(h.RunToEnd(30, 10));
    }
}

// The fans stand 1.5 units to the facing side, tilt their sparks by the direction, and a
// left-facing fan's sparks come out longer (the factor 1 - 0.4 x tilt).
TEST(UpperHits, SparkFansMirror) {
  for (int number : {13753, 13755}) {
    const float tilt = (number == 13753 ? 25 : 115) * D3DX_PI / 180;
    for (float d : {1.0f, -1.0f}) {
      SCOPED_TRACE(std::to_string(number) + " " + std::to_string(d));
      EffectHarness h;
      h.Create(Request(number, d));
      double sumX = 0;
      for (const RecordedPiece& p : h.Pieces()) {
        EXPECT_FLOAT_EQ(p.start.angle, d * tilt);
        sumX += p.start.position.x;
        const float h0 = p.start.halfSize.y / 0.7f;  // the spark grows from 0.7 of its height
        const float longest = (1 - 0.4f * d * tilt) * 2.6f * 1.6f * 0.35f * 2.0f;
        const float shortest = (1 - 0.4f * d * tilt) * 1.6f * 1.6f * 0.35f * 2.0f;
        EXPECT_LE(h0, longest * 1.0001f);
        EXPECT_GE(h0, shortest * 0.9999f);
        EXPECT_GT(p.delay, -1e-9);
        EXPECT_LE(p.delay, 0.2);
      }
      EXPECT_GT(sumX / 12 * d, 0.0);  // on the facing side on average
    }
  }
}

// The strike's twinkle bursts: one every 0.05 s along the swing, mirrored by the direction,
// up when rising and down when falling; the strike ends in the call whose burst reaches the
// end (a >= 1): six bursts at 60 frames a second.
TEST(UpperHits, TheSwingLeavesSixBurstsAndEnds) {
  struct Case {
    int number;
    float d;
    float ySign;
    D3DCOLOR twinkle;
  } cases[] = {{13754, 1, 1, 0x80C84146u}, {13756, -1, -1, 0x80C84146u}, {13780, 1, -1, 0x80964B96u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    CEffect* hit = h.Create(Request(c.number, c.d));
    ASSERT_NE(hit, nullptr);
    h.Step(0);
    int frames = 0;
    while (h.LiveEffects() > 0 && frames < 600) {  // the strike, its smoke and its bursts
      h.Step(1.0 / 60);
      ++frames;
    }
    EXPECT_EQ(h.CountEffects("CTwinkleBom"), 6);
    for (const RecordedEffect& e : h.Effects()) {
      if (e.kind != "CTwinkleBom") continue;
      EXPECT_GE(e.position.x * c.d, 0.0f);
      EXPECT_GE(e.position.y * c.ySign, 0.0f);
    }
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "explo_00") { EXPECT_EQ(p.start.colour, c.twinkle); }
    // Streak sparks over the first quarter second, one every 0.01 s.
    EXPECT_NEAR(h.CountPieces("spark_ball"), 26, 1);
  }
}

// The trail: one twinkle burst for every three units of its length, each 0.04 s after the one
// before, and the handed-back volt starting a unit behind the position.
TEST(UpperHits, TheTrailTwinklesEveryThreeUnitsAndHandsBackItsVolt) {
  for (float length : {2.0f, 3.0f, 10.0f}) {
    SCOPED_TRACE(length);
    EffectHarness h;
    CEffect* made = h.Create(Request(13759, 1, length));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position.z, -1.0f);
    const int bursts = static_cast<int>(length / 3);
    EXPECT_EQ(h.CountEffects("CTwinkleBom"), bursts);
    int j = 0;
    for (const RecordedEffect& e : h.Effects()) {
      if (e.kind != "CTwinkleBom") continue;
      EXPECT_NEAR(e.effect->time, -0.04 * j, 1e-9);
      EXPECT_NEAR(e.effect->position.x, length * j / bursts, 1e-5f);
      ++j;
    }
    EXPECT_TRUE(h.RunToEnd(30, 10));
  }
}

}  // namespace
