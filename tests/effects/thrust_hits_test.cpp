// The thrust hits: with a device, each number's pieces, models and cues, mirrored by its
// direction; without one, every cylinder fails and ends its hit at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effect_harness.h"
#include "effects/thrust_hits.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

// Runs a request at 60 frames a second until every effect has ended.
void RunOut(EffectHarness& h, const EffectRequest& r) {
  h.Create(r);
  h.Step(0);
  while (h.LiveEffects() > 0 && h.Clock() < 5) h.Step(1.0 / 60);
}

EffectRequest Request(int number, float direction, float scale = 2) {
  EffectRequest r = EffectHarness::Request(number, {1, 0, 0}, scale);
  r.direction = direction;
  return r;
}

class ThrustHitsGpu : public GpuTest {};

// (number, direction) -> the pieces and cues (Trace) and the models, whose axes follow the
// thrust direction.
TEST_F(ThrustHitsGpu, EachNumberMakesItsPiecesModelsAndCues) {
  const float kHalfPi = D3DX_PI / 2;
  // The burst's glow and its volt's cues, then the rings' pieces.
  const char* kLightning = "shine_00*2 ball_03*1 circle_11*6 circle_04*1 spark_ball*24 | ef153 ef931 ef704 ef933 ef061 "
                           "ef806";
  struct Case {
    int number;
    float direction;
    const char* trace;
    int models;
    D3DXVECTOR3 axis;  // of the thrust's models
    int bolts = 0;     // running bolts of a lightning burst
  } cases[] = {
      {13760, 1, "spark_ball*24 circle_11*4 | ef061 sb006 ef704 ef933", 13, {1, 0, 0}},
      {13760, -1, "spark_ball*24 circle_11*4 | ef061 sb006 ef704 ef933", 13, {-1, 0, 0}},
      {13761, -1, "ice_01*12 spark_ball*24 circle_11*4 | ef703 ef095 ef061 sb006 ef704 ef933", 13, {-1, 0, 0}},
      {13793, 0, "circle_11*4 | ef704 ef044", 13, {0, 0, -1}},
      {20040, kHalfPi, "circle_11*4 | ef704 ef044", 13, {-1, 0, 0}},
      {20120, -kHalfPi, "circle_11*4 | ef704 ef044", 13, {1, 0, 0}},
      {13795, kHalfPi, "circle_11*6 circle_04*1 spark_ball*24 | ef704 ef933 ef061 ef806", 13, {-1, 0, 0}},
      {20041, 0, "circle_11*6 circle_04*1 spark_ball*24 | ef704 ef933 ef061 ef806", 13, {0, 0, -1}},
      {20042, kHalfPi, kLightning, 13, {-1, 0, 0}, 11},
      {20122, 0, kLightning, 13, {0, 0, -1}, 11},
      {13796, 0,
       "stone_01*24 circle_11*6 circle_04*1 spark_ball*24 | ef704 ef933 ef703 ef095 ef704 ef933 ef061 ef806 ef060 "
       "ef073 ef803",
       13, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.direction));
    EffectHarness h;
    h.Create(Request(c.number, c.direction));
    h.Step(0);
    h.Step(1.0 / 60);  // the opening cones stand: their axis is the thrust's
    int checked = 0;
    for (const RecordedEffect& e : h.Effects()) {
      if (e.kind != "CEffectModel") continue;
      const auto* m = static_cast<const CEffectModel*>(e.effect);
      EXPECT_EQ(m->axisMode, 1);
      EXPECT_NEAR(m->axis.x, c.axis.x, 1e-6f);
      EXPECT_NEAR(m->axis.z, c.axis.z, 1e-6f);
      ++checked;
    }
    EXPECT_GE(checked, 2);
    while (h.LiveEffects() > 0 && h.Clock() < 5) h.Step(1.0 / 60);
    EXPECT_EQ(h.LiveEffects(), 0);
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.CountEffects("CEffectModel"), c.models);
    EXPECT_EQ(h.CountEffects("CLightningRun"), c.bolts);
  }
}

// The flurry: ten warm thrusts a tenth of a second apart, each with its own two cues.
TEST_F(ThrustHitsGpu, TheFlurryMakesTenThrustsATenthApart) {
  EffectHarness h;
  RunOut(h, Request(20320, 0, 0));  // scale 0: all fall on the position
  EXPECT_EQ(h.CountEffects("CHitThrust3"), 10);
  int cues = 0;
  for (const RecordedCue& c : h.Cues()) {
    EXPECT_TRUE(c.name == "ef704" || c.name == "ef044") << c.name;
    EXPECT_NEAR(c.delay, 0.1 * (cues / 2), 1e-9);
    ++cues;
  }
  EXPECT_EQ(cues, 20);
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CHitThrust3") { EXPECT_EQ(e.position, D3DXVECTOR3(1, 0, 0)); }
}

// The god-power strike: gathering cones at once, the strike at 0.3 s, then 24 balls (the
// thirteenth white again) and three cones; straight up the waves start at the point.
TEST_F(ThrustHitsGpu, TheGodPowerStrikesOnceAndStreamsBack) {
  EffectHarness h;
  h.Create(Request(13797, 0, 1));
  EXPECT_EQ(h.CountEffects("CEffectModel"), 2);
  h.Step(0);
  h.Step(0.29);
  EXPECT_EQ(h.CountEffects("CHitThrust2"), 0);
  h.Step(0.5);  // past the strike and the whole stream in one step
  EXPECT_EQ(h.CountEffects("CHitThrust2"), 1);
  EXPECT_EQ(h.CountPieces("ball_02"), 24);
  std::vector<D3DCOLOR> colours;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "ball_02") colours.push_back(p.start.colour);
  ASSERT_EQ(colours.size(), 24u);
  EXPECT_EQ(colours[12], 0x64FFFFFFu);
  EXPECT_EQ(colours[1], 0x6464FA14u);
  EXPECT_EQ(h.CountPieces("spark_ball"), 24);
  std::string cues;
  for (const RecordedCue& c : h.Cues()) cues += c.name + " ";
  EXPECT_EQ(cues, "ef109 ef70z ef704 ef933 ef044 ef048 ef082 ef703 ef931 ef933 ");
  // Two gathering cones, three waves, and the thrust hit's first cones of its own.
  int cones = 0;
  for (const RecordedEffect& e : h.Effects()) cones += e.kind == "CEffectModel" && e.texture == "effect06";
  EXPECT_GE(cones, 5);
}

// The stone thrust with direction 0 drives along +z: its ring of chips stands across the
// thrust (in the x-y plane, 0.6 x scale from the point) and moves along +z; the burst chips
// spread in the same upright plane.
TEST(ThrustHits, StoneChipsStandAcrossTheThrust) {
  EffectHarness h;
  h.Create(Request(13796, 0, 2));
  ASSERT_EQ(h.CountPieces("stone_01"), 24);
  int ring = 0;
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture != "stone_01") continue;
    const D3DXVECTOR3 from = p.start.position - D3DXVECTOR3(1, 0, 0), to = p.At(p.life).position - p.start.position;
    EXPECT_NEAR(from.z, 0, 1e-5f);
    if (ring++ < 12) {
      EXPECT_NEAR(std::hypot(from.x, from.y), 1.2f, 1e-4f);
      EXPECT_NEAR(to.x, 0, 1e-4f);
      EXPECT_NEAR(to.y, 0, 1e-4f);
      EXPECT_GE(to.z, 2.4f - 1e-4f);
      EXPECT_LE(to.z, 4.8f + 1e-4f);
    } else {
      EXPECT_NEAR(to.z, 0, 1e-5f);
      EXPECT_NEAR(std::hypot(to.x, to.y), 2 * 1.0f, 0.4f * 2 + 1e-4f);
    }
  }
}

// Without a device no cylinder can be built: the hit ends at its first cones, having made
// nothing of its own; the creator's other pieces stand.
TEST(ThrustHits, AFailedCylinderEndsTheHit) {
  EffectHarness h;
  CEffect* hit = h.Create(Request(13760, 1));
  ASSERT_NE(dynamic_cast<CHitThrust2*>(hit), nullptr);
  h.Step(0);
  EXPECT_EQ(h.LiveEffects(), 1);
  h.Step(1.0 / 60);  // reaches 0.005 s: the first cone fails
  EXPECT_EQ(h.LiveEffects(), 0);
  EXPECT_EQ(h.Trace(), "spark_ball*24 | ef061 sb006 ef704 ef933");
  EXPECT_EQ(h.CountEffects("CEffectModel"), 0);
}

}  // namespace
