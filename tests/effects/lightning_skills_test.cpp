// The lightning skills: the flash curve, each number's pieces and cues, the sword skill's
// three pulses and single strike however the steps fall, and the pillar's nine funnels.
#include <gtest/gtest.h>

#include <string>

#include "effects/effect_harness.h"
#include "effects/lightning_skills.h"
#include "framework/effect/lightning.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

EffectRequest Request(int number, float scale = 1, float direction = 0, float param1 = 0) {
  EffectRequest r = EffectHarness::Request(number, {1, 0, 0}, scale, param1);
  r.direction = direction;
  return r;
}

TEST(LightningSkills, EaseFlashOpensHoldsAndCloses) {
  struct Case {
    double x;
    float y;
  } cases[] = {{0, 0}, {0.025, 0.5f}, {0.05, 1}, {0.3, 1}, {0.7, 1}, {0.85, 0.5f}, {1, 0}};
  for (const Case& c : cases) EXPECT_NEAR(EaseFlash(c.x), c.y, 1e-6f) << c.x;
}

// number -> the pillar or sword pieces made at once, and the bolts once run out.
TEST(LightningSkills, EachNumberMakesItsPiecesBoltsAndCues) {
  struct Case {
    int number;
    float param1;
    const char* trace;  // at creation
    int bolts;          // once run out
    const char* boltTexture;
  } cases[] = {
      {13798, 0, " | se908 ef933 ef060", 0, nullptr},
      {13799, 0, " | se908 ef933 ef060", 3, nullptr},
      {1402, 0, "beam_02*1 ball_02*3 | se909 ef153 ef933 ef931 ef930b ef803", 4, "thunder_04"},
      {1402, 0.5f, "beam_02*1 ball_02*4 | se909 ef153 ef933 ef931 ef930b ef803", 4, "thunder_04"},
      {13800, 0, "beam_00*1 ball_02*3 | se909 ef153 ef933 ef931 ef930b ef803", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.param1));
    EffectHarness h;
    EXPECT_EQ(h.Create(Request(c.number, 1, 0, c.param1)), nullptr);
    EXPECT_EQ(h.Trace(), c.trace);
    for (const RecordedCue& cue : h.Cues()) EXPECT_NEAR(cue.delay, c.number == 1402 ? c.param1 : 0, 1e-6);
    EXPECT_TRUE(h.RunToEnd(60, 10));
    EXPECT_EQ(h.CountEffects("CLightningVolt"), c.bolts);
    for (const RecordedEffect& e : h.Effects())
      if (e.kind == "CLightningVolt") { EXPECT_EQ(e.texture, c.boltTexture ? c.boltTexture : ""); }
  }
}

// The sword skill in steps of any length: three pulses in all (funnel, glow, ring each), the
// lightning struck once, only by the step that crosses 0.1 s.
TEST(LightningSkills, TheSwordSkillPulsesThreeTimesAndStrikesOnce) {
  struct Case {
    std::vector<double> steps;  // after the first update's step 0
    int pulses;
    int bolts;
  } cases[] = {
      {{1.0}, 3, 3},
      {{0.05, 0.05, 0.05}, 1, 3},
      {{0.1, 0.05}, 1, 3},          // reaches 0.1 exactly: struck there
      {{0.25, 1.0}, 3, 3},
      {{0.0, 0.0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.size());
    EffectHarness h;
    h.Create(Request(13799, 3));
    h.Step(0);
    for (double s : c.steps) h.Step(s);
    EXPECT_EQ(h.CountPieces("circle_11"), c.pulses);
    EXPECT_EQ(h.CountPieces("ball_02"), c.pulses);
    EXPECT_EQ(h.CountEffects("CLightningVolt"), c.bolts);
    int strikes = 0;
    for (const RecordedCue& cue : h.Cues()) strikes += cue.name == "ef931";
    EXPECT_EQ(strikes, c.bolts / 3);
  }
  // A step that starts at 0.1 s or later never strikes.
  EffectHarness h;
  auto* sword = new CSwordSkill({0, 0, 0}, 0, true, 1, 2.5f);
  sword->time = 0.1;
  h.Step(0.05);
  EXPECT_EQ(h.CountEffects("CLightningVolt"), 0);
}

// With d = 0 the blade centre stands a size ahead along +z; the streaks rise from it.
TEST(LightningSkills, TheBladeCentreLiesAheadOfThePosition) {
  EffectHarness h;
  h.Create(Request(13798, 2));
  h.Step(0);
  h.Step(0.1);
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "circle_11" || p.texture == "ball_02") { EXPECT_EQ(p.start.position, D3DXVECTOR3(1, 0, 2)); }
  h.Step(0.1);
  EXPECT_GT(h.CountPieces("effect06"), 0);
}

// The pillar's funnels: one a tenth of a second, nine at most however long the steps, the
// effect ending with the ninth; the rings come once, in the step that crosses 0.01 s.
class LightningSkillsGpu : public GpuTest {};

TEST_F(LightningSkillsGpu, ThePillarTurnsOutNineFunnelsAtMost) {
  struct Case {
    std::vector<double> steps;
    int funnels;
    bool alive;
  } cases[] = {
      {{0.005}, 0, true},
      {{0.25}, 2, true},
      {{0.35, 0.35}, 7, true},
      {{5.0}, 9, false},
      {{0.45, 0.45, 0.45}, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.funnels);
    EffectHarness h;
    h.Create(Request(13800, 2));
    h.Step(0);
    for (double s : c.steps) h.Step(s);
    EXPECT_EQ(h.CountPieces("circle_04"), c.steps[0] >= 0.01 ? 1 : 0);
    EXPECT_EQ(h.CountPieces("circle_11"), c.steps[0] >= 0.01 ? 2 : 0);
    int funnels = 0;
    for (const RecordedEffect& e : h.Effects()) funnels += e.kind == "CEffectModel" && e.texture == "effect09";
    EXPECT_EQ(funnels, c.funnels);
    // An ended pillar makes no more: once its last funnels and its bolts are gone, nothing is left.
    if (!c.alive) {
      h.Step(0.5);  // the new funnels' first update (step 0)
      h.Step(0.5);
      EXPECT_EQ(h.LiveEffects(), 0);
      EXPECT_EQ(h.CountEffects("CEffectModel"), 9);
    }
  }
}

// The warm pillar with a delay: its pieces and its own clock wait out the delay, the lead-in
// glow does not.
TEST(LightningSkills, TheWarmPillarWaitsOutItsDelay) {
  EffectHarness h;
  h.Create(Request(1402, 1, 0, 0.5f));
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture == "ball_02" && p.life > 1.4) {
      EXPECT_NEAR(p.life, 1.5, 1e-9);
      EXPECT_EQ(p.delay, 0);
      EXPECT_EQ(p.start.halfSize, D3DXVECTOR2(1.75f, 1.75f));
    } else {
      EXPECT_NEAR(p.delay, 0.5, 1e-9);
      EXPECT_FALSE(p.depthTest);
    }
  }
  for (const RecordedEffect& e : h.Effects()) EXPECT_NEAR(e.time, -0.5, 1e-9) << e.kind;
  h.Step(0);
  h.Step(0.4);
  EXPECT_EQ(h.CountPieces("circle_04"), 0);
  h.Step(0.2);  // the delay runs out: this update has step 0
  h.Step(1.0 / 60);
  EXPECT_EQ(h.CountPieces("circle_04"), 1);
}

}  // namespace
