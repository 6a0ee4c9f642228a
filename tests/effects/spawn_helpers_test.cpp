// The spawn helpers: what each piece is (class, texture, layer, depth test) and the values
// its tracks give at sampled ages; the cylinder track; smoke bursts and puffs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "effects/effect_harness.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/vertex_mgr.h"

using namespace efEffect;

namespace {

struct HelperCase {
  const char* name;
  std::function<void()> spawn;  // one piece of life 1 at the origin, full size 2, colour 0xFF204080
  const char* kind;
  const char* texture;
  int layer;
  bool depthTest;
  double age;
  float halfWidth;  // expected width track value at that age
  int alpha;        // expected alpha byte
};

const D3DXVECTOR3 kOrigin(0, 0, 0);
constexpr D3DCOLOR kColour = 0xFF204080u;
const D3DXVECTOR3 kUp(0, 1, 0);

TEST(SpawnHelpers, PiecesAndTheirTracksAtSampledAges) {
  const HelperCase cases[] = {
      // fourth root: 2 x 0.0625^(1/4) = 1; fades after 70%: at 0.85 half the alpha.
      {"circle", [] { SpawnCircleBillboard(kOrigin, 2, kColour, 1); }, "CBillboard", "circle_11", 5, false, 0.0625,
       1.0f, 255},
      {"circle late", [] { SpawnCircleBillboard(kOrigin, 2, kColour, 1); }, "CBillboard", "circle_11", 5, false,
       0.85, 2 * std::pow(0.85f, 0.25f), 127},
      {"ring wave", [] { SpawnRingWave("ring", kOrigin, 2, kColour, 1); }, "CPrimitive", "ring", 5, true, 0.0625,
       1.0f, 255},
      // square root: 2 x 0.25^(1/2) = 1.
      {"flash", [] { SpawnFlashBillboard("flash", kOrigin, 2, kColour, 6, 1); }, "CBillboard", "flash", 6, false,
       0.25, 1.0f, 255},
      {"oriented ring, no direction", [] { SpawnOrientedRing("ring", kOrigin, 2, kColour, nullptr, 1); },
       "CPrimitive", "ring", 5, true, 0.25, 1.0f, 255},
      {"oriented ring", [] { SpawnOrientedRing("ring", kOrigin, 2, kColour, &kUp, 1); }, "CPrimitive", "ring", 5,
       true, 0.25, 1.0f, 255},
      // 0.7 x 2 -> 2 along the square root: at 0.25, 1.4 + 0.6 x 0.5 = 1.7; f_in 0.1, f_out 0.8.
      {"spark ball", [] { SpawnSparkBall(kOrigin, kColour, 2, 4, 0.5f, 1.0f, 1); }, "CBillboard", "spark_ball", 5,
       false, 0.25, 1.7f, 255},
      {"spark ball rising", [] { SpawnSparkBall(kOrigin, kColour, 2, 4, 0.5f, 1.0f, 1); }, "CBillboard",
       "spark_ball", 5, false, 0.05, 1.4f + 0.6f * std::sqrt(0.05f), 127},
      // 2 -> 0.8 along the square root: at 0.25, 2 - 1.2 x 0.5 = 1.4; f_in 0.2, f_out 0.9.
      {"shrinking spark ball", [] { SpawnShrinkingSparkBall(kOrigin, kColour, 2, 4, 0, 1.0f, 1); }, "CBillboard",
       "spark_ball", 5, false, 0.25, 1.4f, 255},
      {"shrinking spark ball fading", [] { SpawnShrinkingSparkBall(kOrigin, kColour, 2, 4, 0, 1.0f, 1); },
       "CBillboard", "spark_ball", 5, false, 0.95, 2 - 1.2f * std::sqrt(0.95f), 127},
  };
  for (const HelperCase& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    c.spawn();
    ASSERT_EQ(h.Pieces().size(), 1u);
    const RecordedPiece& p = h.Pieces()[0];
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.texture, c.texture);
    EXPECT_EQ(p.layer, c.layer);
    EXPECT_EQ(p.depthTest, c.depthTest);
    EXPECT_DOUBLE_EQ(p.life, 1.0);
    const CBillboard at = p.At(c.age);
    EXPECT_NEAR(at.halfSize.x, c.halfWidth, 1e-4f);
    EXPECT_NEAR(static_cast<int>(at.colour >> 24), c.alpha, 1);
    EXPECT_EQ(at.colour & 0x00FFFFFFu, kColour & 0x00FFFFFFu);
    EXPECT_EQ(h.LivePieces(), 1);
  }
}

TEST(SpawnHelpers, SparkBallsUseTheFirstQuarterOfThePictureAndMoveTheirAnchor) {
  EffectHarness h;
  SpawnSparkBall(kOrigin, kColour, 2, 4, 0.5f, 1.0f, 1);
  SpawnShrinkingSparkBall(kOrigin, kColour, 2, 4, 0.5f, 1.0f, 1);
  ASSERT_EQ(h.Pieces().size(), 2u);
  const RecordedPiece& rising = h.Pieces()[0];
  const RecordedPiece& shrinking = h.Pieces()[1];
  EXPECT_EQ(rising.start.rect, D3DXVECTOR4(0, 0, 0.25f, 1));
  EXPECT_EQ(shrinking.start.rect, D3DXVECTOR4(0, 1, 0.25f, 0));  // upside down
  EXPECT_FLOAT_EQ(rising.start.angle, 0.5f);
  EXPECT_NEAR(rising.At(0.25).pivot.y, 0.5f, 1e-5f);        // 0 -> 1 along the square root
  EXPECT_NEAR(shrinking.At(0.5).pivot.y, 1 - 0.6f * 0.25f, 1e-5f);  // 1 -> 0.4 along the square
  EXPECT_NEAR(rising.At(0.25).halfSize.y, 0.7f * 4 + 0.3f * 4 * 0.5f, 1e-4f);
}

TEST(SpawnHelpers, RingModelsAreBandsThatGrowFlat) {
  EffectHarness h;
  CEffectModel* facing = SpawnFacingRingModel(kOrigin, 0xFFFFFFFFu, 0x00FF0000u, 3, 2, 1);
  CEffectModel* flat = SpawnRingModel(kOrigin, 0xFFFFFFFFu, 0x00FF0000u, 3, 2, 1);
  ASSERT_NE(facing, nullptr);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(h.CountEffects("CEffectModel"), 2);
  EXPECT_EQ(facing->layer, 5);
  EXPECT_EQ(facing->faceCamera, 1);
  EXPECT_EQ(facing->depthTest, 0);
  EXPECT_EQ(flat->faceCamera, 0);
  EXPECT_EQ(flat->depthTest, 1);
  EXPECT_EQ(flat->start.window, D3DXVECTOR4(0, 0, 8, 2));  // 8 times round, twice across
  EXPECT_EQ(flat->addressMode, D3DTADDRESS_WRAP);
  h.Step(0);
  h.Step(0.25);
  EXPECT_NEAR(flat->scale.x, 1.5f, 1e-5f);  // 3 x sqrt(0.25)
  EXPECT_EQ(flat->scale.y, 0.0f);
  EXPECT_NEAR(flat->scale.z, 1.5f, 1e-5f);
  EXPECT_TRUE(h.RunToEnd(60, 2));
}

TEST(SpawnHelpers, CylinderTrackCirclesTheCentreAndShiftsAlongX) {
  const D3DXVECTOR3 centre(1, 2, 3);
  const D3DXVECTOR3 from(0, 0, 1), to(static_cast<float>(M_PI), 2, 3);  // angle, middle value, radius
  const struct {
    double time;
    D3DXVECTOR3 expected;
  } rows[] = {
      {0, {2, 2, 3}},                                  // r 1 at angle 0
      {0.5, {1 + 2 * std::cos(static_cast<float>(M_PI) / 2) + 1, 2, 3 + 2}},  // r 2 at 90 degrees, h 1
      {1, {1 - 3 + 2, 2, 3}},                          // r 3 at 180 degrees, h 2
  };
  for (const auto& row : rows) {
    D3DXVECTOR3 out;
    EXPECT_TRUE(CylinderTrack(&out, &centre, row.time, 1.0, EaseLinear, &from, &to));
    EXPECT_NEAR(out.x, row.expected.x, 1e-5f) << row.time;
    EXPECT_NEAR(out.y, row.expected.y, 1e-5f) << row.time;
    EXPECT_NEAR(out.z, row.expected.z, 1e-5f) << row.time;
  }
}

TEST(SpawnHelpers, SmokeBurstThrowsThreeDelayedPuffsOnBallisticPaths) {
  EffectHarness h;
  const D3DXVECTOR3 base(1, 0, 0);
  ASSERT_NE(SpawnSmokeBurst(&base, kOrigin, 2, 0xC0FFFFFFu, -0.5, 2), nullptr);
  ASSERT_EQ(h.Pieces().size(), 3u);
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.texture, "smoke_00");
    EXPECT_EQ(p.layer, 2);
    EXPECT_FALSE(p.depthTest);
    EXPECT_DOUBLE_EQ(p.delay, 0.5);
    EXPECT_GE(p.life, 0.4);  // (0.8 + 0.4u) / speed 2
    EXPECT_LT(p.life, 0.6);
    EXPECT_GE(p.start.halfSize.x, 0.8f);  // (0.4 + 0.2u) x radius 2
    EXPECT_LT(p.start.halfSize.x, 1.2f);
    EXPECT_EQ(p.snapshot->colour >> 24, 0u);  // starts unseen
    // p(t) = p0 + v t + a t^2 / 2: the horizontal speed is (1.5 + u) x radius plus the base.
    const CBillboard a = p.At(0), b = p.At(0.1);
    const D3DXVECTOR3 v = (b.position - a.position) / 0.1f;
    const float horizontal = std::hypot(v.x - 1, v.z);
    EXPECT_GE(horizontal, 3.0f - 1e-3f);
    EXPECT_LT(horizontal, 5.0f + 1e-3f);
    EXPECT_NEAR(p.At(p.life).halfSize.x, 2.4f * p.start.halfSize.x, 1e-4f);
  }
  // Held back by their delay: nothing is seen until 0.5 s have passed.
  h.Step(0.25);
  EXPECT_EQ(h.LivePieces(), 3);
  EXPECT_LT(CVertexMgr::Of(2)->quads.At(0)->time, 0);
  EXPECT_TRUE(h.RunToEnd(60, 3));
}

TEST(SpawnHelpers, SmokePuffDriftsWithItsVelocityAndDoubles) {
  EffectHarness h;
  const D3DXVECTOR3 v(2, 0, 0);
  CBillboard* puff = SpawnSmokePuff(kOrigin, 0xA0F0F0F0u, 1, &v);
  ASSERT_NE(puff, nullptr);
  const RecordedPiece& p = h.Pieces().at(0);
  EXPECT_EQ(p.texture, "smoke");
  EXPECT_EQ(p.layer, 2);
  EXPECT_TRUE(p.depthTest);
  EXPECT_GE(p.life, 0.7);
  EXPECT_LT(p.life, 0.9);
  EXPECT_NEAR(p.At(0.5).position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.At(p.life).halfSize.x, 2 * p.start.halfSize.x, 1e-4f);
  EXPECT_NEAR(static_cast<int>(p.At(0.075 * p.life).colour >> 24), 0xA0 / 2, 1);  // halfway up its fade-in
}

TEST(SpawnHelpers, ThePiecesOfOneSeedAreTheSameEveryRun) {
  auto run = [] {
    EffectHarness h(7);
    SpawnSmokeBurst(nullptr, kOrigin, 1, 0xFFFFFFFFu, 0, 1);
    std::vector<float> values;
    for (const RecordedPiece& p : h.Pieces()) values.push_back(p.start.halfSize.x + static_cast<float>(p.life));
    return values;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
