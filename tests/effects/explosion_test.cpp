// The explosion: what both numbers make at once (the controller stays in the effect table), and
// a pair of wind swirls per tenth of a second of its clock until 0.75 s, however long the steps.
#include <gtest/gtest.h>

#include <vector>

#include "effects/effect_harness.h"
#include "effects/explosion.h"

namespace {

using namespace efEffect;

TEST(Explosion, BothNumbersMakeTheSetPiecesAndTheController) {
  for (int number : {2512, 20142}) {
    SCOPED_TRACE(number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(number, {1, 0, 2}, 3.0f)), nullptr);
    EXPECT_EQ(h.Trace(), "circle_11*2 ball_03*2 circle_18*1 | ef929b ef078b ef079");
    EXPECT_EQ(h.CountEffects("CExplosion"), 1);
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "ball_03") { EXPECT_FLOAT_EQ(p.start.halfSize.x, 1.4f * 0.2f * 3.0f); }
      if (p.texture == "circle_18") { EXPECT_DOUBLE_EQ(p.life, 1.5); }
    }
    EXPECT_TRUE(h.RunToEnd(30, 10));
  }
}

// Seven pairs at 0.1 ... 0.7 s with ordinary steps; a step that spans many tenths emits as many
// pairs at once. One swirl of each pair on layer 5, the other on layer 2.
TEST(Explosion, SwirlPairsFollowTheClockInTenths) {
  struct Case {
    const char* name;
    std::vector<double> steps;
    int pairs;
  } cases[] = {
      {"64ths", std::vector<double>(64, 1.0 / 64), 7},
      {"quarter seconds", {0.25, 0.25, 0.25, 0.25}, 7},
      {"one step of two seconds", {2.0}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    h.Create(EffectHarness::Request(2512, {0, 0, 0}, 2.0f));
    h.Step(0);
    for (double step : c.steps) h.Step(step);
    int front = 0, back = 0;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "wind_00") (p.layer == 5 ? front : back) += 1;
    EXPECT_EQ(front, c.pairs);
    EXPECT_EQ(back, c.pairs);
    h.Step(0.5);
    EXPECT_EQ(h.CountPieces("wind_00"), 2 * c.pairs) << "the controller has ended";
  }
}

}  // namespace
