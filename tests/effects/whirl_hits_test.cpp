// The whirling hits: what each number makes at once (pieces, cues, effects), the rotate
// attack's bursts of hit streaks every tenth of a second whatever the frame rate, the rotate
// blow's climbing swirls and first-half needles in its two colourings, the rising blow's two
// rings of late-starting streaks and the lightning slash's bolts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/effect_harness.h"
#include "effects/rotate_hit.h"
#include "effects/whirl_hits.h"
#include "framework/effect/lightning.h"

namespace {

using namespace efEffect;

constexpr double kFps = 64;

TEST(WhirlHits, EachNumberMakesItsPiecesCuesAndEffects) {
  struct Case {
    int number;
    const char* trace;  // at creation
    int attacks, hits, blows, smokes, bolts, balls, beams;
  } cases[] = {
      {13786, "circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810", 1, 1, 0, 0, 0, 0, 0},
      {20070, "circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810", 1, 1, 0, 0, 0, 0, 0},
      {20071, "circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810 ef810 ef933", 2, 2, 0, 0, 0, 0, 0},
      {20072, "circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810 ef810 ef933 ef146b ef153 ef931 ef803", 2, 2,
       0, 0, 0, 0, 1},
      {13806, "circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810 ef810 ef933 ef153 ef930b", 1, 1, 0, 0, 30, 1,
       0},
      {13809, "circle_11*2 circle_04*1 | se909 ef933 ef044 ef703 ef061 ef810 ef810", 0, 0, 1, 1, 0, 0, 0},
      {20440, "circle_11*2 circle_04*1 | se909 ef933 ef044 ef703 ef061 ef810 ef810", 0, 0, 1, 1, 0, 0, 0},
      {20441, "circle_11*2 circle_04*1 | se909 ef933 ef044 ef703 ef061 ef810 ef810", 0, 0, 1, 1, 0, 0, 0},
      {13792, "circle_11*2 circle_04*1 ball_03*40 effect06*40 | se909 ef933 ef044 ef703 ef061 ef810 ef810 ef931 ef077",
       0, 0, 1, 1, 0, 0, 0},
      {20442, "circle_11*2 circle_04*1 ball_03*40 effect06*40 | se909 ef933 ef044 ef703 ef061 ef810 ef810 ef931 ef077",
       0, 0, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {1, 0, 2}, 2.0f)), nullptr);
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.CountEffects("CRotateAttack"), c.attacks);
    EXPECT_EQ(h.CountEffects("CRotateHit"), c.hits);
    EXPECT_EQ(h.CountEffects("CRotateBlow"), c.blows);
    EXPECT_EQ(h.CountEffects("CSmoke"), c.smokes);
    EXPECT_EQ(h.CountEffects("CLightningRun"), c.bolts);
    EXPECT_EQ(h.CountEffects("CThunderBall"), c.balls);
    EXPECT_EQ(h.CountEffects("CThunderBeam"), c.beams);
    for (const RecordedCue& cue : h.Cues()) EXPECT_EQ(cue.volume, 100);
    EXPECT_TRUE(h.RunToEnd(30, 10));
  }
}

// Every cue but the late whooshes sounds at once; those come 0.3 s and 0.6 s later.
TEST(WhirlHits, TheLateWhooshesAreDelayed) {
  EffectHarness h;
  h.Create(EffectHarness::Request(20071, {0, 0, 0}, 2.0f));
  std::string delays;
  for (const RecordedCue& c : h.Cues())
    if (c.delay > 0) delays += c.name + "@" + std::to_string(static_cast<int>(std::lround(c.delay * 10))) + " ";
  EXPECT_EQ(delays, "ef810@3 ef810@6 ");
}

// L = 1.3: a burst of twelve hit streaks at each tenth of a second up to 1.0 s, ten in all,
// then the attack ends, at any frame rate of ten or more (the effect's clock runs a frame
// behind the harness: its first update has no step).
TEST(WhirlHits, ARotateAttackThrowsTenStreakBurstsForItsLife) {
  for (double fps : {64.0, 30.0, 12.0}) {
    SCOPED_TRACE(fps);
    EffectHarness h;
    NoteEffect(new CRotateAttack({0, 1, 0}, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, 3.0f, 2.0f));
    double last = 0;
    while (h.LiveEffects() > 0 && h.Clock() < 5) {
      const int before = h.CountPieces("hit2");
      h.Step(1 / fps);
      if (h.CountPieces("hit2") > before) last = h.Clock();
    }
    EXPECT_EQ(h.CountPieces("hit2"), 10 * 12);
    EXPECT_GE(last - 1 / fps, 1.0 - 1e-9);
    EXPECT_LT(last - 1 / fps, 1.0 + 1 / fps + 1e-9);
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "hit2") {
        EXPECT_EQ(p.start.colour & 0xFFFFFFu, 0xC83232u);
      }
  }
}

// The attack's rotating slash hit lasts 0.3 s less than the attack, at the hit size.
TEST(WhirlHits, TheAttackHitIsShorterThanTheAttack) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13806, {0, 0, 0}, 3.0f));
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CRotateHit") {
      const auto& hit = *static_cast<const CRotateHit*>(e.effect);
      EXPECT_DOUBLE_EQ(hit.duration, 1.0);
      EXPECT_FLOAT_EQ(hit.size, 3.0f);
      EXPECT_EQ(hit.colour, 0xC83232C8u);
    }
}

// The swirls climb from a height of 1 to 1 + 2 b over the life; needles spray only while the
// clock is below half the life; the blow ends at L - 0.3 = 0.6 s; each colouring keeps its
// needle colour.
TEST(WhirlHits, ARotateBlowsSwirlsClimbAndItsNeedlesStopHalfway) {
  struct Case {
    int number;
    D3DCOLOR needle;
  } cases[] = {{13809, 0x4641C8u}, {13792, 0xC84146u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const float s = 2.0f;
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {0, 0, 0}, s));
    h.ClearRecords();
    int frames = 0;
    while (h.LiveEffects() > 0 && h.Clock() < 5) {
      h.Step(1 / kFps);
      ++frames;
    }
    int swirls = 0, needles = 0;
    float lowest = 100, highest = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "wind_00") {
        ++swirls;
        lowest = std::min(lowest, p.start.position.y);
        highest = std::max(highest, p.start.position.y);
      } else if (p.texture == "spark_ball") {
        ++needles;
        EXPECT_EQ(p.start.colour & 0xFFFFFFu, c.needle);
        EXPECT_LT(p.spawnedAt - 2 / kFps, 0.45);  // the blow's clock before that step
      }
    }
    EXPECT_EQ(swirls, 24);  // the marks 0.025 ... 0.6
    EXPECT_NEAR(lowest, 1.0f, 0.1f);
    EXPECT_LE(highest, 1 + 2 * s * 0.6f / 0.9f + 1e-4f);
    EXPECT_GT(highest, 1 + 2 * s * 0.5f / 0.9f);
    EXPECT_GE(needles, 45);
    EXPECT_LE(needles, 47);
  }
}

// Eighty streaks exist from the start, each waiting up to 0.8 s: the inner ones from a ring of
// 0.5 s to s rising 6 s without depth test, the outer ones from 0.7 s to 1.4 s with it.
TEST(WhirlHits, TheRisingBlowsStreaksWaitAndRiseFromTheirRings) {
  const float s = 2.0f;
  EffectHarness h;
  h.Create(EffectHarness::Request(13792, {0, 0, 0}, s));
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture != "ball_03" && p.texture != "effect06") continue;
    const bool inner = p.texture == "ball_03";
    SCOPED_TRACE(p.texture);
    const D3DXVECTOR3 at = p.start.position;
    const float r = std::hypot(at.x, at.z);
    EXPECT_GE(r, (inner ? 0.5f : 0.7f) * s - 1e-4f);
    EXPECT_LE(r, (inner ? 1.0f : 1.4f) * s + 1e-4f);
    EXPECT_GE(p.delay, 0);
    EXPECT_LT(p.delay, 0.8);
    EXPECT_EQ(p.depthTest, !inner);
    EXPECT_EQ(p.kind, "CPrimitive");
    const CBillboard end = p.At(p.life);
    const float rise = end.position.y - at.y;
    if (inner) {
      EXPECT_NEAR(rise, 6 * s, 1e-3f);
      EXPECT_EQ(p.start.colour, 0xC8C83232u);
    } else {
      EXPECT_GE(rise, 3 * s - 1e-3f);
      EXPECT_LE(rise, 4.5f * s + 1e-3f);
      EXPECT_EQ(p.start.colour & 0xFFFFFFu, 0xC85032u);
      EXPECT_GE(p.start.colour >> 24, 153u);
    }
  }
}

// Thirty bolts of twenty segments, all shown at first, end 2 s from the point and start within
// 0.8 s; at scale 0 every bolt lies on the point with no width.
TEST(WhirlHits, TheLightningSlashsBoltsRunTwoSizesOut) {
  for (float s : {2.0f, 0.0f}) {
    SCOPED_TRACE(s);
    const D3DXVECTOR3 point(1, 0, 2);
    EffectHarness h;
    h.Create(EffectHarness::Request(13806, point, s));
    int bolts = 0;
    for (const RecordedEffect& e : h.Effects()) {
      if (e.kind != "CLightningRun") continue;
      ++bolts;
      const auto& bolt = *static_cast<const CLightningRun*>(e.effect);
      const D3DXVECTOR3 reach = bolt.end - bolt.start;
      EXPECT_NEAR(D3DXVec3Length(&reach), 2 * s, 1e-4f);
      EXPECT_EQ(bolt.start, point);
      EXPECT_EQ(bolt.segments, 20);
      EXPECT_EQ(bolt.last, 20);
      EXPECT_FLOAT_EQ(bolt.tail, 0.4f);
      EXPECT_LE(e.time, 0);
      EXPECT_GT(e.time, -0.8);
      EXPECT_GE(bolt.life, 0.2);
      EXPECT_LE(bolt.life, 0.35 + 1e-6);
      if (s == 0) {
        EXPECT_EQ(bolt.width, 0);
      }
    }
    EXPECT_EQ(bolts, 30);
  }
}

}  // namespace
