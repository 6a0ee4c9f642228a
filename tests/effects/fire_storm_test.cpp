// The fire storm: what the three numbers make at once and which one hands the storm back, the
// spiral and the flame bursts counted exactly whatever the steps (a long step emits all that is
// due but never more than the spiral's steps or six bursts), a storm too small for a spiral,
// a delayed storm, the clamp on a huge size and the column's outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/fire_storm.h"

namespace {

using namespace efEffect;

TEST(FireStorm, EachNumberMakesTheRingsAndCuesAndOnlyOneHandsTheStormBack) {
  for (int number : {2503, 13817, 20200}) {
    SCOPED_TRACE(number);
    EffectHarness h;
    CEffect* storm = h.Create(EffectHarness::Request(number, {1, 0, 2}, 14.0f));
    EXPECT_EQ(storm != nullptr, number == 13817);
    EXPECT_EQ(h.Trace(), " | ef077b ef933 ef803 ef063 ef064 ef072");
    EXPECT_EQ(h.CountEffects("CFireStorm"), 1);
    int rings = 0;
    for (const RecordedEffect& e : h.Effects())
      if (e.kind == "CEffectModel") {
        EXPECT_NEAR(e.effect->time, -0.1 * rings, 1e-9);
        ++rings;
      }
    EXPECT_EQ(rings, 3);
    EXPECT_TRUE(h.RunToEnd(30, 10));
  }
}

// c = 2: 72 spiral steps of three swirls (five steps per 0.02 s, so 0.288 s of spiral) and a
// life of 0.688 s, long enough for all six bursts of a flame and eight sparks.
TEST(FireStorm, TheSpiralAndTheBurstsAreCountedExactlyWhateverTheSteps) {
  struct Case {
    const char* name;
    std::vector<double> steps;
  } cases[] = {
      {"64ths", std::vector<double>(64, 1.0 / 64)},
      {"quarter seconds", {0.25, 0.25, 0.25}},
      {"one step across everything", {10.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    CEffect* storm = h.Create(EffectHarness::Request(13817, {0, 0, 0}, 14.0f));
    ASSERT_NE(storm, nullptr);
    const auto* s = static_cast<const CFireStorm*>(storm);
    EXPECT_EQ(s->spiralSteps, 72);
    h.Step(0);
    for (double step : c.steps) h.Step(step);
    EXPECT_EQ(h.CountPieces("wind_00"), 3 * 72);
    EXPECT_EQ(h.CountPieces("ball_05"), 6);
    EXPECT_EQ(h.CountPieces("ball_02"), 6 * 8);
    const int smoke = h.CountPieces("smoke_00");
    h.Step(0.1);
    EXPECT_EQ(h.CountPieces("smoke_00"), smoke) << "the storm has ended";
  }
}

// The swirls climb two turns to the full height; the flames stand round the radius.
TEST(FireStorm, TheSpiralClimbsToTwelveSizes) {
  EffectHarness h;
  h.Create(EffectHarness::Request(2503, {0, 0, 0}, 7.0f));  // c = 1
  h.RunToEnd(64, 5);
  float top = 0;
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture == "wind_00") top = std::max(top, p.start.position.y);
    if (p.texture == "ball_05") {
      const float d = std::hypot(p.start.position.x, p.start.position.z);
      EXPECT_GE(d, 6.0f - 1e-4f);
      EXPECT_LE(d, 6 * 1.4f + 1e-4f);
    }
  }
  EXPECT_NEAR(top, 12.0f * 35 / 36, 1e-4f);  // the last of 36 steps
}

TEST(FireStorm, AStormTooSmallForASpiralEndsAfterFourTenths) {
  EffectHarness h;
  auto* storm = new CFireStorm(0.02f, 0, {0, 0, 0});  // int(36c) = 0
  storm->Unregister();
  const double end = RunOwnedToEnd(h, storm);
  EXPECT_GE(end, 0.4);
  EXPECT_LT(end, 0.4 + 1.0 / 64 + 1e-9);
  EXPECT_EQ(h.CountPieces("wind_00"), 0);
}

TEST(FireStorm, AHugeSizeIsHeldToTwentySecondsOfSpiral) {
  EffectHarness h;
  CEffect* storm = h.Create(EffectHarness::Request(13817, {0, 0, 0}, 1e9f));
  EXPECT_EQ(static_cast<const CFireStorm*>(storm)->spiralSteps, 5000);
}

// A negative start time delays the storm, not its rings and cues.
TEST(FireStorm, ADelayedStormWaitsButItsRingsAndCuesDoNot) {
  EffectHarness h;
  EffectRequest r = EffectHarness::Request(2503, {0, 0, 0}, 14.0f);
  r.time = -0.5;
  h.Create(r);
  EXPECT_EQ(h.Cues().size(), 6u);
  EXPECT_EQ(h.CountEffects("CEffectModel"), 3);
  h.Run(0.45, 64);
  EXPECT_EQ(h.CountPieces("wind_00"), 0);
  EXPECT_EQ(h.CountPieces("smoke_00"), 0);
  h.Run(0.2, 64);
  EXPECT_GT(h.CountPieces("wind_00"), 0);
}

// The column's rectangle stands on the centre and grows for its second of life, then keeps its
// size.
TEST(FireStorm, TheOutlineIsTheColumnGrowingUpwards) {
  EffectHarness h;
  auto* storm = static_cast<CFireStorm*>(h.Create(EffectHarness::Request(13817, {0, 0, 0}, 140.0f)));
  ASSERT_NE(storm, nullptr);
  std::vector<float> rects;
  auto height = [&] {
    rects.clear();
    storm->GetOutlineRects(&rects);
    return rects.size() == 4 ? std::fabs(rects[3] - rects[1]) : -1.0f;
  };
  h.Step(0);
  const float first = height();
  h.Run(0.5, 64);
  const float half = height();
  h.Run(0.6, 64);
  const float full = height();
  h.Run(0.5, 64);
  EXPECT_GE(first, 0.0f);
  EXPECT_GT(half, first);
  EXPECT_GT(full, half);
  EXPECT_FLOAT_EQ(height(), full);
}

}  // namespace
