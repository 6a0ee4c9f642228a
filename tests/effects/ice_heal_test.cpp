// The ice spells, the glaciation and the heals: what each makes per step, the cues that
// sound once, the shatter of a crystal without a shard base, and the heal's phase change
// and stop switch. Without a device the crystal meshes cannot be built, so crystals are
// counted by the star sparkle each one brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "effects/effect_harness.h"
#include "effects/glaciation.h"
#include "effects/heal.h"
#include "effects/ice_spells.h"
#include "graphics/d3d_application.h"

namespace {

using namespace efEffect;

int CountCues(const EffectHarness& h, const std::string& name) {
  return static_cast<int>(std::count_if(h.Cues().begin(), h.Cues().end(),
                                        [&](const RecordedCue& c) { return c.name == name; }));
}

// Steps of `dt` until no effect is left (the pieces may play on); the clock then.
double RunEffectsOut(EffectHarness& h, double dt, double limit = 5) {
  while (h.LiveEffects() > 0 && h.Clock() < limit) h.Step(dt);
  return h.Clock();
}

CEffect* FindEffect(const EffectHarness& h, const std::string& kind) {
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == kind) return const_cast<CEffect*>(e.effect);
  return nullptr;
}

TEST(Glaciation, BigStepsNeverMakeMoreThan25Crystals) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13770, {0, 0, 1}, 1));
  EXPECT_EQ(h.CountEffects("CGlaciation"), 1);
  h.Step(0);    // the table's first update of a new effect has no step
  h.Step(0.3);  // 30 ticks of 0.01 s
  EXPECT_EQ(h.CountPieces("cross_01"), 25);  // one sparkle per crystal
  EXPECT_EQ(h.CountPieces("wind_00"), 6);    // two swirls at 0.1, 0.2 and 0.3 s
  h.Step(0.35);  // starts before 0.6 s and ends after it: swirls up to 0.6 s
  EXPECT_EQ(h.CountPieces("cross_01"), 25);
  EXPECT_EQ(h.CountPieces("wind_00"), 12);
  h.Step(0.2);
  EXPECT_EQ(h.CountPieces("wind_00"), 12);
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "cross_01") {
      EXPECT_EQ(p.start.colour, 0xFF6464C8u);
      EXPECT_FALSE(p.depthTest);
    }
}

TEST(Glaciation, ShatterCuesSoundOnceEvenWhenOneStepEndsIt) {
  for (double fps : {0.0, 60.0}) {
    SCOPED_TRACE(fps);
    EffectHarness h;
    h.Create(EffectHarness::Request(13771, {0, 0, 1}, 1));
    EXPECT_EQ(CountCues(h, "ef376"), 1);
    EXPECT_EQ(CountCues(h, "ef051"), 1);
    if (fps == 0) {
      h.Step(0.1);
      h.Step(3.5);  // jumps past 1.3 s and 3.2 s
      EXPECT_EQ(h.LiveEffects(), 0);
    } else {
      EXPECT_TRUE(h.RunToEnd(fps, 5));
      EXPECT_GE(h.Clock(), 3.2);
      EXPECT_LT(h.Clock(), 3.2 + 2 / fps);
    }
    for (const char* cue : {"ef095", "ef806", "ef803"}) EXPECT_EQ(CountCues(h, cue), 1) << cue;
    EXPECT_EQ(CountCues(h, "ef376"), 2);
  }
}

// 13721 raises the dome under the point the camera looks at (eight units down), at the
// request's depth less one, a little larger than 13770's.
TEST(Glaciation, TheViewsDomeStandsUnderTheCamerasLookAtPoint) {
  D3DApplication app;
  app.lookAt = D3DXVECTOR3(3, 5, 7);
  D3DApplication* const saved = g_d3dApp;
  g_d3dApp = &app;
  EffectHarness h;
  h.Create(EffectHarness::Request(13721, {100, 100, 2}, 10));
  g_d3dApp = saved;
  ASSERT_EQ(h.CountEffects("CGlaciation"), 1);
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CGlaciation") {
      EXPECT_FLOAT_EQ(e.position.x, 3);
      EXPECT_FLOAT_EQ(e.position.y, -3);
      EXPECT_FLOAT_EQ(e.position.z, 1);
      ASSERT_NE(e.effect, nullptr);
      EXPECT_FLOAT_EQ(static_cast<const efEffect::CGlaciation*>(e.effect)->scale, 1.3f);
    }
}

TEST(Glaciation, DomeDirectionsAreUnitRings) {
  const auto& d = IceDomeDirections();
  EXPECT_EQ(d[0], D3DXVECTOR3(0, 1, 0));
  for (const D3DXVECTOR3& v : d) EXPECT_NEAR(D3DXVec3Length(&v), 1.0f, 1e-5f);
  EXPECT_NEAR(d[1].y, std::sin(67.5f * D3DX_PI / 180), 1e-5f);
  EXPECT_NEAR(d[24].y, 0.0f, 1e-6f);
  EXPECT_NEAR(d[19].x, std::cos(20 * D3DX_PI / 180), 1e-5f);
}

TEST(Glaciation, ClustersMakeFiveOrNineCrystalsWithTheirCues) {
  struct Case {
    int number, crystals;
    std::vector<std::string> delayed;
  };
  const Case cases[] = {{1200, 5, {"ef095", "ef376"}}, {1201, 9, {"ef095", "ef376", "ef806"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 6)), nullptr);
    EXPECT_EQ(h.CountPieces("cross_01"), c.crystals);
    EXPECT_EQ(h.CountPieces("wind_00"), 4 * c.crystals);
    EXPECT_EQ(h.CountPieces("ball_02"), 3 * c.crystals);
    // The glows live as long as their crystal: 0.80 s down by 0.01 s per crystal.
    std::vector<double> lives;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "ball_02" && p.start.colour == 0x406464C8u) lives.push_back(p.life);
    ASSERT_EQ(lives.size(), static_cast<size_t>(c.crystals));
    for (int m = 0; m < c.crystals; ++m) EXPECT_NEAR(lives[m], 0.8 - 0.01 * m, 1e-9);
    std::vector<std::string> delayed;
    for (const RecordedCue& cue : h.Cues()) {
      if (cue.delay > 0) {
        EXPECT_DOUBLE_EQ(cue.delay, 0.8);
        delayed.push_back(cue.name);
      }
    }
    EXPECT_EQ(delayed, c.delayed);
    EXPECT_EQ(h.Cues().size(), c.delayed.size() + 2);
  }
}

TEST(IceSpells, ShardBaseZeroThrowsNoGlintsAndZeroSizedShards) {
  struct Case {
    bool needle;
    std::uint32_t base;
    int glints, shards;
  };
  const Case cases[] = {{true, 0, 0, 4}, {true, 3, 2, 4}, {false, 0, 0, 0}, {false, 3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.needle << " " << c.base);
    EffectHarness h;
    auto* model = new CEffectModel(SEffectModelParam{}, 5, 1.0);
    model->user = c.base;
    model->current = {1, 2, 3};
    EXPECT_FALSE(c.needle ? ShatterIceNeedle(model) : ShatterIceCrystal(model));
    delete model;
    EXPECT_EQ(h.CountPieces("cross_00"), c.glints);
    EXPECT_EQ(h.CountPieces("ice_01"), c.shards);
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "ice_01") {
        EXPECT_EQ(p.start.halfSize.x == 0, c.base == 0);
        EXPECT_EQ(p.start.position, D3DXVECTOR3(1, 2, 3));
        EXPECT_LE(p.delay, 0.15);
      }
      if (p.texture == "cross_00") {
        EXPECT_EQ(p.kind, "CBBAfter");
        EXPECT_EQ(p.start.colour >> 24, 0u);  // the alpha comes from the pulse track
        const D3DXVECTOR3 end = p.At(p.life).position;
        if (c.needle) {
          EXPECT_GE(end.y, 2.0f);  // biased upward
        }
      }
    }
  }
}

TEST(IceSpells, NeedleCountAndSide) {
  struct Case {
    float param1;
    int needles;
    float side;  // where the second needle's glows stand from the first position
  };
  const Case cases[] = {{0, 1, 0}, {3, 3, 1}, {-2, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param1);
    EffectHarness h;
    CEffect* row = h.Create(EffectHarness::Request(13719, {0, 0, 0}, 2, c.param1));
    ASSERT_NE(row, nullptr);
    // The first frame's step is 0, so the clock runs one frame ahead of the row.
    EXPECT_NEAR(RunEffectsOut(h, 0.01), (c.needles - 1) * 0.18 + 0.8 + 0.01, 0.011);
    EXPECT_EQ(CountCues(h, "ef051"), c.needles);
    EXPECT_GE(CountCues(h, "ef095"), 1);
    EXPECT_EQ(h.CountPieces("ball_02"), 2 * c.needles);
    EXPECT_EQ(h.CountPieces("wind_00"), 2 * c.needles);
    if (c.needles > 1) {
      float x = 0;
      int seen = 0;
      for (const RecordedPiece& p : h.Pieces())
        if (p.texture == "ball_02" && ++seen == 3) x = p.start.position.x;
      EXPECT_EQ(x > 0 ? 1.0f : -1.0f, c.side);
    }
  }
}

TEST(IceSpells, PillarAndBlizzard) {
  {
    EffectHarness h;
    CEffect* holder = h.Create(EffectHarness::Request(13773, {0, 0, 0}, 1));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(h.CountEffects("CIceNeedle"), 18);
    EXPECT_TRUE(h.RunToEnd(100, 3));
    EXPECT_EQ(CountCues(h, "ef051"), 18);
  }
  {
    EffectHarness h;
    CEffect* blizzard = h.Create(EffectHarness::Request(13720, {0, 0, 1}, 4, 0));
    ASSERT_NE(blizzard, nullptr);
    EXPECT_EQ(blizzard->position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(h.CountPieces("circle_11"), 1);
    EXPECT_EQ(h.Cues().size(), 3u);
    h.Step(1.0 / 60);
    EXPECT_EQ(h.LiveEffects(), 0);  // life 0: over at the first update
  }
  {
    EffectHarness h;
    h.Create(EffectHarness::Request(13720, {0, 0, 1}, 4, 0.5));
    h.Step(0);
    h.Step(0.1);
    EXPECT_EQ(h.CountPieces("spark_ball"), 40);  // four streaks per 0.01 s
    EXPECT_EQ(h.CountPieces("ball_02"), 10);     // one flake per 0.01 s
    EXPECT_TRUE(h.RunToEnd(60, 2));
  }
}

TEST(Heal, SpiralThenBurstThenSparkles) {
  EffectHarness h;
  h.Create(EffectHarness::Request(2000, {0, 0, 0}, 1, 3, 0));
  EXPECT_EQ(CountCues(h, "ef071"), 1);
  h.Step(0);
  h.Step(0.8);  // crosses 0.7 s: the spiral ends with w clamped, then the burst
  EXPECT_EQ(h.CountPieces("cross_00"), 2 * 40 + 32);
  EXPECT_EQ(CountCues(h, "ef108"), 1);
  const RecordedPiece* last = nullptr;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "cross_00" && p.start.position.y < 5.0f - 1e-4f) last = &p;
  ASSERT_NE(last, nullptr);
  // The last spiral crosses stand on the axis 5 units up (spread 1).
  const RecordedPiece& top = h.Pieces()[79];
  EXPECT_NEAR(top.start.position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(top.start.position.y, 5.0f, 1e-4f);
  EXPECT_EQ(top.start.colour >> 24, 0u);
  EXPECT_TRUE(h.RunToEnd(100, 3));
  EXPECT_EQ(h.CountPieces("cross_01"), 6);  // three sparkle steps of two
  EXPECT_EQ(CountCues(h, "ef108"), 1);
}

TEST(Heal, NoSparklesOrBallsOnlyEndEarly) {
  struct Case {
    int number;
    float param1;
    int crosses, balls;
  };
  const Case cases[] = {{2001, 0, 2 * 35 + 32, 0}, {507, 5, 0, 2 * 35}, {508, 5, 0, 2 * 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1, c.param1, 0));
    EXPECT_NEAR(RunEffectsOut(h, 0.02), 0.72, 0.021);
    EXPECT_EQ(CountCues(h, "ef108"), 0);
    EXPECT_EQ(h.CountPieces("cross_01"), 0);
    EXPECT_NEAR(h.CountPieces("cross_00"), c.crosses, 2);
    EXPECT_NEAR(h.CountPieces("ball_05"), c.balls, 2);
  }
}

TEST(Heal, StopEndsAtTheNextUpdateAndNonZeroClearsIt) {
  EffectHarness h;
  h.Create(EffectHarness::Request(2000, {0, 0, 0}, 1, 10, 2));
  auto* heal = dynamic_cast<CHeal*>(FindEffect(h, "CHeal"));
  ASSERT_NE(heal, nullptr);
  EXPECT_FLOAT_EQ(heal->spread, 2.0f);
  h.Step(0);
  h.Step(0.1);
  const int made = static_cast<int>(h.Pieces().size());
  heal->SetAlpha(0);
  heal->SetAlpha(5);  // cleared again
  h.Step(0.1);
  EXPECT_GT(static_cast<int>(h.Pieces().size()), made);
  heal->SetAlpha(0);
  const int before = static_cast<int>(h.Pieces().size());
  h.Step(0.1);
  EXPECT_EQ(static_cast<int>(h.Pieces().size()), before);
  EXPECT_EQ(h.LiveEffects(), 0);
}

TEST(Heal, SimpleHealIsReturnedAndEndsAt04) {
  EffectHarness h;
  CEffect* heal = h.Create(EffectHarness::Request(30010, {0, 0, 0}, 1));
  ASSERT_NE(heal, nullptr);
  heal->SetPosition({2, 0, 0});
  EXPECT_NEAR(RunEffectsOut(h, 0.01), 0.41, 0.011);
  EXPECT_NEAR(h.CountPieces("cross_00"), 40, 1);
  EXPECT_EQ(h.CountPieces("cross_01"), 4);  // two sparkle steps of two
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "cross_00") {
      EXPECT_EQ(p.start.colour, 0x005050F0u);
    }
}

}  // namespace
