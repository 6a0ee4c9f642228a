// The spells' mesh pieces with a device, so that their cones are built: the combo's four
// collapsing pillars and three spreading cones, which glow at the foot and are clear at the
// top; the strongest shot's shock tubes along its flight; the rotating hit's two cones
// turning in opposite directions.
#include <gtest/gtest.h>

#include <vector>

#include "effects/effect_harness.h"
#include "effects/rotate_hit.h"
#include "framework/effect/effect_model.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

class SpellModelsGpu : public GpuTest {};

std::vector<const CEffectModel*> Models(const EffectHarness& h) {
  std::vector<const CEffectModel*> out;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CEffectModel") out.push_back(static_cast<const CEffectModel*>(e.effect));
  return out;
}

TEST_F(SpellModelsGpu, ComboPillarsAndConesGlowAtTheFoot) {
  EffectHarness h;
  h.Create(EffectHarness::Request(1000, {0, 0, 0}, 2, 1));
  h.Step(0);
  h.Step(0.45);
  const auto models = Models(h);
  ASSERT_EQ(models.size(), 7u);
  int pillars = 0, cones = 0;
  for (const CEffectModel* m : models) {
    EXPECT_EQ(m->start.top >> 24, 0u);  // clear at the top
    EXPECT_EQ(m->start.position, D3DXVECTOR3(0, 0.3f, 0));
    if (m->start.scale.y == 8) {  // 4k
      ++pillars;
      EXPECT_EQ(m->start.bottom, 80u << 24 | 0xC86432u);  // colour A, alpha × 0.8
      EXPECT_EQ(m->scaleChannel.p1, D3DXVECTOR3(2, 0, 2));
    } else {
      ++cones;
      EXPECT_EQ(m->start.bottom, 75u << 24 | 0xC83232u);  // colour B, alpha × 0.625
      EXPECT_EQ(m->scaleChannel.p1, D3DXVECTOR3(5.2f, 1, 5.2f));
    }
  }
  EXPECT_EQ(pillars, 4);
  EXPECT_EQ(cones, 3);
}

TEST_F(SpellModelsGpu, TheStrongestShotLeavesShockTubesAlongItsFlight) {
  EffectHarness h;
  EffectRequest r = EffectHarness::Request(706, {0, 0, 0}, 1, 0.5f);
  r.target = {8, 0, 0};
  h.Create(r);
  // Each tube is read in the frame that made it: the early ones are gone by the end.
  struct Tube {
    int axisMode;
    D3DXVECTOR3 axis;
    SEffectModelParam start;
  };
  std::vector<Tube> tubes;
  EXPECT_TRUE(h.RunToEnd(64, 3, h.ReadNewEffects("CEffectModel", [&](const RecordedEffect& e) {
    const auto* m = static_cast<const CEffectModel*>(e.effect);
    tubes.push_back({m->axisMode, m->axis, m->start});
  })));
  // One tube with every trail tick that still has a tick ahead of the arrival (16 of them),
  // each beside its three wake streaks.
  EXPECT_EQ(tubes.size(), 16u);
  EXPECT_EQ(h.CountPieces("effect06"), 3 * 16);
  for (const Tube& m : tubes) {
    EXPECT_EQ(m.axisMode, 1);
    EXPECT_NEAR(m.axis.x, 1.0f, 1e-4f);  // a straight shot along +x
    EXPECT_EQ(m.start.top >> 24, 0x96u);
    EXPECT_EQ(m.start.bottom >> 24, 0x64u);
    EXPECT_EQ(m.start.scale, D3DXVECTOR3(0, 6, 0));
  }
}

TEST_F(SpellModelsGpu, RotatingHitConesTurnInOppositeDirections) {
  EffectHarness h;
  SpawnRotateHit({0, 0, 0}, 2, 0.3, 0xC8FF6446u);
  const auto models = Models(h);
  ASSERT_EQ(models.size(), 2u);
  EXPECT_FLOAT_EQ(models[0]->angleChannel.p1, -models[1]->angleChannel.p1);
  EXPECT_GT(models[0]->angleChannel.p1, 0.9f);
  for (const CEffectModel* m : models) {
    EXPECT_EQ(m->start.top, 0xFFFF6446u);
    EXPECT_EQ(m->start.bottom, 50u << 24 | 0xFF6446u);
    EXPECT_EQ(m->life, 0.6);
  }
}

}  // namespace
