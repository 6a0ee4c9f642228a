// Spell pieces on the offscreen device: an effect light lights geometry through the device's
// light array with the range and attenuations its level gives (dark at level 0), and a popup
// draws its digits in the screen layer.
#include <gtest/gtest.h>

#include <bit>

#include "effects/cut_in.h"
#include "effects/effect_lights.h"
#include "effects/spell_registry.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect_quad_fixture.h"
#include "graphics/d3d_texture.h"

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

  // A 64 x 64 picture: left half `left`, right half `right`.
  static D3DTexture* MakePicture(D3DCOLOR left, D3DCOLOR right) {
    D3DTexture* t = nullptr;
    EXPECT_EQ(D3D_CreateTexture(&t, 64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
    D3DLOCKED_RECT locked;
    if (t && SUCCEEDED(t->texture->LockRect(0, &locked, nullptr, 0))) {
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] = x < 32 ? left : right;
      t->texture->UnlockRect(0);
    }
    return t;
  }

  // The pixel at (x, y) of a cut-in of picture 1, side a, at local time t, drawn alone over
  // black (its speed-line bands taken away: untextured here, they would cover everything).
  std::uint32_t DrawCutIn(D3DTexture* picture, bool mirrored, double t, float visibility, int x, int y) {
    CCutIn cut(1, 0, visibility, mirrored);
    cut.Unregister();
    cut.bands[0].reset();
    cut.bands[1].reset();
    ++picture->refCount;
    cut.picture = picture;
    cut.screenScale = 0.05f;  // the picture's half size: 512 x 1.2 x 0.05 = 30.72 pixels
    cut.time = t;
    cut.Update(0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    cut.Draw();
    return Pixel(x, y) & 0xFFFFFFu;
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


TEST_F(SpellDraw, ACutInDrawsItsPictureMirroredAndFlashing) {
  D3DTexture* picture = MakePicture(0xFFFF0000u, 0xFF0000FFu);
  ASSERT_NE(picture, nullptr);
  // In the drift's middle the newest image stands at the centre, moved down by its offset
  // (250 x 1.2 x 0.05 = 15 pixels): it spans x 1 to 63 and y 16 to 78.
  const double drift = 4.0 / 15 + 0.3;
  EXPECT_EQ(DrawCutIn(picture, false, drift, 1, 8, 40), 0xFF0000u);
  EXPECT_EQ(DrawCutIn(picture, false, drift, 1, 56, 40), 0x0000FFu);
  EXPECT_EQ(DrawCutIn(picture, true, drift, 1, 8, 40), 0x0000FFu);
  EXPECT_EQ(DrawCutIn(picture, true, drift, 1, 56, 40), 0xFF0000u);
  EXPECT_EQ(DrawCutIn(picture, false, drift, 0, 8, 40), 0u);  // no visibility: nothing
  picture->Release();

  // A quarter into the exit the flash level is 0.25: the image is drawn again, added at four
  // times its colour by the flash level, so a grey picture turns brighter.
  D3DTexture* grey = MakePicture(0xFF606060u, 0xFF606060u);
  const double exit = 4.0 / 15 + 0.6 + 0.25 * 4.0 / 15;
  const std::uint32_t flashed = DrawCutIn(grey, false, exit, 1, 40, 24);
  const std::uint32_t plain = DrawCutIn(grey, false, drift, 1, 32, 40);
  EXPECT_NEAR(static_cast<int>(plain & 0xFF), 0x60, 2);
  EXPECT_GT(static_cast<int>(flashed & 0xFF), 0x60 + 64);
  grey->Release();
}

}  // namespace
