// The arrows and shots: the two Bézier halves of the flight, the launch cues of each kind,
// the impact that comes exactly once on arrival (at once for an arrow without a flight time),
// the wake streaks of long flights, the shots' muzzle pieces and sparkles, and the plain
// arrow's model sinking towards the path as it flies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/arrow.h"
#include "effects/effect_harness.h"
#include "effects/rotate_hit.h"

namespace {

using namespace efEffect;

constexpr double kFps = 64;

int CountCues(const EffectHarness& h, const std::string& name) {
  return static_cast<int>(
      std::count_if(h.Cues().begin(), h.Cues().end(), [&](const RecordedCue& c) { return c.name == name; }));
}

EffectRequest Shot(int number, float flight, float arc = 2, float scale = 1) {
  EffectRequest r = EffectHarness::Request(number, {0, 0, 0}, scale, flight, arc);
  r.target = {8, 0, 0};
  return r;
}

// The spark burst of an impact: the sparks that fly straight out (the hit's own sparks of the
// same picture are streak quads).
std::vector<const RecordedPiece*> SparkBurst(const EffectHarness& h) {
  std::vector<const RecordedPiece*> out;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "ball_03" && p.kind == "CBillboard" && p.snapshot->positionChannel.tween == &TweenVec3)
      out.push_back(&p);
  return out;
}

CArrow* TheArrow(const EffectHarness& h) {
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CArrow") return const_cast<CArrow*>(static_cast<const CArrow*>(e.effect));
  return nullptr;
}

bool ArrowAlive() {
  for (int i = 0; i < g_effectList.Count(); ++i)
    if (dynamic_cast<CArrow*>(g_effectList.At(i))) return true;
  return false;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ArrowPath, PointsOfTheTwoHalves) {
  struct Case {
    D3DXVECTOR3 mid;
    float f;
    D3DXVECTOR3 expected;
  };
  // From (0, 0, 0) to (8, 0, 0); the control points lie a quarter of the way before and
  // after the apex.
  const Case cases[] = {
      {{4, 2, 0}, 0.0f, {0, 0, 0}},    {{4, 2, 0}, 0.25f, {2, 1.5f, 0}}, {{4, 2, 0}, 0.5f, {4, 2, 0}},
      {{4, 2, 0}, 0.75f, {6, 1.5f, 0}}, {{4, 2, 0}, 1.0f, {8, 0, 0}},
      // No arc: both halves run straight along the line, evenly.
      {{4, 0, 0}, 0.1f, {0.8f, 0, 0}}, {{4, 0, 0}, 0.6f, {4.8f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "apex y " << c.mid.y << ", f " << c.f);
    const ArrowPath path{{0, 0, 0}, c.mid, {8, 0, 0}};
    ExpectNear(path.At(c.f), c.expected);
  }
  const ArrowPath arc{{0, 0, 0}, {4, 2, 0}, {8, 0, 0}};
  EXPECT_GT(arc.Direction(0).y, 0.6f);   // climbing at the start
  EXPECT_GT(arc.Direction(0.5f).x, 0.99f);  // level at the apex
  EXPECT_LT(arc.Direction(1).y, -0.6f);  // falling on arrival
  ExpectNear(ArrowPath{{0, 0, 0}, {4, 0, 0}, {8, 0, 0}}.Direction(0.3f), {1, 0, 0});
}

TEST(Arrow, LaunchCuesOfEachKindSoundOnceAtOneHundredthOfASecond) {
  struct Case {
    int number;
    std::vector<std::string> cues;
  };
  const Case cases[] = {
      {700, {"ef037"}},
      {701, {"ef044", "ef037"}},
      {20470, {"ef044", "ef037"}},
      {704, {"ef933", "ef037"}},
      {705, {"ef933", "ef037", "ef044", "ef048"}},
      {20482, {"ef933", "ef037", "ef044", "ef048", "ef082", "ef703", "ef931"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    h.Create(Shot(c.number, 0.5f));
    h.Step(1 / kFps);  // local time 0
    EXPECT_TRUE(h.Cues().empty());
    h.Step(1 / kFps);  // 0.0156: past 0.01
    std::vector<std::string> names;
    for (const RecordedCue& q : h.Cues()) names.push_back(q.name);
    EXPECT_EQ(names, c.cues);
    h.ClearRecords();
    h.Run(0.2, kFps);
    EXPECT_TRUE(h.Cues().empty());
  }
}

TEST(Arrow, TheImpactComesOnceInTheStepThatReachesTheFlightTime) {
  struct Case {
    int number;
    int hitKind;  // 0 for none
    bool shot;
  };
  const Case cases[] = {{700, 0, false}, {701, 1, false}, {702, 2, false},  {703, 3, false},
                        {20470, 1, false}, {20472, 3, false}, {704, 0, true}, {20482, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    h.Create(Shot(c.number, 0.25f));
    // A rotating hit is read in the frame that made it: it is gone by the end.
    struct Hit {
      D3DCOLOR colour;
      float size;
      int frame;
    };
    std::vector<Hit> hits;
    EXPECT_TRUE(h.RunToEnd(kFps, 3, h.ReadNewEffects("CRotateHit", [&](const RecordedEffect& e) {
      const auto& hit = *static_cast<const CRotateHit*>(e.effect);
      hits.push_back({hit.colour, hit.size, e.frame});
    })));
    EXPECT_EQ(CountCues(h, "sb023"), c.hitKind >= 1 ? 1 : 0);
    EXPECT_EQ(CountCues(h, "ef060"), c.hitKind >= 2 ? 1 : 0);
    EXPECT_EQ(CountCues(h, "ef803"), c.hitKind >= 3 ? 1 : 0);
    EXPECT_EQ(h.CountEffects("CRotateHit"), c.hitKind >= 3 ? 1 : 0);
    EXPECT_EQ(SparkBurst(h).size(), c.hitKind >= 2 ? 24u : 0u);
    // The impact ring wave; a shot's muzzle has one of the same picture.
    EXPECT_EQ(h.CountPieces("circle_04"), (c.hitKind >= 2 ? 1 : 0) + (c.shot ? 1 : 0));
    for (const RecordedCue& q : h.Cues())
      if (q.name == "sb023") { EXPECT_EQ(q.frame, 17); }  // local time 16 / 64 = 0.25
    for (const RecordedPiece* p_ : SparkBurst(h)) {
        const RecordedPiece& p = *p_;
        EXPECT_EQ(p.frame, 17);
        EXPECT_EQ(p.start.position, D3DXVECTOR3(8, 0, 0));
        const D3DCOLOR rgb = c.number == 20472 ? 0x6464C8u : 0xC86432u;
        EXPECT_EQ(p.start.colour & 0xFFFFFFu, rgb);
        EXPECT_GE(p.start.colour >> 24, 128u);
        EXPECT_LE(p.start.colour >> 24, 254u);
        EXPECT_GE(p.At(p.life).position.y, 0.0f);  // thrown up, never down
      }
    ASSERT_EQ(hits.size(), c.hitKind >= 3 ? 1u : 0u);
    for (const Hit& hit : hits) {
      EXPECT_EQ(hit.colour, c.number == 20472 ? 0xC887CDEBu : 0xC8FF6446u);
      EXPECT_FLOAT_EQ(hit.size, 7);
      EXPECT_EQ(hit.frame, 17);
    }
  }
}

TEST(RotateHit, ChannelsClampAndSwirlsRiseWhileTheClockIsBelowTheDuration) {
  struct Case {
    float r, g, b, a;
    D3DCOLOR colour;
  };
  const Case cases[] = {
      {1.0f, 0.5f, 0.0f, 2.0f, 0xFFFF8000u},
      {-1.0f, 0.2f, 1.5f, 0.5f, 0x800033FFu},
      {0.0f, 1.0f, 0.999f, 1.0f, 0xFF00FFFFu},        // exactly 0 and 1; rounds up to 255
      {0.002f, 0.001f, -0.0f, 0.0f, 0x00010000u},     // the half-step rounding at the bottom
      {std::nanf(""), 0.25f, 0.5f, 1e9f, 0xFF004080u},  // a NaN channel is dark
  };
  for (const Case& c : cases) {
    EffectHarness h;
    CRotateHit* hit = CreateRotateHitRGBA({0, 0, 0}, 2, 0.3, c.r, c.g, c.b, c.a);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->colour, c.colour);
    EXPECT_EQ(hit->layer, 16);
    h.Run(0.5, kFps);
    // A swirl per 0.025 s mark up to 0.3 s: the update that passes 0.3 s (20 / 64) still
    // makes the swirl of its mark, then ends the hit.
    EXPECT_EQ(h.CountPieces("wind_00"), 12);
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.start.position, D3DXVECTOR3(0, 1, 0));
      EXPECT_EQ(p.start.colour & 0xFFFFFFu, 0xFFFFFFu);
      EXPECT_GE(p.start.colour >> 24, 100u);
      EXPECT_LT(p.start.colour >> 24, 150u);
    }
    EXPECT_EQ(h.CountEffects("CRotateHit"), 1);
    EXPECT_EQ(h.LiveEffects(), 0);
  }
  EffectHarness h;
  CreateRotateHitRGBA({0, 0, 0}, 2, 0, 1, 1, 1, 1);
  h.Step(1 / kFps);
  EXPECT_EQ(h.LiveEffects(), 0);  // no duration: ends in its first update
  EXPECT_EQ(h.CountPieces("wind_00"), 0);
}

TEST(Arrow, AnArrowWithoutFlightTimeHasArrivedAtOnce) {
  EffectHarness h;
  h.Create(Shot(703, 0.0f));
  h.Step(1 / kFps);
  EXPECT_EQ(CountCues(h, "sb023"), 1);
  CArrow* arrow = TheArrow(h);
  ASSERT_NE(arrow, nullptr);
  ExpectNear(arrow->position, {8, 0, 0});
  while (ArrowAlive() && h.Clock() < 1) h.Step(1 / kFps);
  EXPECT_LE(h.Clock(), 0.25);
  EXPECT_EQ(CountCues(h, "sb023"), 1);
  EXPECT_EQ(h.CountPieces("effect06"), 0);  // no wake streaks
}

TEST(Arrow, WakeStreaksFollowFlightsLongerThanOneTrailTick) {
  struct Case {
    float flight;
    int streaks;
  };
  // 0.5 s at 64 steps a second: 16 trail ticks, each with three streaks while a tick is
  // still ahead of the arrival.
  const Case cases[] = {{0.5f, 48}, {0.03f, 0}, {0.02f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flight);
    EffectHarness h;
    h.Create(Shot(703, c.flight, 0));
    EXPECT_TRUE(h.RunToEnd(kFps, 3));
    EXPECT_EQ(h.CountPieces("effect06"), c.streaks);
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "effect06") {
        EXPECT_EQ(p.kind, "CPrimitive");
        EXPECT_EQ(p.start.colour & 0xFFFFFFu, 0xC85032u);
        EXPECT_LT(p.spawnedAt - 1 / kFps, c.flight);  // the clock runs a step ahead of the arrow
        // Streaks fall back against the flight (+x).
        EXPECT_LT(p.At(p.life).position.x, p.start.position.x);
      }
  }
}

TEST(Arrow, ShotsFlashAtTheMuzzleAndSparkleWithoutImpact) {
  EffectHarness h;
  h.Create(Shot(704, 0.25f));
  ASSERT_EQ(h.CountPieces("hit1"), 4);
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture == "hit1") {
      EXPECT_EQ(p.start.colour, 0x64C86432u);
      EXPECT_NEAR(p.At(0.2).halfSize.x, 4.0f, 1e-4f);  // 2 + 2n, not scaled
    }
    if (p.texture == "circle_04") { EXPECT_NEAR(p.At(0.4).halfSize.x, 20.0f, 1e-3f); }
  }
  std::vector<double> ringDelays;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "circle_11") ringDelays.push_back(p.delay);
  EXPECT_EQ(ringDelays, (std::vector<double>{0, 0.08}));
  CArrow* arrow = TheArrow(h);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->layer, 5);
  ASSERT_NE(arrow->trail, nullptr);
  EXPECT_NE(arrow->headGlow, nullptr);
  h.Run(0.3, kFps);
  ASSERT_FALSE(arrow->trail->primitives.empty());
  EXPECT_EQ(arrow->trail->primitives.front()->position, arrow->position);  // glows at the head
  EXPECT_TRUE(h.RunToEnd(kFps, 3));
  // A sparkle in every step that holds a 0.02 s tick, up to the last step before the end
  // (0.4375 s): 21 balls, two crosses with each.
  EXPECT_EQ(h.CountPieces("ball_02"), 21);
  EXPECT_EQ(h.CountPieces("cross_00"), 42);
  EXPECT_EQ(CountCues(h, "sb023"), 0);
}

TEST(Arrow, ThePlainArrowSinksTowardsItsPathAndLeavesNoPieces) {
  EffectHarness h;
  h.Create(Shot(700, 0.5f, 2, 2));
  CArrow* arrow = TheArrow(h);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->layer, 0);
  EXPECT_EQ(arrow->trail, nullptr);
  EXPECT_EQ(arrow->headGlow, nullptr);
  h.Step(1 / kFps);
  // At the start the head stands 3 model units (× size 2) ahead of the path point.
  ExpectNear(arrow->Head(), arrow->path.At(0) + 6 * arrow->path.Direction(0));
  h.Run(0.5, kFps);  // local time 0.5: arrived
  ExpectNear(arrow->Head(), D3DXVECTOR3(8, 0, 0) + 1.2f * arrow->path.Direction(1));
  EXPECT_TRUE(h.RunToEnd(kFps, 1));
  EXPECT_NEAR(h.Clock(), 0.72, 0.02);  // 0.2 s after arrival
  EXPECT_TRUE(h.Pieces().empty());
}

}  // namespace
