// Spell pieces on the offscreen device: an effect light lights geometry through the device's
// light array with the range and attenuations its level gives (dark at level 0), and a popup
// draws its digits in the screen layer.
#include <gtest/gtest.h>

#include <bit>

#include "effects/effect_lights.h"
#include "effects/spell_registry.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect_quad_fixture.h"

namespace {

using namespace efEffect;

class SpellDraw : public EffectQuadTest {
 protected:
  // A square of half size 2 at z = 0 facing the camera, lit by the device's lights only.
  std::uint32_t DrawLitSquare() {
    struct V {
      float x, y, z, nx, ny, nz;
    } quad[4] = {{-2, 2, 0, 0, 0, -1}, {2, 2, 0, 0, 0, -1}, {-2, -2, 0, 0, 0, -1}, {2, -2, 0, 0, 0, -1}};
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTexture(0, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    return Pixel(kWidth / 2, kHeight / 2) & 0xFF;
  }

  // The square lit by a light of that intensity at that level, two units in front of it.
  int LitCentre(float intensity, float level) {
    const float white[4] = {1, 1, 1, 1};
    auto* light = new CLight({0, 0, -2}, white, nullptr, 1.0, intensity);
    light->time = level;  // fade-in 1 s: the level is the local time
    light->Update(0);
    ApplyEffectLights();
    const int lit = static_cast<int>(DrawLitSquare());
    delete light;
    return lit;
  }
};

TEST_F(SpellDraw, EffectLightsFollowTheirAttenuations) {
  // Every corner is sqrt(12) from the light, at an angle whose cosine is 2 / sqrt(12); with
  // range 10 pi^2, attenuations 1, 2 pi / 100 and the same, the square is lit about 29%.
  const int bright = LitCentre(10, 1);
  EXPECT_NEAR(bright, 75, 10);
  const int dim = LitCentre(10, 0.2f);  // intensity 2: attenuations 25 times larger
  EXPECT_LT(dim, 12);
  EXPECT_GT(dim, 0);
  EXPECT_EQ(LitCentre(10, 0), 0);  // level 0: range 0, out of reach
  EXPECT_EQ(DrawLitSquare(), 0u);         // a deleted light leaves the device's light array
}

TEST_F(SpellDraw, APopupDrawsItsDigitsInTheScreenLayer) {
  RegisterSpellEffects();
  g_effectView.Update();
  EffectRequest r;
  r.number = 11004;
  r.param1 = std::bit_cast<float>(std::int32_t{8});
  CreateEffect(r);
  UpdateEffects(0);  // the popup spawns its digit and ends
  UpdateEffects(0);  // the batcher of the screen layer has run once: it draws from now on
  g_effectView.Update();
  DrawEffects(8, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFFu, 0xFFFFFFu);  // white, untextured here
  EXPECT_EQ(Pixel(2, 2) & 0xFFFFFFu, 0u);
}

}  // namespace
