/*
 * Updates and draws only scene objects, swapping the global update mask for the pass and restoring
 * it afterwards.
 */
#include "framework/effect/scenario_effects.h"

#include "framework/effect/effect.h"

void RunScenarioEffectPass(double step) {
  const unsigned saved = g_effectUpdateMask;
  g_effectUpdateMask = CEffect::kSceneObject;
  UpdateEffects(step);
  g_effectUpdateMask = saved;
}

void DrawScenarioEffects() { DrawEffects(5, CEffect::kSceneObject); }
