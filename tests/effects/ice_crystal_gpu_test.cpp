// The ice crystals with a device, so that their meshes are built: the dome makes 25 crystal
// models however large the step, all shatter together with their glints, and the middle
// needle column of the pillar stands upright.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/effect_harness.h"
#include "effects/ice_spells.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

class IceCrystalGpu : public GpuTest {};

TEST_F(IceCrystalGpu, DomeGrows25CrystalsThatShatterTogether) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13770, {0, 0, 1}, 1));
  h.Step(0);
  h.Step(0.3);
  EXPECT_EQ(h.CountEffects("CEffectModel"), 25);
  EXPECT_EQ(h.CountPieces("ball_02"), 50);  // two glows per crystal
  // A new crystal's first frame in the effect table has no step, so they run one frame late.
  while (h.Clock() < 1.3 - 1.5 / 60) h.Step(1.0 / 60);
  EXPECT_EQ(h.CountEffects("CEffectModel"), 25);
  EXPECT_EQ(h.CountPieces("cross_00"), 0);
  h.Run(3.0 / 60, 60);  // past 1.3 s: every crystal shatters and throws two glints (shard base 17)
  EXPECT_EQ(h.CountPieces("cross_00"), 50);
}

TEST_F(IceCrystalGpu, MiddlePillarColumnStandsUpright) {
  EffectHarness h;
  h.Own(new CIceNeedle({0, 0, 0}, 1, false, 0, 0, 2));  // direction 0, size 2
  h.Step(0);
  int crystals = 0;
  for (const RecordedEffect& e : h.Effects()) {
    if (e.kind != "CEffectModel" || !e.effect) continue;
    const auto* m = static_cast<const CEffectModel*>(e.effect);
    ++crystals;
    EXPECT_EQ(m->axisMode, 1);
    EXPECT_NEAR(m->axis.x, 0.0f, 1e-6f);
    EXPECT_EQ(m->user, 4u);  // shard base: twice the size
  }
  EXPECT_EQ(crystals, 5);
}

}  // namespace
