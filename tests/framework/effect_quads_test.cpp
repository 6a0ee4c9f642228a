// Effect quads: colour helpers, channel life and hold bits, sprite cells, projection of
// billboards and triangles, the behind-camera skip, layer-6 premultiplying and fog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effect_quad_fixture.h"

namespace {

// Fractions are cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F and 0.25 * 255 = 63.75 gives 0x3F,
// while a negative component becomes 0. Premultiplying scales red, green and blue by alpha / 255
// and keeps the alpha, so red 255 at alpha 128 becomes 128.
TEST(EffectQuadColours, ColourOvershootSaturatesAndLayerSixPremultiplies) {
  struct Case {
    float r, g, b, a;
    D3DCOLOR expected;
  } cases[] = {
      {1, 0, 0, 1, 0xFFFF0000u},
      {1.2f, 0.5f, 0, 1, 0xFFFF7F00u},  // overshoot stays at 255 (no wrap to 50)
      {-0.3f, 0, 0.25f, 0.5f, 0x7F00003Fu},
      {0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToD3DColor(c.r, c.g, c.b, c.a), c.expected) << c.r;
  EXPECT_EQ(PremultiplyAlpha(0x80FF0000u), 0x80800000u);
  EXPECT_EQ(PremultiplyAlpha(0xFF123456u), 0xFF123456u);
  EXPECT_EQ(PremultiplyAlpha(0x00FFFFFFu), 0u);
}

TEST(EffectQuadColours, FogFactorByMode) {
  EffectFog linear{true, D3DFOG_LINEAR, 10, 20, 0x00336699u};
  // Linear fog gives (20 - 15) / (20 - 10) = 0.5, cut to 0x7F. The factor goes into the alpha
  // byte, and the colour passed in supplies the rest.
  EXPECT_EQ(GetFogFactor(linear, 15, 0x00336699u), 0x7F336699u);
  EXPECT_EQ(GetFogFactor(linear, 5, 0), 0xFF000000u);
  // Past the end the factor is 0, and it replaces the alpha 0x12 that came with the colour.
  EXPECT_EQ(GetFogFactor(linear, 25, 0x12345678u), 0x00345678u);
  EffectFog exp{true, D3DFOG_EXP, 0.1f, 0, 0};
  EXPECT_EQ(GetFogFactor(exp, 0, 0) >> 24, 255u);
  // For the exponential modes the third field is the density: 0.1 * 10 = 1 gives 255 / e, cut to
  // 93. The squared mode gives the same here because 1 squared is 1.
  EXPECT_EQ(GetFogFactor(exp, 10, 0) >> 24, static_cast<D3DCOLOR>(255 / std::exp(1.0)));
  EffectFog exp2{true, D3DFOG_EXP2, 0.1f, 0, 0};
  EXPECT_EQ(GetFogFactor(exp2, 10, 0) >> 24, static_cast<D3DCOLOR>(255 / std::exp(1.0)));
  EffectFog none{true, 0, 0, 0, 0};
  // Without a fog mode the colour comes back untouched, its alpha included.
  EXPECT_EQ(GetFogFactor(none, 10, 0xAB000000u), 0xAB000000u);
  EffectFog flat{true, D3DFOG_LINEAR, 10, 10, 0};  // start = end: no division by 0
  EXPECT_EQ(GetFogFactor(flat, 5, 0) >> 24, 255u);
  EXPECT_EQ(GetFogFactor(flat, 15, 0) >> 24, 0u);
}

// A tween that ends its channel at the first call by returning false.
bool StopAtOnce(D3DXVECTOR4*, const D3DXVECTOR4*, double, double, easing_t, const void*, const void*) { return false; }

TEST(EffectQuadChannels, LifeEndsTheQuadUnlessAHeldChannelStillRuns) {
  const SBillboardParam p(0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0xFF000000u, D3DXVECTOR4(0, 0, 1, 1));
  CBillboard plain(1.0, p, 0);
  plain.halfSizeChannel.tween = TweenVec2;
  plain.halfSizeChannel.p1 = D3DXVECTOR2(2, 2);
  plain.time = 0.5;
  EXPECT_TRUE(plain.Update(0));
  // Halfway from 1 to 2.
  EXPECT_FLOAT_EQ(plain.halfSize.x, 1.5f);
  plain.time = 1.0;
  EXPECT_FALSE(plain.Update(0));
  EXPECT_FLOAT_EQ(plain.halfSize.x, 1.5f);  // the last drawn value is the last update's

  CBillboard held(1.0, p, 0);
  // The time is past the life, so only the hold bit could keep the quad going. The channel stops
  // during this same update and the hold falls with it, so the update already returns false.
  held.colourChannel.tween = StopAtOnce;
  held.hold = CBillboard::kHoldColour;
  held.time = 1.5;
  EXPECT_FALSE(held.Update(0));

  CBillboard forever(1.0, p, 0);
  forever.hold = CBillboard::kHoldAlpha;  // an empty alpha channel never clears its bit
  forever.time = 5;
  EXPECT_TRUE(forever.Update(0));
  // Asked twice, because a hold that was dropped during the first update would show only in the
  // second.
  EXPECT_TRUE(forever.Update(0));
}

TEST(EffectQuadChannels, ColourAndAlphaChannelsWriteTheCurrentColour) {
  const SBillboardParam p(0, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0x80FF0000u, D3DXVECTOR4(0, 0, 1, 1));
  CBillboard q(1.0, p, 0);
  q.colourChannel.tween = TweenVec4Rate;
  // The parameter is a rate added to the start: at 0.5 red is 1 + 0.4 * 0.5 = 1.2 and blue is 0.5
  // * 0.5 = 0.25, which is cut to 0x3F.
  q.colourChannel.p1 = D3DXVECTOR4(0.4f, 0, 0.5f, 0);  // red rises to 1.2 and saturates
  q.alphaChannel.tween = TweenFloat;
  q.alphaChannel.p1 = 1.0f;
  q.time = 0.5;
  ASSERT_TRUE(q.Update(0));
  EXPECT_EQ(q.colour & 0x00FFFFFFu, 0x00FF003Fu);
  // Alpha runs from 128 / 255 = 0.502 to 1, so halfway it is 0.751, and times 255 that is cut to
  // 191.
  EXPECT_EQ(q.colour >> 24, 191u);
}

TEST(EffectQuadChannels, SpriteCellsRunAheadAndLoopFromTheFraction) {
  SSpriteAnim anim;
  anim.mode = 1;
  anim.count = 4;
  anim.columns = 2;
  anim.cellWidth = 0.5f;
  anim.cellHeight = 0.5f;
  CBBSprite s(anim, SBillboardParam{}, 0, 10.0);
  struct Case {
    double c;
    unsigned cell;
  } cases[] = {{0, 0}, {0.2, 1}, {0.4, 2}, {0.6, 3}, {0.8, 3}, {1.0, 3}, {1.25, 0}, {1.5, 1}, {1.9, 3}};
  for (const auto& c : cases) EXPECT_EQ(s.CellAt(c.c), c.cell) << c.c;
  // Mode 2 stays on the last cell once the run is over, and mode 0 stays on the first.
  s.anim.mode = 2;
  EXPECT_EQ(s.CellAt(1.5), 3u);
  s.anim.mode = 0;
  EXPECT_EQ(s.CellAt(1.5), 0u);

  // Cell 3 of a 2 x 2 sheet inside the rectangle (0.5, 0, 1, 0.5).
  s.anim.mode = 1;
  s.anim.period = 1.0;
  s.start.rect = D3DXVECTOR4(0.5f, 0, 1, 0.5f);
  // With a period of 1, 0.7 falls in cell 3, which is column 1 and row 1. Cell sizes are fractions
  // of the start rectangle, so the left edge is 0.5 + 0.5 * 0.5 = 0.75 and the top is 0 + 0.5 *
  // 0.5 = 0.25.
  s.time = 0.7;
  ASSERT_TRUE(s.Update(0));
  EXPECT_FLOAT_EQ(s.rect.x, 0.75f);
  EXPECT_FLOAT_EQ(s.rect.y, 0.25f);
  EXPECT_FLOAT_EQ(s.rect.z, 1.0f);
  EXPECT_FLOAT_EQ(s.rect.w, 0.5f);
}

TEST(EffectQuadChannels, OrbitAndCurves) {
  D3DXVECTOR3 out, start(1, 2, 3);
  // The x of both parameters is an angle and the z a radius. Halfway from 0 to pi the angle is a
  // quarter turn, which puts the point 2 units from the start along z: 3 + 2 = 5.
  const D3DXVECTOR3 p1(0, 0, 2), p2(static_cast<float>(M_PI), 0, 2);
  ASSERT_TRUE(TweenVec3Orbit(&out, &start, 0.5, 1.0, nullptr, &p1, &p2));
  EXPECT_NEAR(out.x, 1.0f, 1e-5);
  EXPECT_NEAR(out.z, 5.0f, 1e-5);
  EXPECT_FLOAT_EQ(EaseOne(0.3), 1.0f);
  // The inputs are chosen at peaks of the curves. Here the sine is -1, so the check also covers
  // the absolute value.
  EXPECT_NEAR(EaseAbsSin2(0.75), 1.0f, 1e-6);
  EXPECT_NEAR(EaseAbsSin4(0.125), 1.0f, 1e-6);
  EXPECT_NEAR(EaseAbsSin3(1.0 / 6), 1.0f, 1e-6);
}

class EffectQuads : public EffectQuadTest {};

TEST_F(EffectQuads, BillboardProjectsToTheScreenAndSkipsBehindTheCamera) {
  EXPECT_NEAR(g_effectView.projectionScale, 32.0f, 1e-4);
  EXPECT_NEAR(g_effectView.distance, 10.0f, 1e-5);
  CBillboard b(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFF00FF00u), 0);
  EffectTLVertex v[4];
  // Build returns the number of vertices written. They run top left, top right, bottom left,
  // bottom right, and rhw is 1 / depth = 1 / 10.
  ASSERT_EQ(b.Build(v), 4);
  EXPECT_NEAR(v[0].x, 32 - 3.2f, 1e-3);
  EXPECT_NEAR(v[0].y, 32 - 3.2f, 1e-3);
  EXPECT_NEAR(v[3].x, 32 + 3.2f, 1e-3);
  EXPECT_NEAR(v[3].y, 32 + 3.2f, 1e-3);
  EXPECT_NEAR(v[0].rhw, 0.1f, 1e-5);
  EXPECT_EQ(v[0].diffuse, 0xFF00FF00u);
  EXPECT_EQ(v[0].specular, 0u);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[2].v, 1.0f);

  // The pivot counts in half sizes, so -1 shifts the quad by 3.2 pixels and it spans 32 to 38.4
  // instead of 28.8 to 35.2.
  b.pivot = D3DXVECTOR2(-1, -1);  // anchored at the left and top edges
  ASSERT_EQ(b.Build(v), 4);
  EXPECT_NEAR(v[0].x, 32.0f, 1e-3);
  EXPECT_NEAR(v[3].x, 32 + 6.4f, 1e-3);

  b.position = D3DXVECTOR3(0, 0, -20);  // behind the eye
  // A point behind the eye would project to a mirrored place on the screen, so the quad writes no
  // vertices and Draw reports that nothing was drawn.
  EXPECT_EQ(b.Build(v), 0);
  EXPECT_FALSE(b.Draw());

  // The premultiplying takes place in Build and depends on the layer: the same half-transparent
  // red on another layer would keep its full 0xFF.
  CBillboard six(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0x80FF0000u), 6);
  ASSERT_EQ(six.Build(v), 4);
  EXPECT_EQ(v[0].diffuse, 0x80800000u);
}

TEST_F(EffectQuads, FogGoesToTheSpecularAlphaOfScreenQuadsOnly) {
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  float start = 5, end = 15;
  DWORD s, e;
  // Render states are DWORDs, so the fog distances are passed as the bit patterns of the floats; a
  // plain conversion would send the integers 5 and 15 instead.
  std::memcpy(&s, &start, 4);
  std::memcpy(&e, &end, 4);
  device->SetRenderState(D3DRS_FOGSTART, s);
  device->SetRenderState(D3DRS_FOGEND, e);
  // The view copies the fog states when it is updated, so each change of a state needs another
  // Update before quads or checks can see it.
  g_effectView.Update();
  ASSERT_TRUE(g_effectView.fog.enabled);
  EXPECT_EQ(g_effectView.fog.mode, D3DFOG_LINEAR);
  CBillboard b(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0);
  EffectTLVertex v[4];
  ASSERT_EQ(b.Build(v), 4);
  EXPECT_EQ(v[0].specular, 0x7F000000u);  // w = 10, halfway
  CPrimitive p(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0);
  EffectLVertex lv[4];
  ASSERT_EQ(p.Build(lv), 4);
  EXPECT_EQ(lv[0].specular, 0u);  // world quads use the device's own fog
  // Range fog reads the vertex mode; a disabled fog clears the record.
  device->SetRenderState(D3DRS_RANGEFOGENABLE, 1);
  // The table mode is still linear, so reading EXP back proves that the vertex mode was used.
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
  g_effectView.Update();
  EXPECT_EQ(g_effectView.fog.mode, D3DFOG_EXP);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  g_effectView.Update();
  EXPECT_FALSE(g_effectView.fog.enabled);
}

TEST_F(EffectQuads, PrimitiveLiesInTheGroundPlaneAndTurnsOntoItsAxis) {
  CPrimitive flat(1.0, Param(D3DXVECTOR3(1, 2, 3), 1.0f, 0xFFFFFFFFu), 0);
  EffectLVertex v[4];
  ASSERT_EQ(flat.Build(v), 4);
  // The quad lies flat at y = 2 and reaches one unit from its centre (1, 2, 3): the first corner
  // is (0, 2, 4) and the last is (2, 2, 2).
  EXPECT_FLOAT_EQ(v[0].x, 0.0f);
  EXPECT_FLOAT_EQ(v[0].y, 2.0f);
  EXPECT_FLOAT_EQ(v[0].z, 4.0f);
  EXPECT_FLOAT_EQ(v[3].x, 2.0f);
  EXPECT_FLOAT_EQ(v[3].z, 2.0f);

  // Axis mode with the axis along -Z: the quad's normal (+Y) turns onto -Z, so it stands up.
  CPrimitive upright(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0, D3DXVECTOR3(0, 0, -1), true);
  ASSERT_EQ(upright.Build(v), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i].z, 0.0f, 1e-5) << i;

  // Facing the camera round the Y axis: the normal points at the eye (0, 0, -10).
  CPrimitive facing(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0, D3DXVECTOR3(0, 1, 0), false, true);
  // The second row of the matrix is where the quad's normal +Y ends up, here (0, 0, -1), towards
  // the eye. The third row shows that its local Z now points up.
  const D3DXMATRIX m = facing.WorldMatrix();
  EXPECT_NEAR(m._21, 0.0f, 1e-5);
  EXPECT_NEAR(m._23, -1.0f, 1e-5);
  EXPECT_NEAR(m._32, 1.0f, 1e-5);
  // An axis pointing at the eye falls back to +Y across the axis.
  CPrimitive along(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0, D3DXVECTOR3(0, 0, -1), false, true);
  // Nothing of the direction to the eye is left across this axis, so there is no way to face the
  // camera and the normal keeps pointing up.
  const D3DXMATRIX n = along.WorldMatrix();
  EXPECT_NEAR(n._22, 1.0f, 1e-5);
}

TEST_F(EffectQuads, TriangleWritesFourVerticesAndDrawsOneTriangle) {
  const D3DXVECTOR3 corners[3] = {{-1, 1, 0}, {1, 1, 0}, {0, -1, 0}};
  const D3DXVECTOR2 uv[3] = {{0, 0}, {1, 0}, {0.5f, 1}};
  const D3DCOLOR colours[3] = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu};
  // Axis mode turns +Y onto -Z so that corners in the x-y plane stay in it.
  CTriangle t(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0x80FFFFFFu), 0, corners, uv, colours);
  EffectTLVertex v[4];
  ASSERT_EQ(t.Build(v), 4);
  // The third corner is written twice so that a triangle fills the same four vertices as a quad;
  // the second half then has no area.
  EXPECT_EQ(std::memcmp(&v[2], &v[3], sizeof v[2]), 0);
  EXPECT_EQ(v[0].diffuse, 0x80FF0000u);
  // Each corner's colour is multiplied by the quad's own, alpha included: 128 * 128 / 255 is cut
  // to 64.
  EXPECT_EQ(v[1].diffuse, (0x80u * 0x80u / 255) << 24 | 0x00FF00u);
  EXPECT_NEAR(v[0].x, 32 - 3.2f, 1e-3);
  EXPECT_NEAR(v[2].y, 32 + 3.2f, 1e-3);
  EXPECT_TRUE(t.Draw());
  // One corner behind the eye is enough to drop the whole triangle, even though the other two are
  // in view.
  const D3DXVECTOR3 behind[3] = {{0, 0, -30}, {1, 1, 0}, {0, -1, 0}};
  CTriangle b(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0, behind, uv, colours);
  EXPECT_EQ(b.Build(v), 0);
}

TEST_F(EffectQuads, ScreenPlaneKeepsItsPixelSize) {
  // Without projection the position is already in pixels: 10 - 4 = 6 and 10 + 4 = 14, with rhw
  // fixed at 1.
  C2DPlane flat(1.0, Param(D3DXVECTOR3(10, 20, 0.5f), 4.0f, 0xFFFFFFFFu), 0);
  EffectTLVertex v[4];
  ASSERT_EQ(flat.Build(v), 4);
  EXPECT_FLOAT_EQ(v[0].x, 6);
  EXPECT_FLOAT_EQ(v[0].y, 16);
  EXPECT_FLOAT_EQ(v[3].x, 14);
  EXPECT_FLOAT_EQ(v[0].rhw, 1);
  // The last argument projects only the centre, which lands at 32.
  C2DPlane projected(1.0, Param(D3DXVECTOR3(0, 0, 0), 4.0f, 0xFFFFFFFFu), 0, true);
  ASSERT_EQ(projected.Build(v), 4);
  EXPECT_NEAR(v[0].x, 28, 1e-3);  // 4 pixels either side whatever the depth
  EXPECT_NEAR(v[3].x, 36, 1e-3);
}

TEST_F(EffectQuads, TextureRectangleIsScaledToTheImageInItsTexture) {
  D3DTexture* texture = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&texture, 48, 24, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  CBillboard b(1.0, Param(D3DXVECTOR3(0, 0, 0), 1.0f, 0xFFFFFFFFu), 0);
  b.SetTexture(texture);
  // The quad takes a reference of its own next to the test's; setting null gives it back, and the
  // test then releases the one it got at creation.
  EXPECT_EQ(texture->refCount, 2);
  EffectTLVertex v[4];
  ASSERT_EQ(b.Build(v), 4);
  // A texture may be larger than the image stored in it, so a coordinate of 1 has to be scaled
  // down to the image's edge or the unused border would show.
  EXPECT_FLOAT_EQ(v[1].u, static_cast<float>(texture->imageWidth) / static_cast<float>(texture->textureWidth));
  EXPECT_FLOAT_EQ(v[2].v, static_cast<float>(texture->imageHeight) / static_cast<float>(texture->textureHeight));
  b.SetTexture(nullptr);
  EXPECT_EQ(texture->refCount, 1);
  texture->Release();
}

}  // namespace
