// Bolts, beams and thunder balls: segment limits, the volt's numbers and fade, the run
// window, the beam's 129 points, strip breaks behind the camera, and a golden frame.
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "effect_quad_fixture.h"
#include "framework/effect/lightning.h"

namespace {

class Lightning : public EffectQuadTest {};

TEST_F(Lightning, SegmentCountsAreLimitedToOneToThirtyTwo) {
  struct Case {
    int segments, generated;
  } cases[] = {{40, 32}, {0, 1}, {-3, 1}, {1, 1}, {7, 7}};
  for (const auto& c : cases) {
    CEffectThunder bolt(D3DXVECTOR3(0, 10, 0), D3DXVECTOR3(0, 5, 0), D3DXVECTOR3(0, 0, 0), 0.5f, 0.1f, 0);
    bolt.segments = c.segments;
    bolt.Generate();
    EXPECT_EQ(bolt.cachedSegments, c.generated) << c.segments;
    EXPECT_EQ(bolt.boltPoints[0], bolt.start);
    EXPECT_EQ(bolt.boltPoints[c.generated], bolt.end);
  }
}

TEST_F(Lightning, VoltNumbersAndFade) {
  CLightningVolt* volt = CreateLightningVolt(1.0, D3DXVECTOR3(1, 0, 2), 10, 0.5f);
  ASSERT_NE(volt, nullptr);
  EXPECT_FLOAT_EQ(volt->jitter, 0.5f);
  EXPECT_EQ(volt->segments, 4);
  EXPECT_EQ(volt->last, 4);
  EXPECT_EQ(volt->start, D3DXVECTOR3(1, 10, 2));
  EXPECT_EQ(volt->middle, D3DXVECTOR3(1, 5, 2));
  EXPECT_FLOAT_EQ(volt->interval, 0.03f);
  const float v = volt->vStart;
  volt->time = 0.5;
  EXPECT_TRUE(volt->Update(0.1));
  EXPECT_EQ(volt->colour >> 24, 127u);
  EXPECT_EQ(volt->tipColour >> 24, 127u);
  EXPECT_NE(volt->vStart, v);  // regenerated on the interval tick, the texture scrolled
  volt->time = 0.9;
  EXPECT_TRUE(volt->Update(0.1));
  EXPECT_EQ(volt->interval, 0.0f);  // frozen
  volt->time = 1.01;
  EXPECT_FALSE(volt->Update(0.1));
  delete volt;
}

TEST_F(Lightning, RunShowsATravellingWindow) {
  CLightningRun run(D3DXVECTOR3(0, 8, 0), D3DXVECTOR3(0, 4, 0), D3DXVECTOR3(0, 0, 0), 0.5f, 0.1f, 0);
  run.life = 2.0;
  run.tail = 0.25f;
  run.segments = 8;
  run.Generate();
  run.time = 1.0;
  EXPECT_TRUE(run.Update(0.1));
  EXPECT_EQ(run.first, 3);
  EXPECT_EQ(run.last, 5);
  run.time = 2.0;
  EXPECT_TRUE(run.Update(0.1));
  EXPECT_EQ(run.first, 8);
  EXPECT_EQ(run.last, 8);
  run.time = 2.1;
  EXPECT_FALSE(run.Update(0.1));
}

TEST_F(Lightning, BeamKeeps129PointsAndAges) {
  CEffectBeam beam(0xFFFFFFFFu, false, 1.0, 0.5f, 0);
  EXPECT_EQ(beam.Count(), 0);
  for (int i = 0; i < 130; ++i) beam.AddPoint(D3DXVECTOR3(static_cast<float>(i), 0, 0));
  EXPECT_EQ(beam.Count(), 129);
  EXPECT_EQ(beam.points[0], D3DXVECTOR3(1, 0, 0));  // the first point was dropped
  EXPECT_EQ(beam.points[128], D3DXVECTOR3(129, 0, 0));
  EXPECT_FLOAT_EQ(beam.coordinate[128] - beam.coordinate[127], 1.0f);  // |step| x (v1 - v0) / (2 width)
  beam.MoveHead(D3DXVECTOR3(131, 0, 0));
  EXPECT_FLOAT_EQ(beam.coordinate[128] - beam.coordinate[127], 3.0f);
  EXPECT_FALSE(beam.expired);
  EXPECT_TRUE(beam.Update(0.5));
  EXPECT_FALSE(beam.Update(0.6));  // every point older than its life, nothing attached
  EXPECT_TRUE(beam.expired);
}

TEST_F(Lightning, ABoltBehindTheCameraBreaksIntoTwoStrips) {
  // The camera stands at z = -10 looking at +z; the bolt's middle passes behind it.
  CEffectThunder bolt(D3DXVECTOR3(-3, 0, 10), D3DXVECTOR3(0, 0, -15), D3DXVECTOR3(3, 0, 10), 0.3f, 0, 0);
  bolt.segments = bolt.last = 8;
  bolt.Generate();
  ASSERT_TRUE(bolt.Draw());
  EXPECT_EQ(bolt.lastStrips, 2);
  CEffectThunder front(D3DXVECTOR3(-3, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(3, 0, 0), 0.3f, 0, 0);
  front.segments = front.last = 8;
  front.Generate();
  ASSERT_TRUE(front.Draw());
  EXPECT_EQ(front.lastStrips, 1);
  front.segments = 9;  // not generated for this count: nothing drawn
  EXPECT_FALSE(front.Draw());
}

TEST_F(Lightning, ThunderBallSpawnsBoltsAndSparksUntilItsCount) {
  CThunderBall* ball = new CThunderBall(D3DXVECTOR3(0, 0, 0), false, 0.1, 18, 1);
  UpdateEffects(0);  // first step 0
  int frames = 0;
  while (CVertexMgr::Of(5) == nullptr || g_effectList.LayerCount(16) == 1) {
    UpdateEffects(0.03);
    if (++frames > 20) break;
  }
  EXPECT_EQ(g_effectList.LayerCount(16), 0);  // three bolts (0.1 x 35) and the ball ended
  EXPECT_GE(g_effectList.LayerCount(5), 3 + 1);  // its bolts and the sparks' batcher live on
  (void)ball;
}

// A trail draws the glows it holds at its newest point, wherever they were made.
TEST_F(Lightning, ABeamDrawsItsGlowsAtItsNewestPoint) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  CEffectBeam beam(0xFFFFFFFFu, false, 10.0, 0.5f, 0);
  beam.Attach(new CBillboard(10.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 5));
  beam.AddPoint(D3DXVECTOR3(5, 5, 0));  // one point: no strip, only the glows
  beam.Update(0);
  beam.Draw();
  EXPECT_EQ(Pixel(kWidth * 3 / 4, kHeight / 4) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFFu, 0u);
}

// The glow pass lays a ribbon three times as wide under the bolt, in the body colour at a
// third of its alpha: a point just beside the bolt lights up only with the glow on.
TEST_F(Lightning, TheGlowPassShinesBesideTheBolt) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  for (const int glow : {0, 1}) {
    SCOPED_TRACE(glow);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // A straight vertical bolt through the middle of the view.
    CEffectThunder bolt(D3DXVECTOR3(0, 6, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, -6, 0), 0.4f, 0, 0);
    bolt.segments = bolt.last = 6;
    bolt.glowPass = glow;
    bolt.Generate();
    ASSERT_TRUE(bolt.Draw());
    EXPECT_EQ(bolt.lastStrips, glow ? 2 : 1);
    const std::uint32_t core = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT((core >> 16) & 0xFFu, 200u);  // the body colour 0xFFFFA0FF
    // Beside the bolt, within the glow's half width (1.2 units, 3.8 pixels) but outside the
    // body's (0.4 units, 1.3 pixels).
    const int beside = kWidth / 2 + 2;
    const std::uint32_t side = Pixel(beside, kHeight / 2);
    if (glow) {
      EXPECT_GT((side >> 16) & 0xFFu, 40u);
      EXPECT_LT((side >> 16) & 0xFFu, 160u);  // fainter than the body
    } else {
      EXPECT_EQ(side & 0xFFFFFFu, 0u);
    }
  }
}

TEST_F(Lightning, GoldenFrameOfABoltAndABeam) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  g_Random = Xorshift128(1, 2, 3, 4);
  CEffectThunder bolt(D3DXVECTOR3(-8, 8, 5), D3DXVECTOR3(-4, 0, 5), D3DXVECTOR3(-6, -8, 5), 0.6f, 0.8f, 0);
  bolt.segments = bolt.last = 10;
  bolt.taperedTips = 1;
  bolt.Generate();
  bolt.Draw();
  CEffectBeam beam(0xFF40C0FFu, false, 10.0, 0.5f, 0);
  beam.time = 10;  // points born once the trail is older than their life keep their full width
  for (int i = 0; i < 12; ++i)
    beam.AddPoint(D3DXVECTOR3(static_cast<float>(i) - 2, 6 * std::sin(i * 0.5f), 2.0f * static_cast<float>(i)));
  beam.Draw();
  ExpectGolden("effect_bolt_and_beam");
}

}  // namespace
