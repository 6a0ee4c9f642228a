// Tween functions (envelope, arc, hop, rates) and the effect camera keys.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/effect/effect.h"
#include "framework/effect/effect_tween.h"

namespace {

using namespace velmora::easing;

// The envelope works on the share u = age / life: the eased value climbs until u reaches rise,
// holds the full start value until fall, then runs back to 0 at the end of the life.
TEST(EffectTween, EnvelopeRisesHoldsAndFalls) {
  const float start = 10, rise = 0.2f, fall = 0.7f;
  struct Case {
    double u;
    float expected;
  };
  // The ease gets the share of the current part, not of the whole life: 0.1 / 0.2 = 0.5 on the way
  // up and (1 - 0.85) / (1 - 0.7) = 0.5 on the way down.
  for (Case c : {Case{0.1, 10 * t_sin(0.5)}, Case{0.2, 10 * t_sin(1.0)}, Case{0.5, 10 * t_sin(1.0)},
                 Case{0.85, 10 * t_sin(0.5)}, Case{1.0, 0.0f}}) {
    float out = -1;
    TweenFloatEnvelope(&out, &start, c.u * 2.0, 2.0, t_sin, &rise, &fall);
    EXPECT_NEAR(out, c.expected, 1e-5f) << c.u;
  }
  // A fall that starts at the very end ends at 0 instead of dividing by zero.
  const float never = 1.0f;
  float out = -1;
  TweenFloatEnvelope(&out, &start, 2.0, 2.0, t_lerp, &rise, &never);
  EXPECT_EQ(out, 0.0f);
  TweenFloatEnvelope(&out, &start, 1.9, 2.0, t_lerp, &rise, &never);
  EXPECT_EQ(out, 10.0f);
}

// The return value says whether the flight goes on. Height 0 at u = 0 has to count as flying, or
// the arc would be over as it starts; the same height at u = 1 ends it.
TEST(EffectTween, ArcLeavesTheGroundAndEndsWhenItComesBack) {
  const D3DXVECTOR3 start(0, 0, 0), end(8, 0, 0), lift(0, 4, 0);
  D3DXVECTOR3 out;
  EXPECT_TRUE(TweenVec3Arc(&out, &start, 0.0, 1.0, nullptr, &end, &lift));  // still on the ground at u = 0
  EXPECT_TRUE(TweenVec3Arc(&out, &start, 0.5, 1.0, nullptr, &end, &lift));
  EXPECT_NEAR(out.x, 4.0f, 1e-5f);  // the midpoint
  EXPECT_NEAR(out.y, 4.0f, 1e-5f);
  EXPECT_TRUE(TweenVec3Arc(&out, &start, 0.25, 1.0, nullptr, &end, &lift));
  EXPECT_GT(out.y, 0.0f);
  EXPECT_FALSE(TweenVec3Arc(&out, &start, 1.0, 1.0, nullptr, &end, &lift));
  EXPECT_NEAR(out.x, 8.0f, 1e-5f);
  EXPECT_NEAR(out.y, 0.0f, 1e-5f);
}

// The y of move is the hop height, not a displacement: x and z end at start plus move, while y
// returns to 2. The peaks lie at u = 0.25 and 0.75, the second half as high.
TEST(EffectTween, HopCoversSeventyPercentInTheFirstHop) {
  const D3DXVECTOR3 start(1, 2, 3), move(10, 4, 20);
  D3DXVECTOR3 out;
  TweenVec3Hop(&out, &start, 0.5, 1.0, t_lerp, &move, nullptr);
  EXPECT_NEAR(out.x, 1 + 7.0f, 1e-5f);
  EXPECT_NEAR(out.z, 3 + 14.0f, 1e-5f);
  EXPECT_NEAR(out.y, 2.0f, 1e-5f);
  TweenVec3Hop(&out, &start, 0.25, 1.0, t_lerp, &move, nullptr);
  EXPECT_NEAR(out.y, 2 + 4.0f, 1e-5f);  // full height
  TweenVec3Hop(&out, &start, 0.75, 1.0, t_lerp, &move, nullptr);
  EXPECT_NEAR(out.y, 2 + 2.0f, 1e-5f);  // half height
  TweenVec3Hop(&out, &start, 1.0, 1.0, t_lerp, &move, nullptr);
  EXPECT_NEAR(out.x, 11.0f, 1e-5f);
  EXPECT_NEAR(out.y, 2.0f, 1e-4f);
}

TEST(EffectTween, PlainAndRateTweensInterpolateAndAZeroLifeStandsAtTheEnd) {
  const float from = 2, to = 6;
  float f = 0;
  TweenFloat(&f, &from, 0.5, 2.0, t_lerp, &to, nullptr);
  EXPECT_FLOAT_EQ(f, 3.0f);
  TweenFloat(&f, &from, 0.0, 0.0, t_lerp, &to, nullptr);
  EXPECT_FLOAT_EQ(f, 6.0f);
  const float rate = 3;
  TweenFloatRate(&f, &from, 2.0, 1.0, t_lerp, &rate, nullptr);
  EXPECT_FLOAT_EQ(f, 8.0f);  // the age itself, not a share of the life
  const D3DXVECTOR3 s(0, 0, 0), v(1, 0, 0), a(0, -2, 0);
  D3DXVECTOR3 out;
  // Position is v * t + a * t * t / 2 with the plain age t = 2: x = 1 * 2 and y = -2 * 4 / 2 = -4.
  // The life of 1 does not cut it short.
  TweenVec3Ballistic(&out, &s, 2.0, 1.0, t_lerp, &v, &a);
  EXPECT_FLOAT_EQ(out.x, 2.0f);
  EXPECT_FLOAT_EQ(out.y, -4.0f);
  const D3DXVECTOR4 c0(0, 0, 0, 0), c1(1, 2, 3, 4);
  D3DXVECTOR4 c;
  TweenVec4(&c, &c0, 1.0, 4.0, t_lerp, &c1, nullptr);
  EXPECT_EQ(c, D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_TRUE(TweenNone<float>(&f, &from, 0, 0, nullptr, nullptr, nullptr));
}

class CameraKeys : public ::testing::Test {
 protected:
  // The camera tween is a global, so it is emptied before and after each test. Each key holds one
  // value in all its elements, which lets a check on any index stand for the whole key.
  void SetUp() override {
    ResetEffectCameraTween();
    for (float v : {0.0f, 10.0f, 30.0f}) {
      EffectCameraKey k{};
      k.fill(v);
      g_effectCameraTween.keys.push_back(k);
    }
    g_effectCameraTween.times = {0.0, 0.5, 1.0};
    g_effectCameraTween.total = 1.0;
  }
  void TearDown() override { ResetEffectCameraTween(); }
};

TEST_F(CameraKeys, SamplingPicksTheSpanAndAboveTheLastTimeTheLastKey) {
  EffectCameraKey out{};
  SampleEffectCameraKeys(&out, 0.25);
  EXPECT_FLOAT_EQ(out[0], 5.0f);
  // Halfway through the second span, between 10 and 30; index 13 shows that later elements are
  // blended too.
  SampleEffectCameraKeys(&out, 0.75);
  EXPECT_FLOAT_EQ(out[13], 20.0f);
  SampleEffectCameraKeys(&out, 1.5);
  EXPECT_FLOAT_EQ(out[0], 30.0f);
  g_effectCameraTween.times = {0.0, 0.5, 0.9};
  SampleEffectCameraKeys(&out, 0.95);
  EXPECT_FLOAT_EQ(out[0], 30.0f);
  SampleEffectCameraKeys(&out, -1);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  // A total of 0 gives the last key at once, whatever the time asked for.
  g_effectCameraTween.total = 0;
  SampleEffectCameraKeys(&out, 0.25);
  EXPECT_FLOAT_EQ(out[0], 30.0f);
}

TEST_F(CameraKeys, TheUpdatePassAdvancesTheTweenUntilItsEndAndTheResetEmptiesIt) {
  g_effectCameraTween.duration = 1.0;
  UpdateEffects(0.25);
  EXPECT_FLOAT_EQ(g_effectCameraTween.sampled[0], 5.0f);
  // The age is now 1.25, past the duration of 1: the last key is sampled and the duration drops to
  // 0, which marks the tween as finished.
  UpdateEffects(1.0);
  EXPECT_FLOAT_EQ(g_effectCameraTween.sampled[0], 30.0f);
  EXPECT_EQ(g_effectCameraTween.duration, 0.0);
  // Users are counted: the first release leaves the keys in place, and only the one that brings
  // the count to 0 clears them.
  AddEffectCameraUser();
  AddEffectCameraUser();
  ReleaseEffectCameraUser();
  EXPECT_FALSE(g_effectCameraTween.keys.empty());
  ReleaseEffectCameraUser();
  EXPECT_TRUE(g_effectCameraTween.keys.empty());
}

TEST(EffectLights, RemovingALightTakesEveryEntryOfIt) {
  g_effectLights.clear();
  // Made-up addresses are enough because removal has to compare pointers and must not follow them.
  auto* a = reinterpret_cast<CEffect*>(0x10);
  auto* b = reinterpret_cast<CEffect*>(0x20);
  g_effectLights = {a, b, a};
  RemoveEffectLight(a);
  EXPECT_EQ(g_effectLights, (std::vector<CEffect*>{b}));
  g_effectLights.clear();
  EXPECT_EQ(GetEffectResources(), GetEffectResources());
}

}  // namespace
