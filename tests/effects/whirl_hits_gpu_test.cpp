// The whirling hits' models: the rotate attack's two funnels turn two revolutions a second in
// opposite senses, fade to their rims and are drawn from both sides; the rotate blow's ring
// walls turn against each other and widen to 1.2 of its height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/whirl_hits.h"
#include "framework/effect/effect_model.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

class WhirlHitsGpu : public GpuTest {};

std::vector<const CEffectModel*> Models(const EffectHarness& h, const std::string& texture) {
  std::vector<const CEffectModel*> out;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CEffectModel" && e.texture == texture) out.push_back(static_cast<const CEffectModel*>(e.effect));
  return out;
}

TEST_F(WhirlHitsGpu, TheAttackFunnelsTurnApartAndAreDoubleSided) {
  EffectHarness h;
  const float s = 3.0f;
  h.Create(EffectHarness::Request(13786, {0, 0, 0}, s));
  const auto funnels = Models(h, "effect09");
  ASSERT_EQ(funnels.size(), 2u);
  const float r = s / 3;
  EXPECT_EQ(funnels[0]->start.scale, D3DXVECTOR3(r, 1.5f * r, r));
  EXPECT_EQ(funnels[1]->start.scale, D3DXVECTOR3(1.5f * r, r, 1.5f * r));
  EXPECT_FLOAT_EQ(funnels[0]->angleChannel.p1, 4 * D3DX_PI * 1.3f);
  EXPECT_FLOAT_EQ(funnels[1]->angleChannel.p1, -4 * D3DX_PI * 1.3f);
  for (const CEffectModel* m : funnels) {
    EXPECT_EQ(m->cull, 0);
    EXPECT_EQ(m->axisMode, 0);
    EXPECT_EQ(m->start.top, 0x00C84132u);
    EXPECT_EQ(m->start.bottom, 0xC8C84132u);
    EXPECT_DOUBLE_EQ(m->life, 1.3);
  }
  EXPECT_EQ(Models(h, "effect01").size(), 2u);  // the rotate hit's cones
}

TEST_F(WhirlHitsGpu, TheBlowWallsTurnApartAndWiden) {
  EffectHarness h;
  const float s = 2.0f;
  h.Create(EffectHarness::Request(13809, {0, 0, 0}, s));
  const auto walls = Models(h, "effect01");
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_FLOAT_EQ(walls[0]->angleChannel.p1, -walls[1]->angleChannel.p1);
  for (const CEffectModel* m : walls) {
    EXPECT_EQ(m->start.top, 0xFF3232C8u);
    EXPECT_EQ(m->start.bottom, 0x323232C8u);
    EXPECT_EQ(m->scaleChannel.p1, D3DXVECTOR3(1.2f * s, 0.15f * s, 1.2f * s));
  }
  EXPECT_EQ(Models(h, "effect06").size(), 2u);  // the flat ring models
}

}  // namespace
