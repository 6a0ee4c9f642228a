// Sprites drawn by the graphics device: blend modes, mirroring, rotation and scale in 2D;
// billboards, upright and lit sprites in 3D; ground shadows.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "graphics/sprite/sprite_light.h"
#include "sprite_draw_fixture.h"

namespace {

class SpriteDraw : public SpriteDrawFixture {
 protected:
  // "quad.png" under textures of the given blend modes; pattern p draws texture p whole,
  // with the sprite's origin at (offsetX, offsetY) of the picture.
  void PutModes(const std::string& name, std::vector<std::int32_t> modes, std::int16_t offsetX = 0,
                std::int16_t offsetY = 0) {
    PutQuadrantPicture("quad.png");
    SpriteFileContents c;
    c.version = sprite_format::FindVersion("SPA5");
    for (std::size_t i = 0; i < modes.size(); ++i) {
      c.textures.push_back({"quad.png", modes[i]});
      SpritePartRecord p;
      p.texture = p.pattern = static_cast<std::uint16_t>(i);
      p.sourceWidth = p.sourceHeight = 16;
      p.offsetX = offsetX;
      p.offsetY = offsetY;
      c.parts.push_back(p);
    }
    Put("sprite/" + name + ".spr", Bytes(c));
  }
  ISprite* At(const char* name, std::uint32_t pattern, float x, float y, std::int32_t blend = 5) {
    ISprite* s = ISprite::Create(name);
    EXPECT_NE(s, nullptr) << LogText();
    if (!s) return nullptr;
    s->pattern = pattern;
    s->offset[0] = x;
    s->offset[1] = y;
    s->blendOverride = blend;
    s->flags = kSpriteVisible;
    return s;
  }
};

TEST_F(SpriteDraw, BlendModesOfTexturesAndOverrides) {
  Open(64, 32);
  PutModes("modes", {0, 2, 3, 4});
  for (std::uint32_t p = 0; p < 4; ++p) At("modes", p, 16.0f * p, 0);
  At("modes", 1, 0, 16, 5);   // the texture's own additive mode
  At("modes", 3, 16, 16, 0);  // override 0 over mode 4: normal blending
  At("modes", 2, 32, 16, 4);  // mode 3 holds against override 4
  At("modes", 0, 48, 16, 2);  // override 2 over a normal texture: additive
  DrawAllScreenSprites();
  const struct {
    int x, y;
    std::uint32_t colour;
  } expected[] = {
      {2, 2, 0xFFFF0000u},    // normal: red
      {18, 2, 0xFFFF8080u},   // additive: grey + red
      {34, 2, 0xFF008080u},   // darkened by the source colour: grey x (1 - red)
      {50, 2, 0xFF404040u},   // target x its own inverse
      {2, 18, 0xFFFF8080u},   {18, 18, 0xFFFF0000u}, {34, 18, 0xFF008080u}, {50, 18, 0xFFFF8080u},
  };
  // Colour only: the darkening modes blend the target's alpha away as well.
  for (const auto& e : expected) EXPECT_EQ(Pixel(e.x, e.y) & 0xFEFEFEu, e.colour & 0xFEFEFEu) << e.x << "," << e.y;
  ExpectGolden("blend_modes.png");

  // Drawn sprites are not drawn again until the next step clears their flags.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  DrawAllScreenSprites();
  EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
  StepAllSprites(0);
  DrawAllScreenSprites();
  EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
}

TEST_F(SpriteDraw, MirroringRotationAndScale) {
  Open(64, 64);
  PutModes("quad", {0});
  At("quad", 0, 8, 8);
  At("quad", 0, 56, 8)->flags |= kSpriteMirrorX;
  ISprite* turned = At("quad", 0, 8, 40);
  turned->angle = D3DX_PI / 4;
  ISprite* big = At("quad", 0, 64, 64);
  big->flags |= kSpriteMirrorX | kSpriteMirrorY;
  big->scale[0] = big->scale[1] = 1.5f;
  DrawAllScreenSprites();
  EXPECT_EQ(Pixel(9, 9), 0xFFFF0000u);
  EXPECT_EQ(Pixel(41, 9), 0xFF00FF00u);  // left-right mirror: green comes first
  EXPECT_EQ(Pixel(54, 9), 0xFFFF0000u);
  EXPECT_EQ(Pixel(41, 41) & 0xFFFFFFu, 0xC0C0C0u);  // both mirrors: the half-white quadrant at top left
  EXPECT_EQ(big->bounds.left, 40);
  EXPECT_EQ(big->bounds.bottom, 64);
  ExpectGolden("mirror_rotate_scale.png");
}

// Measuring places the sprite as a draw would, marks it drawn, and leaves the device alone:
// no pixel, and no program for a state the frame may never draw with.
TEST_F(SpriteDraw, MeasuringGivesTheDrawnRectangleAndDrawsNothing) {
  Open(32, 32);
  PutModes("quad", {0});
  ISprite* s = At("quad", 0, 8, 4);
  s->scale[0] = 1.5f;
  const std::uint32_t before = Pixel(9, 5);
  const std::size_t programs = device->FixedFunctionProgramCount();
  s->Measure();
  EXPECT_EQ(s->bounds.left, 8);
  EXPECT_EQ(s->bounds.top, 4);
  EXPECT_EQ(s->bounds.right, 32);
  EXPECT_EQ(s->bounds.bottom, 20);
  EXPECT_EQ(s->drawn, 1);
  EXPECT_EQ(Pixel(9, 5), before);
  EXPECT_EQ(device->FixedFunctionProgramCount(), programs);
  // Drawn for real, the same rectangle and the picture.
  const RECT measured = s->bounds;
  s->Draw(true);
  EXPECT_EQ(s->bounds.left, measured.left);
  EXPECT_EQ(s->bounds.bottom, measured.bottom);
  EXPECT_EQ(Pixel(9, 5), 0xFFFF0000u);
  EXPECT_GT(device->FixedFunctionProgramCount(), programs);
}

TEST_F(SpriteDraw, BillboardsUprightAndLitSpritesInTheScene) {
  Open(96, 64);
  SetCamera();
  PutModes("feet", {0}, -8, -16);   // origin at the bottom centre
  PutModes("waist", {0}, -8, -8);   // origin in the middle: upright parts split there
  auto place = [&](const char* name, float x, std::uint32_t extra) {
    ISprite* s = At(name, 0, 0, 0);
    s->mode = kSpriteModeDungeon;
    s->pixelsPerUnit = 8;
    s->position[0] = x;
    s->position[1] = -1;
    s->flags |= extra;
    return s;
  };
  place("feet", -4, 0);
  place("waist", 0, kSpriteUpright);
  ISprite* lit = place("feet", 4, kSpriteLit);
  lit->colour = 0xFFFFFFFFu;
  D3DLIGHT9 light;
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
  light.Direction = {0.0f, -1.0f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawAllDungeonSprites(5);
  EXPECT_EQ(Pixel(44, 45), 0xFF0000FFu);  // the upright sprite's lower half stands at the centre
  ExpectGolden("billboard_upright_lit.png");
}

TEST_F(SpriteDraw, DepthCullingAndTransparentSpritesDrawNothing) {
  Open(32, 32);
  SetCamera();
  PutModes("feet", {0}, -8, -16);
  ISprite* s = At("feet", 0, 0, 0);
  s->mode = kSpriteModeDungeon;
  s->pixelsPerUnit = 4;
  // The anchor lies beyond the far plane; pulled towards the camera the quad would show.
  s->position[2] = 100;
  s->scale[2] = 20;
  const std::vector<std::uint32_t> empty = Frame();
  s->Draw3D(5);
  EXPECT_EQ(Frame(), empty);
  s->flags |= kSpriteNoDepthCull;
  s->Draw3D(5);
  EXPECT_NE(Frame(), empty);

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
  s->flags &= ~kSpriteNoDepthCull;
  s->position[2] = 0;
  s->scale[2] = 0;
  s->colour = 0x00FFFFFFu;
  s->Draw3D(5);
  s->DrawShadow(0, 255);
  EXPECT_EQ(Frame(), empty);
  // Pass 2 holds only additive parts.
  s->colour = 0xFFFFFFFFu;
  s->Draw3D(2);
  EXPECT_EQ(Frame(), empty);
  s->Draw3D(0);
  EXPECT_NE(Frame(), empty);
}

TEST_F(SpriteDraw, StackingPushesEveryPointBackByItsOwnHeight) {
  Open(96, 64);
  SetCamera();
  PutModes("feet", {0}, -8, -16);  // two units tall above its anchor
  auto widest = [&](float y) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ISprite* s = At("feet", 0, 0, 0);
    s->mode = kSpriteModeDungeon;
    s->pixelsPerUnit = 8;
    s->depthStep = 10;
    s->position[1] = y;
    s->Draw3D(5);
    const auto f = Frame();
    delete s;
    int most = 0;
    for (int row = 0; row < 64; ++row) {
      int n = 0;
      for (int x = 0; x < 96; ++x) n += f[row * 96 + x] != 0xFF000000u;
      most = std::max(most, n);
    }
    return most;
  };
  // Mirror images about the eye's height: the lower one stands nearer, so it looks wider.
  // Stacking by the height above the anchor alone would draw both the same.
  const int below = widest(-2), above = widest(0);
  EXPECT_GT(below, above + 3);
  EXPECT_GT(above, 0);
}

TEST_F(SpriteDraw, GroundShadowsLieFlatAndMoveAwayAsTheSpriteRises) {
  Open(64, 64);
  const D3DXVECTOR3 eye(0, 8, -8), at(0, 0, 0), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetProjection(D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  D3D_UpdateTransforms();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  PutModes("feet", {0, 5}, -8, -16);
  ISprite* low = At("feet", 0, 0, 0);
  low->pixelsPerUnit = 4;
  low->position[0] = -3;
  ISprite* high = At("feet", 0, 0, 0);
  high->pixelsPerUnit = 4;
  high->position[0] = 3;
  high->position[1] = 10;  // raised: its shadow moves 2 units away in -z
  low->DrawShadow(0, 255);
  high->DrawShadow(0, 128);
  ISprite* bright = At("feet", 1, 0, 0);  // a part of mode 5 casts no shadow
  const std::vector<std::uint32_t> before = Frame();
  bright->DrawShadow(0, 255);
  EXPECT_EQ(Frame(), before);
  ExpectGolden("ground_shadows.png");
}

TEST(SpriteLight, NormalsFollowTheEyeAndTheWeightedLights) {
  const D3DXVECTOR3 point(0, 0, 0), eye(0, 0, -10);
  auto near = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
  };
  // No light: the normal points at the eye.
  EXPECT_TRUE(near(SpriteLightNormal({}, point, eye), D3DXVECTOR3(0, 0, -1)));
  D3DLIGHT9 above;
  above.Type = D3DLIGHT_DIRECTIONAL;
  above.Diffuse = {1, 1, 1, 1};
  above.Direction = {0, -1, 0};
  const float s = std::sqrt(0.5f);
  EXPECT_TRUE(near(SpriteLightNormal({above}, point, eye), D3DXVECTOR3(0, s, s)));
  // A dark light, or a point light out of range, does not count.
  D3DLIGHT9 dark = above;
  dark.Diffuse = {0, 0, 0, 1};
  D3DLIGHT9 far;
  far.Type = D3DLIGHT_POINT;
  far.Diffuse = {1, 1, 1, 1};
  far.Position = {0, 50, 0};
  far.Range = 10;
  far.Attenuation0 = 1;
  EXPECT_TRUE(near(SpriteLightNormal({dark, far}, point, eye), D3DXVECTOR3(0, 0, -1)));
  // A light shining from the eye lights the sprite facing the eye.
  D3DLIGHT9 fromEye = above;
  fromEye.Direction = {0, 0, 1};
  EXPECT_TRUE(near(SpriteLightNormal({fromEye}, point, eye), D3DXVECTOR3(0, 0, -1)));
  // Two lights: the heavier one leads, the other pulls by half its relative weight.
  D3DLIGHT9 side = above;
  side.Direction = {1, 0, 0};
  side.Diffuse = {0.5f, 0.5f, 0.5f, 1};
  const D3DXVECTOR3 both = SpriteLightNormal({side, above}, point, eye);
  EXPECT_GT(both.y, 0.5f);
  EXPECT_LT(both.x, -0.05f);  // towards the side light, which shines along +x
  EXPECT_NEAR(D3DXVec3Length(&both), 1.0f, 1e-5f);
}

}  // namespace
