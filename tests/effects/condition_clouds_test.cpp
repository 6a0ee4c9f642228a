// The condition clouds: what each number makes and plays, the bubble burst's spread, the
// blindness cloud's one-cloud-per-step rule, the wind spindle's pieces, and the rising
// bubble's animation frames and wobble.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/condition_clouds.h"
#include "effects/effect_harness.h"

namespace {

using namespace efEffect;

// number -> everything it makes until it has ended, at 60 frames a second, and its cues. The
// poison cloud: 14 smoke bursts (three puffs each) on the ticks before 0.6 s, then a bubble on
// each tick up to 1.2 s; the burst of bubbles: 60 bubbles, two puffs and four emitters whose
// smoke (14 pieces each) comes over their last 0.2 s; the blindness cloud: ten such clouds
// without bubbles; the thunder ball's bolts are its own drawing;
// the wind spindle: 120 pieces; the item-failure smoke: a burst every 0.02 s for 1.2 s.
TEST(ConditionClouds, EachNumberMakesItsPiecesAndCues) {
  struct Case {
    int number;
    const char* trace;
  } cases[] = {
      {2300, "smoke_00*42 bubble_00*16 | ef072 ef807z"},
      {2301, "ball_02*30 smoke_00*42 bubble_00*16 | ef072 ef807z ef098"},
      {2302, "bubble_00*60 smoke*58 | ef072 ef807z ef098 ef077b"},
      {2310, "smoke_00*42 bubble_00*16 | ef072 ef098"},
      {2311, "bubble_00*60 smoke*58 | ef072 ef098 ef077b"},
      {2320, "wind_00*120 | ef073 ef810 ef098"},
      {2330, " | ef153 ef098"},
      {2340, "smoke_00*180 | ef072 ef103 ef098"},
      {2341, "smoke*580 | ef072 ef103 ef098 ef077b"},
      {2350, "smoke_00*180 | ef072 ef103 ef098"},
      {40000, "bubble_00*1 |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 3)), nullptr);
    EXPECT_TRUE(h.RunToEnd(60));
    EXPECT_EQ(h.Trace(), c.trace);
  }
}

// A burst without bubbles makes only the two puffs and the four emitters, each set 0.4 s into
// its 0.6 s so that it emits over its last 0.2 s; bubble i starts 0.02 i late at the centre
// band and the last one lies 4/3 of the radius out.
TEST(StatusCloud, BubblesSpreadOutwardsAndTheEmittersRunLate) {
  {
    EffectHarness h;
    SpawnStatusCloud({0, 0, 0}, 0xA032C832u, 3, 0);
    EXPECT_EQ(h.CountPieces("bubble_00"), 0);
    EXPECT_EQ(h.CountPieces("smoke"), 2);
    ASSERT_EQ(h.CountEffects("CSmoke"), 4);
    for (const RecordedEffect& e : h.Effects())
      if (e.kind == "CSmoke") { EXPECT_DOUBLE_EQ(e.time, 0.4); }
  }
  EffectHarness h;
  const float R = 3;
  SpawnStatusCloud({1, 0, 2}, 0xA032C832u, R, 60);
  std::vector<const RecordedPiece*> bubbles;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "bubble_00") bubbles.push_back(&p);
  ASSERT_EQ(bubbles.size(), 60u);
  for (std::size_t i = 0; i < bubbles.size(); ++i) {
    EXPECT_NEAR(bubbles[i]->delay, 0.02 * static_cast<double>(i), 1e-9);
    EXPECT_FALSE(bubbles[i]->depthTest);
    EXPECT_EQ(bubbles[i]->kind, "CBBSprite");
  }
  const D3DXVECTOR3 first = bubbles.front()->start.position, last = bubbles.back()->start.position;
  EXPECT_NEAR(first.x, 1, 1e-5f);
  EXPECT_NEAR(first.z, 2, 1e-5f);
  EXPECT_NEAR(std::hypot(last.x - 1, last.z - 2), 4 * R / 3 * std::sqrt(59.0f / 60), 1e-4f);
}

// However long a step, the blindness cloud makes one cloud per update: a first step of 0 and
// one of a whole second give two; at 60 frames a second the tenth comes at 0.9 s.
TEST(BlindCloud, OneCloudPerUpdateAndTenInAll) {
  {
    EffectHarness h;
    h.Create(EffectHarness::Request(2341, {0, 0, 0}, 3));
    h.Step(0);
    h.Step(1.0);
    EXPECT_EQ(h.CountEffects("CSmoke"), 8);
  }
  EffectHarness h;
  h.Create(EffectHarness::Request(2341, {0, 0, 0}, 3));
  double tenth = -1;
  while (h.Clock() < 2 && tenth < 0) {
    h.Step(1.0 / 60);
    if (h.CountEffects("CSmoke") == 40) tenth = h.Clock();
  }
  EXPECT_NEAR(tenth, 0.9 + 1.0 / 60, 1.0 / 60 + 1e-9);
}

// The poison cloud stands still while its update group is frozen, and finishes when it runs.
TEST(PoisonCloud, AFrozenGroupEmitsNothingAndDoesNotEnd) {
  EffectHarness h;
  g_effectSpawnGroup2 = true;
  h.Create(EffectHarness::Request(2300, {0, 0, 0}, 3));
  g_effectSpawnGroup2 = false;
  h.Step(0);
  g_effectUpdateMask = CEffect::kUpdateNormal;
  h.Run(2.0, 30);
  EXPECT_EQ(h.CountPieces("smoke_00"), 0);
  EXPECT_EQ(h.CountEffects("CBatPoison"), 1);
  EXPECT_EQ(h.LiveEffects(), 1);
  g_effectUpdateMask = 0xFFFFFFFFu;
  EXPECT_TRUE(h.RunToEnd(60));
  EXPECT_EQ(h.CountPieces("smoke_00"), 42);
}

// The wind spindle's pieces circle their height's centre four turns a second; at the foot of
// the first spiral (f = 0) a piece has no size and no radius.
TEST(WindSpiral, PiecesCircleTheirCentreAndStartFromNothing) {
  EffectHarness h;
  h.Create(EffectHarness::Request(2320, {0, 0, 0}, 5));
  ASSERT_EQ(h.Pieces().size(), 120u);
  const RecordedPiece& foot = h.Pieces()[0];
  EXPECT_EQ(foot.kind, "CPrimitive");
  EXPECT_EQ(foot.start.halfSize.x, 0.0f);
  const CBillboard atHalf = foot.At(foot.life / 2);
  EXPECT_NEAR(atHalf.position.x, 0, 1e-5f);
  EXPECT_NEAR(atHalf.position.z, 0, 1e-5f);
  // A piece at mid height (i = 30) runs on the widest circle, S / 5 out.
  const RecordedPiece& middle = h.Pieces()[60];
  for (double age : {0.0, 0.3, 0.77}) {
    const CBillboard q = middle.At(age);
    EXPECT_NEAR(std::hypot(q.position.x, q.position.z), 1.0f, 1e-4f) << age;
  }
  // Both sides of the texture rectangle are whole: each mirrored or not.
  for (const RecordedPiece& p : h.Pieces()) {
    const D3DXVECTOR4 r = p.start.rect;
    EXPECT_EQ(std::fabs(r.z - r.x), 1.0f);
    EXPECT_EQ(std::fabs(r.w - r.y), 1.0f);
  }
}

// The rising bubble's cell at age f of its 1.8 s life: cell floor(5 f^3), held at the last
// from (3/5)^(1/3) of the life on.
TEST(RisingBubble, TheCellFollowsTheCubicCurve) {
  EffectHarness h;
  h.Create(EffectHarness::Request(40000, {0, 0, 0}, 2));
  ASSERT_EQ(h.Pieces().size(), 1u);
  EXPECT_EQ(h.Pieces()[0].kind, "CBBSprite");
  EXPECT_TRUE(h.Pieces()[0].depthTest);
  struct Case {
    double f;
    float u0, v0;
  } cases[] = {{0.0, 0, 0}, {0.5, 0, 0}, {0.6, 0.5f, 0}, {0.75, 0, 0.5f}, {0.84, 0, 0.5f}, {0.85, 0.5f, 0.5f},
               {0.999, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    CBBSprite sprite(BubbleAnimation(1.8, EaseCube), SBillboardParam(0, {0, 0, 0}, {1, 1}, 0xFFFFFFFFu, {0, 0, 1, 1}),
                     5, 1.8);
    sprite.time = c.f * 1.8;
    sprite.Update(0);
    EXPECT_FLOAT_EQ(sprite.rect.x, c.u0);
    EXPECT_FLOAT_EQ(sprite.rect.y, c.v0);
    EXPECT_FLOAT_EQ(sprite.rect.z - sprite.rect.x, 0.5f);
  }
}

// It rises 4 S over its life, wobbling along x only, and ends back on the vertical through
// its start; its size swells from 0.2 r to r.
TEST(RisingBubble, ItRisesAndWobblesAlongXOnly) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    EffectHarness h(seed);
    h.Create(EffectHarness::Request(40000, {1, 2, 3}, 2));
    ASSERT_EQ(h.Pieces().size(), 1u);
    const RecordedPiece& bubble = h.Pieces()[0];
    EXPECT_DOUBLE_EQ(bubble.life, 1.8);
    const CBillboard mid = bubble.At(0.3);
    EXPECT_NE(mid.position.x, 1.0f);
    EXPECT_FLOAT_EQ(mid.position.z, 3.0f);
    const CBillboard end = bubble.At(1.8);
    EXPECT_NEAR(end.position.x, 1, 1e-5f);
    EXPECT_NEAR(end.position.y, 2 + 8, 1e-5f);
    EXPECT_NEAR(end.halfSize.x, 5 * bubble.start.halfSize.x, 1e-5f);
  }
}

}  // namespace
