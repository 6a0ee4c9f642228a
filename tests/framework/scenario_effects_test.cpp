// The scenario's effect pass: only scene objects advance and draw; the mask comes back.
#include <gtest/gtest.h>

#include "framework/effect/effect.h"
#include "framework/effect/scenario_effects.h"

namespace {

struct Counter : CEffect {
  explicit Counter(unsigned mask) : CEffect(5) { updateMask = drawMask = mask; }
  bool Update(double step) override {
    advanced += step;
    return true;
  }
  bool Draw() override {
    ++draws;
    return true;
  }
  double advanced = 0;
  int draws = 0;
};

TEST(ScenarioEffects, OnlySceneObjectsAdvanceAndDrawInTheScenarioPass) {
  ResetEffects();
  auto* scene = new Counter(CEffect::kSceneObject);
  auto* battle = new Counter(CEffect::kUpdateNormal);
  for (int i = 0; i < 3; ++i) RunScenarioEffectPass(0.5);
  EXPECT_EQ(g_effectUpdateMask, 0xFFFFFFFFu);
  EXPECT_DOUBLE_EQ(scene->advanced, 1.0);  // the first update has step 0
  EXPECT_DOUBLE_EQ(battle->advanced, 0.0);
  DrawScenarioEffects();
  EXPECT_EQ(scene->draws, 1);
  EXPECT_EQ(battle->draws, 0);
  ResetEffects();
  g_effectDrawMask = 0xFFFFFFFFu;
}

}  // namespace
