// The wind, ground-flame and fire-projectile spells: when each effect ends, the timing of
// the flame columns under start delays, the fan of the burst's shards, the tornado's column
// and drift, and the sonic strike's streaks, bursts and pulses.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "effects/effect_harness.h"
#include "effects/fire_projectiles.h"
#include "effects/ground_flame.h"
#include "effects/wind.h"
#include "framework/effect/effect_registry.h"

namespace {

using namespace efEffect;

constexpr double kFps = 64;
constexpr double kStep = 1.0 / kFps;

// When effects end: table effects by the frame they leave the table, returned ones by the
// local time at which their update says false.
TEST(FireWindSpells, LifetimesAndEnds) {
  struct Case {
    const char* name;
    int number;
    D3DXVECTOR3 position;
    float facing, param1, param2;
    double end;
  };
  const Case kCases[] = {
      {"sonic strike ends at its second pulse", 1300, {0, 1, 0}, 1, 0, 0, 0.6},
      {"triple sonic strike too", 1301, {0, 1, 0}, 1, 0, 0, 0.6},
      {"tornado lives 15 / 5 s", 1302, {0, 0, 0}, 1, 0, 0, 3.0},
      {"flame row of three", 13717, {0, 0, 0}, 1, 3, 0, 1.0},
      {"flame row running back", 13743, {0, 0, 0}, 1, -2, 0, 0.9},
      {"flame row of none ends at once", 13766, {0, 0, 0}, 1, 0.5f, 0, 0.0},
      {"shot speed 0 time 0 takes 20 and 1 s", 13716, {0, 2, 0}, 1, 0, 0, 1.0},
      {"straight shot flies its time", 13782, {0, 2, 0}, -1, 10, 2, 2.0},
      {"arched shot flies time / 10", 13812, {0, 2, 0}, 1, 10, 5, 0.5},
      {"arched shot outlives its flight while its flames burn", 13813, {0, 2, 0}, 1, 10, 5, 1.4},
      {"fire ball speed 0 takes 20: 1 s", 13730, {0, 2, 0}, 1, 0, 0, 1.0},
      {"fire ball flies speed / 20 whatever its time", 13733, {0, 2, 0}, 1, 40, 0.1f, 2.0},
      {"rotating fire ball 3 s", 13735, {0, 2, 0}, 1, -0.25f, 0, 3.0},
      {"breath down to the ground at 20 per second", 13736, {0, 2, 0}, 1, 0.25f, 0, 2.0 / (20 * std::sqrt(0.5))},
      {"level breath flies its segment in 1 s", 13737, {0, 2, 0}, 1, 0, 0, 1.0},
      {"rising breath too", 13737, {0, 2, 0}, -1, -0.25f, 0, 1.0},
      {"breath from the ground ends at once", 13736, {0, 0, 0}, 1, 0.25f, 0, 0.0},
      {"burst: bolt |y| / 18 s then 1.5 s of shards", 13738, {0, 1.8f, 0}, 1, 0.5f, 0, 1.6},
      {"burst from the ground splits at once", 13742, {0, 0, 0}, -1, 0.3f, 1, 1.5},
      {"level burst still ends", 13740, {0, 1.8f, 0}, 1, 0, 0, 1.6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(c.number, c.position, 1, c.param1, c.param2);
    r.direction = c.facing;
    const EffectRegistration* entry = FindEffectCreator(c.number);
    ASSERT_NE(entry, nullptr);
    CEffect* e = CreateEffect(r);
    double end = -1;
    if (entry->returned) {
      ASSERT_NE(e, nullptr);
      EXPECT_FALSE(InTable(e));
      end = RunOwnedToEnd(h, e);
    } else {
      EXPECT_EQ(e, nullptr);
      ASSERT_FALSE(h.Effects().empty());
      const CEffect* made = h.Effects().front().effect;
      ASSERT_TRUE(InTable(made));
      for (double clock = 0; clock < 10; clock += kStep) {
        h.Step(kStep);
        if (!InTable(made)) {
          end = clock;  // its last update ran at the clock before this frame's step
          break;
        }
      }
    }
    // Within a frame either way: the burst's shards take the step of the frame that splits it.
    EXPECT_GE(end, c.end - kStep - 1e-6);
    EXPECT_LE(end, c.end + 2 * kStep + 1e-6);
  }
}

struct ColumnTimes {
  std::vector<double> clocks;  // harness clock when each emitter was made
  std::vector<D3DXVECTOR3> feet;
};
ColumnTimes Columns(const EffectHarness& h) {
  ColumnTimes out;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CFlame") {
      out.clocks.push_back(e.frame);
      out.feet.push_back(e.position);
    }
  return out;
}

TEST(GroundFlame, ColumnsEveryTenthOfASecondFromTheClocksZero) {
  for (double delay : {0.0, 0.25}) {
    SCOPED_TRACE(delay);
    EffectHarness h;
    auto* row = new CGroundFlame({2, 0, 0}, 0xC8C85032u, 3, false, -delay, 1, 1);
    EXPECT_FALSE(InTable(row));
    EXPECT_NEAR(RunOwnedToEnd(h, row), 1.0, 2 * kStep);
    ColumnTimes c = Columns(h);
    ASSERT_EQ(c.clocks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      // The row's clock passes (i + 1) × 0.1 s after the delay; frame k ends at clock k / 64
      // and the first update (or the one that ends the delay) has step 0.
      const double due = delay + 0.1 * static_cast<double>(i + 1);
      EXPECT_GE(c.clocks[i] * kStep, due);
      EXPECT_LT(c.clocks[i] * kStep, due + 2 * kStep + 1e-9);
      EXPECT_NEAR(c.feet[i].x, 2 + 1.5f * static_cast<float>(i), 1e-5f);
      EXPECT_NEAR(c.feet[i].y, 0.3f, 1e-6f);
    }
    EXPECT_EQ(h.CountPieces("wind_00"), 12);  // two pairs of swirls per column
    int cues = 0;
    for (const RecordedCue& q : h.Cues()) cues += q.name == "ef064";
    EXPECT_EQ(cues, 3);
  }
}

TEST(GroundFlame, ALargeStepMakesColumnsThatStayInStep) {
  EffectHarness h;
  auto* row = new CGroundFlame({0, 0, 0}, 0xC8C85032u, 4, true, 0, -1, 2);
  row->time = 0;
  EXPECT_TRUE(row->Update(0));  // a first update at 0 with step 0 makes nothing
  EXPECT_TRUE(row->columns.empty());
  row->time = 0.25;
  EXPECT_TRUE(row->Update(0.25));
  ASSERT_EQ(row->columns.size(), 2u);
  EXPECT_NEAR(row->columns[0]->time, 0.25, 1e-9);
  EXPECT_NEAR(row->columns[1]->time, 0.15, 1e-9);
  // Strong: 20 % wider and taller, full height after a quarter of the 0.8 s life.
  EXPECT_NEAR(row->columns[0]->halfSize.x, 1.2f * 2, 1e-5f);
  EXPECT_NEAR(row->columns[0]->halfSize.y, 1.5f * 1.2f * 2, 1e-5f);
  EXPECT_LT(row->columns[1]->halfSize.y, 1.5f * 1.2f * 2);
  EXPECT_EQ(Columns(h).feet.at(1).x, -3.0f);  // runs towards -x
  row->time = 0.5;
  EXPECT_TRUE(row->Update(0.25));
  EXPECT_EQ(row->made, 4u);
  int closing = 0;
  for (const RecordedCue& q : h.Cues()) closing += q.name == "ef063";
  EXPECT_EQ(closing, 1);
  std::vector<float> rects;
  row->GetOutlineRects(&rects);
  EXPECT_EQ(rects.size(), 16u);
  delete row;
}

TEST(GroundFlame, NegativeCountRunsTheOtherWay) {
  EffectHarness h;
  EffectRequest r = EffectHarness::Request(13717, {0, 0, 0}, 1, -3);
  auto* row = dynamic_cast<CGroundFlame*>(CreateEffect(r));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->count, 3u);
  EXPECT_EQ(row->direction, -1.0f);
  EXPECT_FALSE(row->strong);
  delete row;
}

TEST(FireShot, FlamesRiseAsTheArchedShotLands) {
  EffectHarness h;
  EffectRequest r = EffectHarness::Request(13813, {0, 3, 0}, 2, 10, 5);  // 0.5 s, raise 5
  auto* shot = dynamic_cast<CFireShoot*>(CreateEffect(r));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->to.y, 0.0f);  // an arched shot lands on the ground
  EXPECT_NEAR(shot->to.x, 5.0f, 1e-5f);
  EXPECT_EQ(shot->flames.Count(), 2u);
  // Muzzle smoke: eight puffs without the depth test, then the shot's trail.
  int muzzle = 0;
  for (const RecordedPiece& p : h.Pieces()) muzzle += p.texture == "smoke" && !p.depthTest && p.kind == "CBillboard";
  EXPECT_EQ(muzzle, 8);
  RunOwnedToEnd(h, shot);
  ColumnTimes c = Columns(h);
  ASSERT_EQ(c.clocks.size(), 6u);  // two rows of three
  EXPECT_GE(c.clocks[0] * kStep, 0.5 - 1e-9);
  EXPECT_LE(c.clocks[0] * kStep, 0.5 + 3 * kStep);
  EXPECT_NEAR(c.feet[0].x, 5.0f, 1e-5f);
  EXPECT_NEAR(c.feet[1].x, 5.0f, 1e-5f);
  EXPECT_NEAR(c.feet[2].x, 5.0f + 1.5f, 1e-5f);  // the rows run both ways at half size
  EXPECT_NEAR(c.feet[3].x, 5.0f - 1.5f, 1e-5f);
}

TEST(FireBurst, EightShardsFanOutAtEitherOffset) {
  std::set<int> offsets;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    EffectHarness h(seed);
    auto* burst = dynamic_cast<CFireBurst*>(CreateEffect(EffectHarness::Request(13739, {1, 0, 4}, 1, 0.25f, 0)));
    ASSERT_NE(burst, nullptr);
    h.ClearRecords();
    burst->time = 0;
    EXPECT_TRUE(burst->Update(0));  // a bolt of length 0 and life 0 splits at once
    EXPECT_FALSE(burst->mainBolt);
    ASSERT_EQ(burst->shards.size(), 8u);
    std::vector<double> angles;
    for (const RecordedPiece& p : h.Pieces())
      if (p.kind == "CBBAfter") {
        const D3DXVECTOR3 d = p.At(p.life).position - p.start.position;
        EXPECT_NEAR(std::hypot(d.x, d.y), 30, 1e-3);
        angles.push_back(std::atan2(d.y, d.x));
      }
    ASSERT_EQ(angles.size(), 8u);
    const double first = std::remainder(angles[0], 2 * D3DX_PI);
    const int offset = std::lround(first * 8 / D3DX_PI);
    EXPECT_TRUE(offset == 0 || offset == 1);
    offsets.insert(offset);
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_NEAR(std::remainder(angles[i] - first - static_cast<double>(i) * D3DX_PI / 4, 2 * D3DX_PI), 0, 1e-4);
    delete burst;
  }
  EXPECT_EQ(offsets.size(), 2u);  // both fans occur
}

TEST(FireBurst, CutInGroupWhenAsked) {
  EffectHarness h;
  CEffect* plain = CreateEffect(EffectHarness::Request(13738, {0, 1, 0}, 1, 0.5f, 0));
  CEffect* cutIn = CreateEffect(EffectHarness::Request(13738, {0, 1, 0}, 1, 0.5f, 1));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(cutIn, nullptr);
  EXPECT_EQ(plain->updateMask, CEffect::kUpdateNormal);
  EXPECT_EQ(cutIn->updateMask, CEffect::kUpdateGroup2);
  EXPECT_FALSE(g_effectSpawnGroup2);
  delete plain;
  delete cutIn;
}

TEST(FireBall, PathsOfTheFamily) {
  EffectHarness h;
  auto* ball = dynamic_cast<CFireBall*>(CreateEffect(EffectHarness::Request(13731, {1, 2, 3}, 1, 10, 0.5f)));
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->from, D3DXVECTOR3(1, 2, 2));
  EXPECT_NEAR(ball->to.x, 6.0f, 1e-5f);  // 10 × 0.5 along the facing; the end keeps z
  EXPECT_EQ(ball->to.z, 3.0f);
  EXPECT_DOUBLE_EQ(ball->flight, 0.5);
  delete ball;
  for (float start : {0.25f, -0.25f}) {
    auto* spiral = dynamic_cast<CFireBall*>(CreateEffect(EffectHarness::Request(13735, {0, 2, 0}, 1, start)));
    ASSERT_NE(spiral, nullptr);
    spiral->carrier->time = 0.75;  // a quarter of its turn
    spiral->carrier->Update(0);
    const D3DXVECTOR3 p = spiral->carrier->position - D3DXVECTOR3(0, 2, 0);
    // From π/2 (or -π/2) a quarter turn on: anticlockwise for a start ≥ 0, else clockwise.
    EXPECT_NEAR(std::hypot(p.x, p.y), 5 * 0.25f, 1e-4f);
    EXPECT_NEAR(p.x, -5 * 0.25f, 1e-4f);
    delete spiral;
  }
}

TEST(Tornado, ColumnCirclesItsAxisAndDrifts) {
  for (float drift : {0.0f, 0.5f}) {
    SCOPED_TRACE(drift);
    EffectHarness h;
    auto* tornado = new CTornado({1, 0, 2}, 5, 0, drift, 1);
    EXPECT_TRUE(InTable(tornado));
    std::vector<const RecordedPiece*> pieces;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "wind_00") pieces.push_back(&p);
    ASSERT_EQ(pieces.size(), 120u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const RecordedPiece& p = *pieces[i];
      EXPECT_EQ(p.layer, 2);
      EXPECT_EQ(p.kind, "CPrimitive");
      EXPECT_FALSE(p.depthTest);
      EXPECT_GE(p.life, 0.9 * 3 - 1e-6);
      EXPECT_LE(p.life, 1.1 * 3 + 1e-6);
      const CBillboard end = p.At(p.life);
      const D3DXVECTOR3 off = end.position - D3DXVECTOR3(1 + 15 * drift, 2.4f * static_cast<float>(i) / 120, 1);
      const float radius = std::hypot(off.x, off.z);
      EXPECT_LE(radius, 0.2f + 1e-4f);
      EXPECT_NEAR(off.y, 0, 1e-4f);
      if (i == 0) { EXPECT_NEAR(radius, 0, 1e-5f); }  // on the axis at the foot
      if (i == 60) { EXPECT_NEAR(radius, 0.2f, 1e-4f); }  // widest at mid-height
    }
    std::vector<float> rects;
    tornado->GetOutlineRects(&rects);
    EXPECT_EQ(rects.size(), 4u);
    EXPECT_EQ(tornado->carrier->life, 3.0);
    delete tornado;
  }
}

TEST(WindSonic, StreaksBurstsAndPulses) {
  for (int number : {1300, 1301}) {
    SCOPED_TRACE(number);
    EffectHarness h;
    CreateEffect(EffectHarness::Request(number, {0, 1, 0}, 1));
    h.Step(0);
    h.Step(0.5);  // one step over many 0.015 s marks: never more than 24 streaks
    EXPECT_EQ(h.CountPieces("wind_03"), 24);
    h.Run(1.0, kFps);
    EXPECT_EQ(h.CountPieces("wind_03"), 24);
    int extra = 0, pulses = 0;
    for (const RecordedCue& q : h.Cues()) {
      extra += q.name == "ef044";
      pulses += q.name == "ef061";
    }
    EXPECT_EQ(pulses, 2);
    EXPECT_EQ(extra, number == 1301 ? 2 : 0);
    // Three hit bursts 0.18 s apart, or one.
    std::set<long> delays;
    for (const RecordedPiece& p : h.Pieces()) delays.insert(std::lround(p.delay * 100));
    EXPECT_EQ(delays.count(18) + delays.count(36), number == 1301 ? 2u : 0u);
    if (number == 1300) { EXPECT_LT(*delays.rbegin(), 18); }
  }
}

}  // namespace
