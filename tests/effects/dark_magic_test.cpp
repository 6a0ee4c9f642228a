// Dark magic: what each form gathers at once, that the burst comes exactly once when the clock
// reaches 2 s however the steps fall (landing before, on or past it, or one step across
// everything), what each form's burst makes, and the small holes' disc facing the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/dark_magic.h"
#include "effects/black_hole.h"
#include "effects/effect_harness.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"

namespace {

using namespace efEffect;

// Dark-magic controllers in the effect table now.
int LiveControllers() {
  int n = 0;
  for (int i = 0; i < g_effectList.Count(); ++i) n += dynamic_cast<const CDarkMagic*>(g_effectList.At(i)) != nullptr;
  return n;
}

std::vector<double> Repeat(double step, int count) { return std::vector<double>(static_cast<std::size_t>(count), step); }

TEST(DarkMagic, EachFormGathersGlowsAndMotesAtOnce) {
  struct Case {
    int number;
    const char* trace;
  } cases[] = {
      {1500, "ball_05*32 ball_03*32 | ef075 ef109"},
      {1501, "ball_05*32 ball_03*32 | ef075 ef109"},
      {1502, "ball_05*32 ball_03*32 | ef075 ef109 ef104"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {1, 0, 2}, 2.0f)), nullptr);
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.Cues().front().volume, 90);
    int glows = 0, pale = 0;
    double lastMote = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_FALSE(p.depthTest);
      EXPECT_EQ(p.layer, p.texture == "ball_03" ? 6 : 5);
      pale += p.texture == "ball_03";
      if (p.life == 2.0) {
        ++glows;
        EXPECT_DOUBLE_EQ(p.delay, 0.6);
      } else {
        lastMote = std::max(lastMote, p.delay);
      }
    }
    EXPECT_EQ(glows, 4);
    EXPECT_EQ(pale, 32);
    EXPECT_NEAR(lastMote, 59 * 1.4 / 60, 1e-9);  // the motes stream in over 1.4 s
  }
}

// The burst's ring appears in the one step that takes the clock to 2.0 s or past it, and never
// again; the controller is gone after it.
TEST(DarkMagic, BurstsExactlyOnceWhereverTheStepsLand) {
  struct Case {
    const char* name;
    std::vector<double> steps;  // after the first frame, whose update has no step
  } cases[] = {
      {"64ths land on 2.0 s", Repeat(1.0 / 64, 200)},
      {"60ths pass it", Repeat(1.0 / 60, 200)},
      {"halves land on it", Repeat(0.5, 8)},
      {"0.3 s jumps from 1.8 s to 2.1 s", Repeat(0.3, 12)},
      {"1.9 s then a step past it", {1.9, 0.2, 0.2, 0.2}},
      {"one step across everything", {30.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    h.Create(EffectHarness::Request(1501, {0, 0, 0}, 1.0f));
    h.Step(1.0 / 64);
    EXPECT_EQ(LiveControllers(), 1);
    h.ClearRecords();
    double clock = 0;
    int burstAt = -1;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      h.Step(c.steps[i]);
      clock += c.steps[i];
      const int rings = h.CountPieces("circle_11");
      if (clock < 2.0) { EXPECT_EQ(rings, 0) << "at " << clock; }
      if (rings == 1 && burstAt < 0) burstAt = static_cast<int>(i);
      EXPECT_LE(rings, 1) << "at " << clock;
    }
    ASSERT_GE(burstAt, 0);
    double before = 0;
    for (int i = 0; i < burstAt; ++i) before += c.steps[static_cast<std::size_t>(i)];
    EXPECT_LT(before, 2.0);
    EXPECT_GE(before + c.steps[static_cast<std::size_t>(burstAt)], 2.0);
    EXPECT_EQ(h.CountEffects("CBlackHole"), 17);
    EXPECT_EQ(LiveControllers(), 0);
  }
}

TEST(DarkMagic, EachFormBurstsWithItsHolesFlashAndCues) {
  struct Case {
    int number;
    const char* trace;  // the burst alone
    int holes;
  } cases[] = {
      {1500, "circle_11*1 | ef098 ef153 ef073", 0},
      {1501, "circle_11*1 | ef098 ef153 ef073 ef931 ef077b", 16},
      {1502, "circle_11*1 circle_04*1 | ef098 ef153 ef073 ef931 ef077b ef044 ef082 ef147", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const float scale = 2.0f, R = 2.5f * scale;
    const D3DXVECTOR3 P(1, 0, 2);
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, P, scale));
    h.Step(0);
    h.ClearRecords();
    h.Step(2.0);
    EXPECT_EQ(h.Trace(), c.trace);
    ASSERT_EQ(h.CountEffects("CBlackHole"), c.holes + 1);
    const RecordedEffect& centre = h.Effects().back();
    EXPECT_EQ(centre.position, P);
    EXPECT_FLOAT_EQ(static_cast<const CBlackHole*>(centre.effect)->radius, R);
    // The small holes lie on the disc through P that faces the camera, each 0.05 s later.
    for (int e = 0; e < c.holes; ++e) {
      const RecordedEffect& hole = h.Effects()[static_cast<std::size_t>(e)];
      const D3DXVECTOR3 offset = hole.position - P;
      EXPECT_NEAR(D3DXVec3Dot(&offset, &g_effectView.direction), 0.0f, 1e-4f);
      EXPECT_LE(D3DXVec3Length(&offset), R + 1e-4f);
      EXPECT_NEAR(hole.time, -0.05 * e, 1e-9);
    }
    EXPECT_TRUE(h.RunToEnd(30, 10));
  }
}

// Looking straight down or up, the disc is the ground plane; sideways it stands upright.
TEST(DarkMagic, TheHoleDiscFacesTheViewDirection) {
  const D3DXVECTOR3 views[] = {{0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, -0.8f, 0}, {0, 0.8f, -0.6f}};
  for (const D3DXVECTOR3& V : views)
    for (float a : {0.0f, 1.0f, 2.5f, 4.0f}) {
      const D3DXVECTOR3 o = OffsetFacing(V, a, 3.0f);
      EXPECT_NEAR(D3DXVec3Length(&o), 3.0f, 1e-4f);
      EXPECT_NEAR(D3DXVec3Dot(&o, &V), 0.0f, 1e-4f) << V.x << " " << V.y << " " << V.z << " " << a;
    }
}

}  // namespace
