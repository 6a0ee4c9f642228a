// The cone hits: each number's pieces, models and cues once run out (with a device, so the
// cones stand), the stream's long steps, skill hit 1's delay and ring model, and the machine
// gun's measuring rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/cone_hits.h"
#include "effects/effect_harness.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

class ConeHitsGpu : public GpuTest {};

EffectRequest Request(int number, float scale = 2, float direction = 1, float param1 = 0) {
  EffectRequest r = EffectHarness::Request(number, {1, 0, 0}, scale, param1);
  r.direction = direction;
  return r;
}

std::string CueList(const EffectHarness& h) {
  std::string s;
  for (const RecordedCue& c : h.Cues()) s += c.name + "@" + std::to_string(static_cast<int>(c.delay * 100 + 0.5)) + " ";
  return s;
}

// number -> what is made at once (pieces and cues, with their delays in hundredths), and the
// hits, models and smokes once everything has run out at 60 frames a second.
TEST_F(ConeHitsGpu, EachNumberMakesItsPiecesModelsAndCues) {
  const char* kHit10 = "se910@0 se911@0 ef060@0 ef073@0 ef704@0 ";
  struct Case {
    int number;
    const char* trace;  // at creation
    std::string cues;
    int hits, smokes, ringModels;
  } cases[] = {
      {13784, "circle_11*3 | se910 ef060 ef073", "se910@0 ef060@0 ef073@0 ", 0, 2, 2},
      {20010, "circle_11*5 circle_04*1 | se910 ef060 ef073", "se910@0 ef060@0 ef073@0 ", 0, 2, 2},
      {13785, "circle_04*2 | se910 se911 ef060 ef073 ef704", kHit10, 1, 0, 0},
      {20011, "circle_04*3 circle_11*2 | se910 se911 ef060 ef073 ef704", kHit10, 1, 0, 0},
      {2502, "", "", 7, 0, 0},
      {20012, "", "", 7, 0, 0},
      {13789, "", "ef044@0 ef073@0 ", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(Request(c.number)), nullptr);
    if (*c.trace) { EXPECT_EQ(h.Trace(), c.trace); }
    if (!c.cues.empty()) { EXPECT_EQ(CueList(h), c.cues); }
    EXPECT_EQ(h.CountEffects("CSkillHit10"), c.hits);
    EXPECT_EQ(h.CountEffects("CSmoke"), c.smokes);
    EXPECT_TRUE(h.RunToEnd(60, 10));
  }
}

// The circle: six outer hits on a circle of the scale, waiting 0.3 s, and one in the middle at
// once; the first "ef933" at once and the rest when the outer hits start.
TEST_F(ConeHitsGpu, TheCircleStartsItsOuterHitsLate) {
  EffectHarness h;
  h.Create(Request(2502, 2));
  int outer = 0, middle = 0;
  for (const RecordedEffect& e : h.Effects()) {
    if (e.kind != "CSkillHit10") continue;
    const D3DXVECTOR3 off = e.position - D3DXVECTOR3(1, 0, 0);
    if (e.time < 0) {
      EXPECT_NEAR(e.time, -0.3, 1e-9);
      EXPECT_NEAR(std::hypot(off.x, off.z), 2.0f, 1e-5f);
      ++outer;
    } else {
      EXPECT_NEAR(std::hypot(off.x, off.z), 0.0f, 1e-6f);
      ++middle;
    }
  }
  EXPECT_EQ(outer, 6);
  EXPECT_EQ(middle, 1);
  std::string tail;
  for (std::size_t i = h.Cues().size() - 4; i < h.Cues().size(); ++i)
    tail += h.Cues()[i].name + "@" + std::to_string(static_cast<int>(h.Cues()[i].delay * 10 + 0.5)) + " ";
  EXPECT_EQ(tail, "ef933@0 ef933@3 ef073@3 ef704@3 ");
}

// The stream in long steps: each emission makes its pieces for every period the step passed,
// a step of 0 makes none, and the last pieces of a long step lie at the stream's far end.
TEST_F(ConeHitsGpu, LongStepsMakeEveryPieceDue) {
  struct Case {
    double step;
    int rings, swirls, bursts, sparks;  // circle_11 rings along the stream, wind_00, burst rings, ball_0x
  } cases[] = {
      {0.0, 0, 0, 0, 0},
      {0.1, 1, 6, 1, 16},
      {0.2, 2, 13, 2, 32},
      {0.5, 6, 33, 3, 88},  // past 0.3 s: no burst pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EffectHarness h;
    auto* hit = new CSkillHit10({0, 0, 0}, {0, 1, 0}, 1.0f);
    h.ClearRecords();
    h.Step(0);
    h.Step(c.step);
    int along = 0, atPoint = 0, farEnd = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "circle_11") (p.start.position.y > 0 || p.life > 0.3 ? ++along : ++atPoint);
      // The far end: 0.9 x reach, less 0.2 x size for the ring.
      if (p.texture == "circle_11" && std::abs(p.start.position.y - (0.9f * 12 - 0.2f)) < 1e-4f) ++farEnd;
    }
    (void)hit;
    EXPECT_EQ(along, c.rings);
    EXPECT_EQ(h.CountPieces("wind_00"), c.swirls);
    EXPECT_EQ(atPoint, c.step < 0.3 ? c.bursts : 0);
    EXPECT_EQ(h.CountPieces("ball_03") + h.CountPieces("ball_05"), c.sparks);
    EXPECT_EQ(farEnd, c.step >= 0.5 ? 1 : 0);  // the sixth ring's progress 0.4 stops at 1
  }
}

// Skill hit 1: a delayed hit builds its burst only when its delay has run out; only a large
// hit (s from about 16.7) gets the facing ring model.
TEST(ConeHits, SkillHit1WaitsOutItsDelayAndRingsOnlyWhenLarge) {
  struct Case {
    float s;
    int ringModels;
  } cases[] = {{2, 0}, {16.6f, 0}, {16.7f, 1}, {20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EffectHarness h;
    h.Create(Request(13789, c.s));
    EXPECT_EQ(h.CountEffects("CEffectModel"), c.ringModels);
  }
  EffectHarness h;
  auto* hit = new CSkillHit1({0, 0, 0}, 1.0f);
  hit->time = -0.2;
  h.Step(0.1);
  EXPECT_EQ(h.CountPieces("circle_18"), 0);
  h.Step(0.15);  // the delay runs out: the next update builds
  h.Step(1.0 / 60);
  // Without a device the first cone fails and ends the burst before its other pieces.
  EXPECT_EQ(h.LiveEffects(), 0);
}

// The machine gun: flashes, sparks, glow, bullet and cue at once; the rectangle grows over
// 0.25 s towards the side, waits out a negative start time, and reports the middle 60 % of
// its height on the side's half.
TEST(ConeHits, TheMachineGunMeasuresTowardsItsSide) {
  struct Case {
    float side;
    double start;
    float bulletTo;  // x of the bullet's end
  } cases[] = {{1, 0, 1 + 10}, {-1, 0, 1 - 10}, {0, 0, 1}, {1, -0.1, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.start));
    EffectHarness h;
    EffectRequest r = Request(13815, 4, c.side, 10);
    r.time = c.start;
    auto* gun = dynamic_cast<CMachineGun*>(h.Create(r));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->flags & CEffect::kEntered, 0);
    EXPECT_EQ(h.CountPieces("ball_03") + h.CountPieces("ball_05"), 5 + 1);  // sparks and the bullet
    EXPECT_EQ(h.Cues().size(), 1u);
    EXPECT_EQ(h.CountPieces("hit1"), 1);
    EXPECT_EQ(h.CountPieces("shine_00"), 1);
    EXPECT_EQ(h.CountPieces("ball_02"), 1);
    const RecordedPiece* bullet = nullptr;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "ball_03" && p.life == 0.25 && p.start.halfSize.x == 1.0f) bullet = &p;
    ASSERT_NE(bullet, nullptr);
    EXPECT_NEAR(bullet->At(0.25).position.x, c.bulletTo, 1e-4f);
    h.Step(0);
    h.Step(0.125);
    std::vector<float> rect;
    gun->GetOutlineRects(&rect);
    ASSERT_EQ(rect.size(), 4u);
    // Half-way the rectangle is 2 x 5 wide from the muzzle towards the side (a delayed one has
    // not started): the reported half is a quarter of that, on the side's half.
    const float half = c.start < 0 ? 0.0f : 5.0f;
    EXPECT_NEAR(rect[2] - rect[0], half, 1e-3f);
    // Side 0 centres the rectangle on the muzzle and reports its left half.
    if (c.side <= 0) EXPECT_NEAR(rect[2], 1.0f, 1e-4f);
    else EXPECT_NEAR(rect[0], 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(rect[1] - rect[3]), 0.6f * 2 * 1.0f, 1e-4f);  // thickness 1: 60 % of 2 x 1
    h.Step(0.2);
    EXPECT_TRUE(h.RunToEnd(60, 2));
  }
}

}  // namespace
