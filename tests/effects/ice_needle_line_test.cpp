// The ice-needle line: the station count from the request's scale (at least one, held to the
// maximum), one station per 0.05 s along the direction with its flashes, swirls, frost ring and
// cue, all due stations of a long step placed at once with their rings staggered, the breaking
// cues from 0.5 s on and the end when the last shard's life is over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/effect_harness.h"
#include "effects/ice_needle_line.h"

namespace {

using namespace efEffect;

const CIceNeedle2* LineOf(const EffectHarness& h) {
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CIceNeedle2") return static_cast<const CIceNeedle2*>(e.effect);
  return nullptr;
}

TEST(IceNeedleLine, TheStationCountIsAFifthOfTheScaleHeldToItsRange) {
  struct Case {
    float scale;
    int stations;
  } cases[] = {
      {1, 1}, {9.9f, 1}, {10, 2}, {52, 10}, {300, 60}, {301, 60}, {1e9f, 60}, {-5, 1},
      {std::numeric_limits<float>::quiet_NaN(), 1}, {std::numeric_limits<float>::infinity(), 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(13794, {0, 0, 0}, c.scale)), nullptr);
    const CIceNeedle2* line = LineOf(h);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->stations, c.stations);
    EXPECT_FLOAT_EQ(line->size, c.stations * 0.5f + 3);
    ASSERT_TRUE(h.RunToEnd(64, 10));
    EXPECT_EQ(h.CountPieces("ball_02"), 2 * c.stations);  // two flashes per station
    EXPECT_EQ(h.CountPieces("circle_04"), 2 * c.stations);
    EXPECT_EQ(h.CountPieces("wind_00"), 4 * c.stations);
    int placed = 0;
    for (const RecordedCue& cue : h.Cues()) placed += cue.name == "ef051";
    EXPECT_EQ(placed, c.stations);
  }
}

// The line runs along the request's angle, a station every 1.5 sizes, 0.3 above the ground;
// it ends when the last shard's half second is over.
TEST(IceNeedleLine, StationsRunAlongTheDirectionAndTheLineEndsWithTheLastShard) {
  for (int stations : {1, 4, 10}) {
    SCOPED_TRACE(stations);
    EffectHarness h;
    const float d = 0.7f, s = stations * 0.5f + 3;
    auto* line = new CIceNeedle2({1, 0, 2}, {std::sin(d), 0, std::cos(d)}, s, stations);
    line->Unregister();
    const double end = RunOwnedToEnd(h, line);
    const double due = (stations - 1) * 0.05 + 0.5;
    EXPECT_GE(end, due - 1e-9);
    EXPECT_LT(end, due + 1.0 / 64);
    int k = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture != "ball_02" || p.start.colour != 0xA0643296u) continue;
      const D3DXVECTOR3 want = D3DXVECTOR3(1, 0.3f, 2) + D3DXVECTOR3(std::sin(d), 0, std::cos(d)) * (1.5f * s * k);
      EXPECT_NEAR(p.start.position.x, want.x, 1e-3f);
      EXPECT_NEAR(p.start.position.y, want.y, 1e-3f);
      EXPECT_NEAR(p.start.position.z, want.z, 1e-3f);
      EXPECT_FALSE(p.depthTest);
      ++k;
    }
    EXPECT_EQ(k, stations);
  }
}

// A step of 0.2 s places the four stations due at once; their frost rings wait 0.08 s more each.
TEST(IceNeedleLine, ALongStepPlacesEveryDueStationWithStaggeredRings) {
  EffectHarness h;
  auto* line = new CIceNeedle2({0, 0, 0}, {0, 0, 1}, 5, 10);
  line->Unregister();
  h.Own(line);
  h.Step(0);
  EXPECT_EQ(h.CountPieces("circle_04"), 0);
  h.Step(0.2);
  EXPECT_EQ(line->stationsDone, 4);
  int j = 0;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "circle_04") {
      EXPECT_NEAR(p.delay, 0.08 * (j / 2), 1e-9);
      ++j;
    }
  EXPECT_EQ(j, 8);
}

// The breaking sound starts when the first shard's life is over and repeats while the shards
// shatter.
TEST(IceNeedleLine, TheBreakingCuesStartAtHalfASecond) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13794, {0, 0, 0}, 25));  // five stations
  double first = -1;
  int breaks = 0;
  while (h.LiveEffects() > 0 && h.Clock() < 5) {
    h.Step(1.0 / 64);
    for (const RecordedCue& c : h.Cues())
      if (c.name == "ef095" && c.frame == h.Frame()) {
        ++breaks;
        if (first < 0) first = h.Clock();
      }
  }
  EXPECT_GE(first - 1.0 / 64, 0.5);  // the line's clock runs a frame behind the harness
  EXPECT_LT(first - 1.0 / 64, 0.5 + 1.0 / 64);
  EXPECT_GT(breaks, 1);
}

}  // namespace
