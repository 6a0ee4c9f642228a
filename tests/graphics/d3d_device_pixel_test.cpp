// Pixels drawn by the device, read back from the render target before Present.
#include <bit>

#include "gpu_test_fixture.h"
#include "platform/gpu/d3dx_math.h"

namespace {

using DevicePixels = GpuTest;

// Three clears narrow down which pixels may change: the first covers the whole target, the second
// only the 8x4 viewport, and the third has a rectangle that lies wholly outside that viewport.
TEST_F(DevicePixels, ClearFillsTheViewportOnlyAndReadsBackTopRowFirst) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
  D3DVIEWPORT9 vp{0, 0, 8, 4, 0.0f, 1.0f};
  device->SetViewport(&vp);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  D3DRECT rect{60, 60, 70, 70};  // clipped to the viewport: nothing
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
  auto f = Frame();
  EXPECT_EQ(f[0], 0xFFFF0000u);
  // The last pixel inside the viewport, at column 7 of row 3. The next two checks take the first
  // pixel below it and the first one to its right, so a viewport one pixel too large, or rows read
  // bottom first, would show.
  EXPECT_EQ(f[3 * kWidth + 7], 0xFFFF0000u);
  EXPECT_EQ(f[4 * kWidth + 0], 0xFF102030u);
  EXPECT_EQ(f[8], 0xFF102030u);
  EXPECT_EQ(f[63 * kWidth + 63], 0xFF102030u);
}

TEST_F(DevicePixels, TexturedQuadPlacesEveryTexelOnItsPixel) {
  // A 4x4 texture of distinct colours drawn 1:1 at (10, 20) with point sampling.
  std::vector<std::uint32_t> texels(16);
  // Red rises, green falls and blue rises with the index, so no two texels match and a flipped,
  // shifted or transposed picture fails. Texel 1, for example, is 0xFF10E005.
  for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | (i * 16 << 16) | ((15 - i) * 16 << 8) | (i * 5);
  IDirect3DTexture9* t = MakeTexture(4, 4, texels);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, t);
  DrawScreenQuad(10, 20, 14, 24, 0xFFFFFFFFu);
  auto f = Frame();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(f[(20 + y) * kWidth + 10 + x], texels[y * 4 + x]) << x << "," << y;
  // The pixels just above, left of, below and right of the quad must keep the clear colour: the
  // right and bottom edges, 14 and 24, are exclusive.
  EXPECT_EQ(f[19 * kWidth + 10], 0xFF000000u);
  EXPECT_EQ(f[20 * kWidth + 9], 0xFF000000u);
  EXPECT_EQ(f[24 * kWidth + 10], 0xFF000000u);
  EXPECT_EQ(f[20 * kWidth + 14], 0xFF000000u);
  // Bilinear filtering at exact texel centres gives the same texels.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Drawn 20 pixels to the right, clear of the first quad, so that texels left by the
  // point-sampled draw cannot satisfy the second check.
  DrawScreenQuad(30, 20, 34, 24, 0xFFFFFFFFu);
  // The earlier read holds the pixels as they were before this quad, so the target has to be read
  // again.
  f = Frame();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(f[(20 + y) * kWidth + 30 + x], texels[y * 4 + x]) << x << "," << y;
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(DevicePixels, TextureStagesModulateSelectAndNoTextureReadsWhite) {
  IDirect3DTexture9* t = MakeTexture(1, 1, {0xFF8040FFu});
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Expected values follow per channel from the texel 0xFF8040FF. MODULATE gives red 0x80 * 0x80 /
  // 255 = 0x40, MODULATE2X doubles the product, and ADD saturates blue, 0xFF + 0x10, at 0xFF. The
  // last case binds no texture, so modulating by white must return the diffuse colour unchanged.
  struct Case {
    DWORD colour_op, arg1, arg2;
    D3DCOLOR diffuse, expected;
    bool texture;
  } cases[] = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF808080u, 0xFF402080u, true},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF123456u, 0xFF123456u, true},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF404040u, 0xFF402080u, true},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF101010u, 0xFF9050FFu, true},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF336699u, 0xFF336699u, false},
  };
  int x = 0;
  for (const auto& c : cases) {
    device->SetTexture(0, c.texture ? t : nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colour_op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    DrawScreenQuad(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, c.diffuse);
    EXPECT_EQ(Pixel(x, 0), c.expected) << "case at x=" << x;
    // Each case has its own two columns, so the x in a failure message is twice the index of the
    // case.
    x += 2;
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

// Stage 0 hands the diffuse colour on untouched, so stage 1 sees the factor as its first argument
// and the diffuse colour as its second. The order matters for SUBTRACT: 0x80 - 0x40 leaves red at
// 0x40.
TEST_F(DevicePixels, SecondStageCombinesTheCurrentColourWithTheFactor) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  // Alpha passes through stage 1 from the diffuse colour, which is why the first case expects 0x80
  // in its top byte.
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  struct Case {
    DWORD op;
    D3DCOLOR factor, diffuse, expected;
  } cases[] = {
      {D3DTOP_BLENDCURRENTALPHA, 0xFFFFFFFFu, 0x80000000u, 0x80808080u},  // half of each by current alpha
      {D3DTOP_DOTPRODUCT3, 0xFFFF8080u, 0xFFFF8080u, 0xFFFFFFFFu},        // (1,0,0)·(1,0,0), into alpha too
      {D3DTOP_MODULATE4X, 0xFF404040u, 0xFF202020u, 0xFF202020u},
      {D3DTOP_ADDSIGNED, 0xFF808080u, 0xFF406080u, 0xFF406080u},
      {D3DTOP_SUBTRACT, 0xFF808080u, 0xFF406080u, 0xFF402000u},
  };
  int x = 0;
  for (const auto& c : cases) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, c.op);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
    DrawScreenQuad(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, c.diffuse);
    std::uint32_t got = Pixel(x, 0);
    // Channels are compared one at a time with a tolerance of one, because some results fall
    // between two byte values: ADDSIGNED on red gives 128 + 64 - 127.5 = 64.5.
    for (int shift = 0; shift < 32; shift += 8) {
      // Signed integers let the difference go below zero; unsigned ones would wrap round.
      int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((c.expected >> shift) & 0xFF);
      EXPECT_LE(std::abs(a - b), 1) << "op " << c.op << std::hex << " got " << got;
    }
    x += 2;
  }
}

TEST_F(DevicePixels, BlendPresetsCombineSourceAndDestination) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const D3DCOLOR dest = 0xFF804020u, src = 0x80402010u;  // source alpha 128/255
  // Factors and operation apply to alpha as well as colour. In the alpha case red is 0x40 *
  // 128/255 + 0x80 * 127/255, about 0x60. SUBTRACT takes the destination from the source and
  // clamps at 0, REVSUBTRACT does the reverse, and MAX ignores the factors.
  struct Case {
    DWORD src_blend, dest_blend, op;
    D3DCOLOR expected;
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xC0603018u},   // alpha
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFFA05028u},           // additive
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x7F402010u},        // subtractive
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x00000000u},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0x80200802u},          // multiply
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80200802u},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x0020180Eu},      // negative
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFF804020u},
  };
  int x = 0;
  for (const auto& c : cases) {
    // The destination is laid down with blending off, so each case starts from exactly that colour
    // and alpha, whatever blend state the case before left.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawScreenQuad(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, dest);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, c.src_blend);
    device->SetRenderState(D3DRS_DESTBLEND, c.dest_blend);
    device->SetRenderState(D3DRS_BLENDOP, c.op);
    DrawScreenQuad(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, src);
    std::uint32_t got = Pixel(x, 0);
    for (int shift = 0; shift < 32; shift += 8) {
      int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((c.expected >> shift) & 0xFF);
      EXPECT_LE(std::abs(a - b), 1) << "case at x=" << x << std::hex << " got " << got;
    }
    x += 2;
  }
  // Separate alpha: colour alpha-blended, destination alpha kept.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  DrawScreenQuad(40, 0, 42, 2, dest);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The loop ends with D3DBLENDOP_MAX set, which would ignore the factors chosen below.
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
  // Zero times the source alpha plus one times the destination alpha keeps 0xFF; sharing the
  // colour factors would give about 0xC0, as in the first case above.
  device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
  DrawScreenQuad(40, 0, 42, 2, src);
  EXPECT_EQ(Pixel(40, 0) >> 24, 0xFFu);
}

TEST_F(DevicePixels, AlphaTestDiscardsBelowTheReference) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Gives the discarded quad's pixels a known colour to keep.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  // Alpha one below the reference fails the test, while the next quad's alpha equals the reference
  // and passes, which pins down the boundary of GREATEREQUAL.
  DrawScreenQuad(0, 0, 2, 2, 0x7FFFFFFFu);
  DrawScreenQuad(2, 0, 4, 2, 0x80FFFFFFu);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(2, 0), 0x80FFFFFFu);
}

}  // namespace
