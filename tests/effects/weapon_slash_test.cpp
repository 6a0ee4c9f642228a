// The weapon-skill slashes: strengths × elements (pieces, bolts and cues), the angle's wrap
// and mirror, the streaks along the slash, and the sense of the plain slash's spiral.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effect_harness.h"
#include "effects/weapon_slash.h"

namespace {

using namespace efEffect;

// number -> its pieces and cues over its whole life. Every strength has three streaks, two
// flashes and twelve hit streaks; strength 2 and 3 add the element's burst (160 smoke puffs,
// 12 ice shards or 30 running bolts), strength 3 the rings.
TEST(WeaponSlash, StrengthsAndElementsMakeTheirPiecesAndCues) {
  struct Case {
    int number;
    const char* trace;
    int bolts;
  } cases[] = {
      {300, "spark_ball*3 hit1*2 hit2*12 | se909 ef060 ef061", 0},
      {301, "spark_ball*3 hit1*2 hit2*12 smoke_00*160 | se909 ef060 ef061 ef933 ef063 ef064", 0},
      {302,
       "spark_ball*3 hit1*2 hit2*12 smoke_00*160 circle_11*2 circle_04*1 | se909 ef060 ef061 ef933 ef063 ef064 ef082 "
       "ef703 ef704",
       0},
      {400, "spark_ball*3 hit1*2 hit2*12 | se909 ef376", 0},
      {401, "spark_ball*3 hit1*2 hit2*12 ice_01*12 | se909 ef376 ef933 ef095", 0},
      {402,
       "spark_ball*3 hit1*2 hit2*12 ice_01*12 circle_11*2 circle_04*1 | se909 ef376 ef933 ef095 ef082 ef703 ef806", 0},
      {600, "spark_ball*3 hit1*2 hit2*12 | se909 ef060 ef061", 0},
      {601, "spark_ball*3 hit1*2 hit2*12 | se909 ef060 ef061 ef933 ef063 ef064", 30},
      {602, "spark_ball*3 hit1*2 hit2*12 circle_11*2 circle_04*1 | se909 ef060 ef061 ef933 ef063 ef064 ef082 ef703 ef704",
       30},
      {13803, "spark_ball*3 hit1*2 hit2*12 | se909 ef060 ef061", 0},
      {13804, "spark_ball*3 hit1*2 hit2*12 smoke_00*160 | se909 ef060 ef061 ef933 ef063 ef064", 0},
      {20410, "spark_ball*3 hit1*2 hit2*12 | se909 ef060 ef061", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 1, 0}, 1.5f, 30)), nullptr);
    EXPECT_TRUE(h.RunToEnd(60));
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.CountEffects("CLightningRun"), c.bolts);
  }
  for (int number : {13805, 20310, 20460, 20461, 20462}) {
    SCOPED_TRACE(number);
    EffectHarness h;
    h.Create(EffectHarness::Request(number, {0, 0, 0}, 1));
    EXPECT_EQ(h.Trace(), std::string(cases[2].trace));
  }
}

TEST(WeaponSlash, NegativeAnglesWrapAndOnlyANegativeMirrorMirrors) {
  EXPECT_FLOAT_EQ(WeaponSlashAngle(-18, 0), 342);
  EXPECT_FLOAT_EQ(WeaponSlashAngle(-18, -1), 18);
  EXPECT_FLOAT_EQ(WeaponSlashAngle(30, 0), 30);
  EXPECT_FLOAT_EQ(WeaponSlashAngle(30, 1), 30);
  EXPECT_FLOAT_EQ(WeaponSlashAngle(30, -0.5f), 330);
}

// The streaks fly from −k V to +k V across the point; angle 0 points up the screen and 90
// along its x axis (the harness camera looks along +z with x to the side).
TEST(WeaponSlash, TheStreaksCrossThePointAlongTheSlashVector) {
  struct Case {
    int number;
    float angle, mirror, reach;
    D3DXVECTOR3 vector;
  } cases[] = {
      {300, 0, 1, 1.0f, {0, 3, 0}},
      {301, 90, 1, 1.4f, {3, 0, 0}},
      {302, 90, -1, 3.0f, {-3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(c.number, {1, 1, 1}, 2, c.angle);
    r.direction = c.mirror;
    h.Create(r);
    const D3DXVECTOR3 V = WeaponSlashVector(c.angle, c.mirror, 2);
    EXPECT_NEAR(V.x, c.vector.x, 1e-4f);
    EXPECT_NEAR(V.y, c.vector.y, 1e-4f);
    int streaks = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture != "spark_ball") continue;
      EXPECT_NEAR(p.delay, 0.05 * streaks, 1e-9);
      ++streaks;
      const CBillboard from = p.At(0), to = p.At(p.life);
      EXPECT_NEAR(from.position.x, 1 - c.reach * c.vector.x, 1e-3f);
      EXPECT_NEAR(from.position.y, 1 - c.reach * c.vector.y, 1e-3f);
      EXPECT_NEAR(to.position.x, 1 + c.reach * c.vector.x, 1e-3f);
      EXPECT_NEAR(to.position.y, 1 + c.reach * c.vector.y, 1e-3f);
      EXPECT_NEAR(to.halfSize.y, 2 * 2 * c.reach, 1e-3f);
    }
    EXPECT_EQ(streaks, 3);
  }
}

// A slash drawn upwards and one drawn downwards spiral in opposite senses; the outermost puff
// comes last, 0.1 + 0.5 × 39/40 s late.
TEST(WeaponSlash, ThePlainSpiralTurnsWithTheSignOfTheSlash) {
  float quarterX[2] = {};
  for (int k = 0; k < 2; ++k) {
    EffectHarness h;
    h.Create(EffectHarness::Request(301, {0, 0, 0}, 1, k == 0 ? 0.0f : 180.0f));
    std::vector<const RecordedPiece*> puffs;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "smoke_00") puffs.push_back(&p);
    ASSERT_EQ(puffs.size(), 160u);
    // Puff 80 is arm 0 at half the turn: at (σ × radius, 0) on the screen.
    quarterX[k] = puffs[80]->start.position.x;
    EXPECT_NEAR(std::fabs(quarterX[k]), 0.5f * 1.5f, 1e-4f);
    EXPECT_NEAR(puffs[80]->start.position.y, 0, 1e-4f);
    EXPECT_NEAR(puffs.back()->delay, 0.1 + 0.5 * 39 / 40, 1e-6);
  }
  EXPECT_LT(quarterX[0], 0);  // drawn upwards
  EXPECT_GT(quarterX[1], 0);  // drawn downwards
}

}  // namespace
