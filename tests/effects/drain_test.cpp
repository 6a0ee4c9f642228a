// The drain trail: the drains, tints and cues of every number, a drain whose goal is its
// start, the snap to the goal on long frames without overshoot, the quick drains' start
// point and clock, the sparks dropping away, and the gathering burst.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/drain.h"
#include "effects/effect_harness.h"

namespace {

using namespace efEffect;

std::vector<const CDrain*> DrainsOf(const EffectHarness& h) {
  std::vector<const CDrain*> out;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CDrain") out.push_back(static_cast<const CDrain*>(e.effect));
  return out;
}

// number -> drains (0.1 s apart, one "ef048" each), their trails' tint and the closing cues.
TEST(Drain, EveryNumberFiresItsDrainsWithTheirCues) {
  struct Case {
    int number;
    int drains;
    D3DCOLOR trail;
    float size;
    double speed;
    const char* cues;
  } cases[] = {
      {500, 3, 0xC82828B4u, 0.2f, 1.0, "ef048 ef048 ef048 ef098 ef103"},
      {502, 3, 0xC8B428B4u, 0.2f, 1.0, "ef048 ef048 ef048 ef098 ef103"},
      {504, 3, 0xC82828B4u, 0.2f, 1.0, "ef048 ef048 ef048 ef104"},
      {505, 3, 0xC8B428B4u, 0.2f, 1.0, "ef048 ef048 ef048 ef104"},
      {13779, 6, 0xC8B428B4u, 0.3f, 2.0, "ef048 ef048 ef048 ef048 ef048 ef048 ef098 ef103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(c.number, {0, 0, 0}, 2, 3, 1);
    r.target = {4, 0, 0};
    EXPECT_EQ(h.Create(r), nullptr);
    const std::vector<const CDrain*> drains = DrainsOf(h);
    ASSERT_EQ(static_cast<int>(drains.size()), c.drains);
    EXPECT_EQ(h.CountEffects("CEffectBeam"), c.drains);
    std::string cues;
    for (std::size_t i = 0; i < h.Cues().size(); ++i) {
      const RecordedCue& cue = h.Cues()[i];
      cues += (i ? " " : "") + cue.name;
      EXPECT_NEAR(cue.delay, cue.name == "ef048" ? 0.1 * i : 0.0, 1e-9);
    }
    EXPECT_EQ(cues, c.cues);
    for (std::size_t i = 0; i < drains.size(); ++i) {
      EXPECT_NEAR(drains[i]->time, -0.1 * static_cast<double>(i), 1e-9);
      EXPECT_EQ(drains[i]->trail->colour, c.trail);
      EXPECT_NEAR(drains[i]->size, c.size, 1e-6f);
      EXPECT_EQ(drains[i]->speed, c.speed);
      EXPECT_GT(drains[i]->bulge.y, 0.5f);  // the flight starts upwards
      EXPECT_NEAR(D3DXVec3Length(&drains[i]->bulge), 1, 1e-5f);
    }
    EXPECT_TRUE(h.RunToEnd(60, 5));
    // The sparks drop straight down, whatever the flight's direction.
    int sparks = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture != "ball_02") continue;
      ++sparks;
      const CBillboard end = p.At(p.life);
      EXPECT_EQ(end.position.x, p.start.position.x);
      EXPECT_EQ(end.position.z, p.start.position.z);
      EXPECT_LE(end.position.y, p.start.position.y - 8 * c.size + 1e-4f);
      EXPECT_GE(p.start.colour >> 24, 100u);
      EXPECT_LT(p.start.colour >> 24, 160u);
      EXPECT_EQ(p.start.colour & 0xFFFFFFu, c.trail == 0xC82828B4u ? 0x5050B4u : 0xB450B4u);
    }
    EXPECT_GT(sparks, 0);
  }
}

// Goal equal to the start: the drain arrives in its first running frame and ends at once; its
// trail holds the one point and its head fades out over the next 0.3 s, then both are gone.
TEST(Drain, AGoalEqualToTheStartEndsAtOnce) {
  EffectHarness h;
  auto* drain = new CDrain({1, 2, 3}, {1, 2, 3}, true, 1.0, 0.2f);
  CEffectBeam* trail = drain->trail;
  CBillboard* head = drain->headGlow;
  ASSERT_NE(trail, nullptr);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->life, FLT_MAX);
  h.Step(1.0 / 60);
  EXPECT_FALSE(InTable(drain));
  ASSERT_TRUE(InTable(trail));
  EXPECT_EQ(trail->Count(), 1);
  EXPECT_NEAR(head->life, head->time + 0.3, 1e-9);
  EXPECT_EQ(h.CountPieces("ball_02"), 0);
  h.Run(0.2, 60);
  EXPECT_TRUE(InTable(trail));
  h.Run(0.2, 60);
  EXPECT_FALSE(InTable(trail));
  EXPECT_EQ(h.LiveEffects(), 0);
}

// Long frames: the head moves 60 units per second at most, never past the goal, and snaps to
// the goal exactly in the frame in which it is within one frame's travel.
TEST(Drain, TheHeadSnapsToItsGoalWithoutOvershootOnLongFrames) {
  for (double step : {1.0 / 60, 0.05, 0.2, 2.0}) {
    SCOPED_TRACE(step);
    EffectHarness h;
    const D3DXVECTOR3 goal(10, 0, 0);
    auto* drain = new CDrain({0, 0, 0}, goal, false, 1.0, 0.2f);
    D3DXVECTOR3 before = drain->head;
    bool arrived = false;
    for (int frame = 0; frame < 400 && !arrived; ++frame) {
      const bool first = frame == 0;
      const D3DXVECTOR3 d0 = goal - before;
      h.Step(step);
      arrived = !InTable(drain);
      if (arrived) break;
      const D3DXVECTOR3 moved = drain->head - before;
      EXPECT_LE(D3DXVec3Length(&moved), (first ? 0 : 60 * step) + 1e-4) << frame;
      EXPECT_LT(drain->head.x, goal.x);  // never past the goal
      EXPECT_GT(D3DXVec3Length(&d0), first ? 0 : 60 * step - 1e-4);
      before = drain->head;
    }
    EXPECT_TRUE(arrived);
    h.RunToEnd(60, 2);
  }
  // The head's last position is the goal itself.
  EffectHarness h;
  auto* drain = new CDrain({0, 0, 0}, {10, 0, 0}, false, 1.0, 0.2f);
  CEffectBeam* trail = drain->trail;
  while (InTable(drain)) h.Step(0.05);
  EXPECT_EQ(trail->points[trail->newest], D3DXVECTOR3(10, 0, 0));
}

// The flight turns fully towards the goal once speed × age reaches 1: after 0.5 s at speed 2
// a frame moves the head straight at the goal, while at speed 1 it still rises on its bulge.
TEST(Drain, TheTurnCompletesWhenTheFlightClockReachesOne) {
  for (double speed : {2.0, 1.0}) {
    SCOPED_TRACE(speed);
    EffectHarness h;
    auto* drain = new CDrain({0, 0, 0}, {40, 0, 0}, true, speed, 0.1f);
    while (drain->time < 0.55) h.Step(1.0 / 60);
    ASSERT_TRUE(InTable(drain));
    const D3DXVECTOR3 before = drain->head, toGoal = drain->goal - before;
    h.Step(1.0 / 60);
    const D3DXVECTOR3 moved = drain->head - before;
    const float along = D3DXVec3Dot(&moved, &toGoal) / (D3DXVec3Length(&moved) * D3DXVec3Length(&toGoal));
    if (speed == 2.0) {
      EXPECT_NEAR(along, 1, 1e-5f);
      EXPECT_NEAR(D3DXVec3Length(&moved), 1, 1e-4f);  // 60 units per second
    } else {
      EXPECT_LT(along, 0.9999f);
      EXPECT_GT(moved.y, 0);
    }
    h.RunToEnd(60, 5);
  }
}

// 13779: the six quick drains start param1 across (mirrored by the direction) and param2 up
// from the position and fly into it; their flight clock runs twice as fast.
TEST(Drain, QuickDrainsStartBesideThePositionOnTheDirectionsSide) {
  for (float direction : {1.0f, -1.0f}) {
    SCOPED_TRACE(direction);
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(13779, {1, 0, 1}, 2, 3, 1.5f);
    r.direction = direction;
    h.Create(r);
    for (const CDrain* drain : DrainsOf(h)) {
      EXPECT_EQ(drain->head, D3DXVECTOR3(1 + 3 * direction, 1.5f, 1));
      EXPECT_EQ(drain->goal, D3DXVECTOR3(1, 0, 1));
      EXPECT_EQ(drain->trail->points[0], drain->head);
    }
    EXPECT_TRUE(h.RunToEnd(60, 5));
  }
}

// The head: 0.7 × size × 6 on layer 5 with the tint's head colour and the lower left quarter
// of its picture, riding the trail (0.7 × size × 1.6 wide, points living 0.3 s).
TEST(Drain, HeadAndTrailTakeTheirTintAndSize) {
  EffectHarness h;
  auto* drain = new CDrain({0, 0, 0}, {5, 0, 0}, false, 1.0, 0.5f);
  ASSERT_NE(drain->headGlow, nullptr);
  EXPECT_EQ(drain->headGlow->start.colour, 0x78FF3CFFu);
  EXPECT_EQ(drain->headGlow->start.rect, D3DXVECTOR4(0, 0.5f, 0.5f, 1));
  EXPECT_NEAR(drain->headGlow->start.halfSize.x, 2.1f, 1e-6f);
  EXPECT_EQ(drain->headGlow->layer, 5);
  EXPECT_NEAR(drain->trail->width, 0.56f, 1e-6f);
  EXPECT_EQ(drain->trail->pointLife, 0.3);
  EXPECT_FALSE(drain->trail->fade);
  EXPECT_EQ(drain->layer, EffectLayerLogic);
  EXPECT_TRUE(h.RunToEnd(60, 5));
}

// 501 and 503: 120 flat particles from a disc of radius 2 × scale, starting 0.01 s apart and
// rising (1 to 1.25) × radius, in the tint's burst colour; then "ef077b".
TEST(Drain, TheGatheringBurstRisesFromItsDisc) {
  for (int number : {501, 503}) {
    SCOPED_TRACE(number);
    EffectHarness h;
    h.Create(EffectHarness::Request(number, {1, 0, 1}, 1.5f));
    EXPECT_EQ(h.Trace(), "ball_02*120 | ef077b");
    const float R = 3;
    for (std::size_t i = 0; i < h.Pieces().size(); ++i) {
      const RecordedPiece& p = h.Pieces()[i];
      EXPECT_EQ(p.kind, "CPrimitive");
      EXPECT_EQ(p.start.colour, number == 501 ? 0x5D3232C8u : 0x5D643296u);
      EXPECT_NEAR(p.delay, 0.01 * static_cast<double>(i), 1e-9);
      EXPECT_LE(std::hypot(p.start.position.x - 1, p.start.position.z - 1), R + 1e-4f);
      EXPECT_NEAR(p.start.halfSize.y, 2 * p.start.halfSize.x, 1e-6f);
      const float rise = p.At(p.life).position.y - p.start.position.y;
      EXPECT_GE(rise, R - 1e-4f);
      EXPECT_LE(rise, 1.25f * R + 1e-4f);
    }
    EXPECT_TRUE(h.RunToEnd(60, 3));
  }
}

}  // namespace
