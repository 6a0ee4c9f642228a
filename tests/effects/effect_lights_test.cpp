// Effect lights: the level timeline of a light driven by its auto light (fade-in, hold, a
// fade-out that starts from the level reached), the Direct3D attenuations that follow from
// the level, and the field fade's life.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "effects/effect_harness.h"
#include "effects/effect_lights.h"

using namespace efEffect;

namespace {

constexpr double kStep = 1.0 / 64;  // exact in binary: local times are whole 64ths
const float kWhite[4] = {1, 0.5f, 0.25f, 1};

TEST(EffectLights, LevelTimelineOfAnAutoLight) {
  EffectHarness h;
  // Fade in over 8 frames, hold until 24 frames, fade out over 16.
  CAutoLight* timer = SpawnAutoLight({1, 2, 3}, kWhite, 2.0f, 0.125, 0.25, 0.25);
  ASSERT_NE(timer, nullptr);
  ASSERT_EQ(h.Lights().size(), 1u);
  const CLight* light = h.Lights()[0];
  EXPECT_EQ(light->light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(light->light.Position.x, 1);
  EXPECT_EQ(light->light.Diffuse.g, 0.5f);
  EXPECT_EQ(light->light.Ambient.b, 0.25f);
  EXPECT_EQ(light->light.Falloff, 1.0f);
  EXPECT_EQ(light->light.Attenuation1, FLT_MAX);  // dark until its first level
  EXPECT_EQ(light->layer, 16);
  // Frame k runs at local time (k - 1) / 64: the first update of an effect has step 0.
  const struct {
    int frame;
    float level;
  } rows[] = {
      {1, 0.0f},  {5, 0.5f},      {9, 1.0f},      {20, 1.0f}, {24, 1.0f},
      {25, 0.9375f},  // the fade-out begins at the level reached and has run one step
      {33, 0.4375f}, {40, 0.0f},
  };
  int frame = 0;
  for (const auto& row : rows) {
    while (frame < row.frame) {
      h.Step(kStep);
      ++frame;
    }
    ASSERT_EQ(h.Lights().size(), 1u) << row.frame;
    light = h.Lights()[0];
    EXPECT_FLOAT_EQ(light->level, row.level) << row.frame;
    const float intensity = row.level * 2.0f;
    if (intensity == 0) {
      EXPECT_EQ(light->light.Range, 0.0f) << row.frame;
      EXPECT_EQ(light->light.Attenuation0, FLT_MAX) << row.frame;
    } else {
      const float pi = static_cast<float>(M_PI);
      EXPECT_NEAR(light->light.Range, intensity * pi * pi, 1e-4f) << row.frame;
      EXPECT_EQ(light->light.Attenuation0, 1.0f) << row.frame;
      EXPECT_NEAR(light->light.Attenuation1, 2 * pi / (intensity * intensity), 1e-4f) << row.frame;
      EXPECT_FLOAT_EQ(light->light.Attenuation2, light->light.Attenuation1) << row.frame;
    }
  }
  h.Step(kStep);  // past the fade-out: the light ends and leaves the list
  EXPECT_TRUE(h.Lights().empty());
  EXPECT_EQ(h.LiveEffects(), 0);
}

TEST(EffectLights, ALightWithoutFadeInStaysDarkAndEndsWhenItsFadeOutStarts) {
  EffectHarness h;
  ASSERT_NE(SpawnAutoLight({0, 0, 0}, kWhite, 3.0f, 0.0, 0.25, 0.25), nullptr);
  for (int k = 0; k < 16; ++k) {
    h.Step(kStep);
    ASSERT_EQ(h.Lights().size(), 1u);
    EXPECT_EQ(h.Lights()[0]->light.Attenuation1, FLT_MAX) << k;
  }
  h.Step(kStep);  // the fade-out starts at level 0: it is over at once
  EXPECT_TRUE(h.Lights().empty());
}

TEST(EffectLights, AnEarlyFadeOutContinuesFromTheLevelReached) {
  EffectHarness h;
  // The fade-out starts halfway through the fade-in.
  ASSERT_NE(SpawnAutoLight({0, 0, 0}, kWhite, 1.0f, 0.5, -0.25, 0.25), nullptr);
  float before = 0;
  for (int k = 0; k < 16; ++k) {
    h.Step(kStep);
    before = h.Lights().at(0)->level;
  }
  EXPECT_FLOAT_EQ(before, 0.46875f);  // 15 / 64 of a 0.5 s fade-in
  h.Step(kStep);
  const float after = h.Lights().at(0)->level;
  EXPECT_LT(after, before);
  EXPECT_NEAR(after, before - 0.0625f, 1e-6f);  // no jump up to 1
  EXPECT_TRUE(h.RunToEnd(64, 1));
}

TEST(EffectLights, AZeroLengthFadeOutStillEndsTheLight) {
  EffectHarness h;
  ASSERT_NE(SpawnAutoLight({0, 0, 0}, kWhite, 1.0f, 0.125, 0.125, 0.0), nullptr);
  EXPECT_TRUE(h.RunToEnd(64, 1));
  EXPECT_TRUE(h.Lights().empty());
}

TEST(EffectLights, DestroyingTheLightFirstLeavesTheTimerHarmless) {
  EffectHarness h;
  CAutoLight* timer = SpawnAutoLight({0, 0, 0}, kWhite, 1.0f, 0.125, 0.125, 0.125);
  ASSERT_NE(timer, nullptr);
  delete const_cast<CLight*>(h.Lights().at(0));
  EXPECT_EQ(timer->light, nullptr);
  EXPECT_TRUE(h.RunToEnd(64, 1));
}

TEST(EffectLights, FieldFadeLivesItsDelayPlusItsDuration) {
  EXPECT_EQ(SpawnFieldFade(0, 0.5f, 0), nullptr);
  const struct {
    double duration, delay;
    int frames;  // frames it lives at 64 per second (the first at local time 0)
  } rows[] = {{0, 0.25, 17}, {0.25, 0, 17}, {0.25, 0.25, 33}};
  for (const auto& row : rows) {
    EffectHarness h;
    CFieldFade* fade = SpawnFieldFade(row.duration, 0.5f, row.delay);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->layer, 16);
    EXPECT_EQ(fade->startLevel, 1.0f);
    int frames = 0;
    while (h.LiveEffects() > 0 && frames < 200) {
      h.Step(kStep);
      ++frames;
    }
    EXPECT_EQ(frames, row.frames) << row.duration << " " << row.delay;
  }
}

}  // namespace
