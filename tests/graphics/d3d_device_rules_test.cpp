// Where the device keeps Direct3D 9's own rules: the scissor rectangle with clears and
// render-target switches, the capability table, all eight texture stages with the
// temporary register and per-stage constants, and the strict reset, stream and fill rules.
#include <algorithm>
#include <cmath>

#include "gpu_test_fixture.h"
#include "platform/gpu/ff_state_key.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_draw_count.h"

namespace {

using DeviceRules = GpuTest;

TEST_F(DeviceRules, ClearKeepsInsideTheScissorRectangleWhileTheTestIsOn) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  RECT scissor{10, 12, 20, 30};
  ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  D3DRECT rect{0, 0, 15, 15};  // a rectangle is cut to the scissor too
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
  auto f = Frame();
  auto at = [&](int x, int y) { return f[static_cast<size_t>(y) * kWidth + x]; };
  EXPECT_EQ(at(10, 12), 0xFF00FF00u);
  EXPECT_EQ(at(14, 14), 0xFF00FF00u);
  EXPECT_EQ(at(15, 15), 0xFFFF0000u);
  EXPECT_EQ(at(19, 29), 0xFFFF0000u);
  EXPECT_EQ(at(9, 12), 0xFF000000u);
  EXPECT_EQ(at(20, 12), 0xFF000000u);
  EXPECT_EQ(at(10, 30), 0xFF000000u);
  EXPECT_EQ(at(5, 5), 0xFF000000u);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
}

TEST_F(DeviceRules, ARenderTargetSwitchResetsTheScissorRectangleToTheNewTarget) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  target->GetSurfaceLevel(0, &surface);
  device->GetRenderTarget(0, &back);
  RECT small{1, 2, 3, 4}, now{};
  device->SetScissorRect(&small);
  ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
  device->GetScissorRect(&now);
  EXPECT_EQ((std::vector<LONG>{now.left, now.top, now.right, now.bottom}), (std::vector<LONG>{0, 0, 32, 16}));
  // With the test on, the whole new target clears: the old small rectangle is gone.
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
  auto f = Frame();
  EXPECT_EQ(f[0], 0xFF123456u);
  EXPECT_EQ(f[15 * 32 + 31], 0xFF123456u);
  device->SetScissorRect(&small);
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  device->GetScissorRect(&now);
  EXPECT_EQ((std::vector<LONG>{now.left, now.top, now.right, now.bottom}),
            (std::vector<LONG>{0, 0, kWidth, kHeight}));
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  surface->Release();
  back->Release();
  target->Release();
}

TEST_F(DeviceRules, CapabilitiesSayWhatTheDeviceDoes) {
  D3DCAPS9 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  const struct {
    const char* name;
    DWORD value, required;
  } table[] = {
      {"RasterCaps scissor test", caps.RasterCaps, D3DPRASTERCAPS_SCISSORTEST},
      {"RasterCaps fog", caps.RasterCaps, D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE},
      {"RasterCaps depth bias", caps.RasterCaps, D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS},
      {"TextureOpCaps", caps.TextureOpCaps,
       D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP | D3DTEXOPCAPS_OF(D3DTOP_MODULATE) |
           D3DTEXOPCAPS_OF(D3DTOP_BLENDCURRENTALPHA) | D3DTEXOPCAPS_OF(D3DTOP_SELECTARG1)},
      {"PrimitiveMiscCaps", caps.PrimitiveMiscCaps,
       D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_PERSTAGECONSTANT | D3DPMISCCAPS_SEPARATEALPHABLEND |
           D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CULLNONE},
      {"StencilCaps", caps.StencilCaps, D3DSTENCILCAPS_ALL | D3DSTENCILCAPS_TWOSIDED},
      {"SrcBlendCaps", caps.SrcBlendCaps, D3DPBLENDCAPS_ALL},
      {"DestBlendCaps", caps.DestBlendCaps, D3DPBLENDCAPS_BLENDFACTOR},
      {"TextureAddressCaps", caps.TextureAddressCaps,
       D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER |
           D3DPTADDRESSCAPS_MIRRORONCE},
      {"TextureCaps mip maps", caps.TextureCaps, 0x4000},
      {"CursorCaps colour", caps.CursorCaps, 1},
  };
  for (const auto& row : table) EXPECT_EQ(row.value & row.required, row.required) << row.name;
  // What the emulation does not do is not claimed.
  EXPECT_EQ(caps.TextureOpCaps & (D3DTEXOPCAPS_OF(D3DTOP_PREMODULATE) | D3DTEXOPCAPS_OF(D3DTOP_BUMPENVMAP)), 0u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.MaxUserClipPlanes, 6u);
  EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0200u);
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0200u);
}

// The grey-scale filter's five-stage form: the texel to TEMP, a multiply-add with a stage
// constant and the texture factor, a dot product, a lerp back towards the texel by the
// strength, and the vertex colour with the texel's alpha.
struct Rgba {
  float r, g, b, a;
};
Rgba FromColour(D3DCOLOR c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}
float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }

D3DCOLOR GreyReference(D3DCOLOR texel, D3DCOLOR diffuse, std::uint8_t strength) {
  const Rgba t = FromColour(texel), d = FromColour(diffuse), half = FromColour(0x7F7F7F7Fu);
  const Rgba weights = FromColour(0x00B369E2u);
  Rgba cur{Sat(half.r + t.r * half.r), Sat(half.g + t.g * half.g), Sat(half.b + t.b * half.b), d.a};
  const float dot = Sat(4 * ((cur.r - 0.5f) * (weights.r - 0.5f) + (cur.g - 0.5f) * (weights.g - 0.5f) +
                             (cur.b - 0.5f) * (weights.b - 0.5f)));
  const float s = strength / 255.0f;
  cur = {s * dot + (1 - s) * t.r, s * dot + (1 - s) * t.g, s * dot + (1 - s) * t.b, dot};
  const Rgba out{cur.r * d.r, cur.g * d.g, cur.b * d.b, t.a * d.a};
  auto byte = [](float v) { return static_cast<D3DCOLOR>(std::lround(Sat(v) * 255.0f)); };
  return (byte(out.a) << 24) | (byte(out.r) << 16) | (byte(out.g) << 8) | byte(out.b);
}

void SetGreyStages(IDirect3DDevice9* device, std::uint8_t strength) {
  auto stage = [&](DWORD i, std::initializer_list<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>> states) {
    for (const auto& [type, value] : states) device->SetTextureStageState(i, type, value);
  };
  stage(0, {{D3DTSS_RESULTARG, D3DTA_TEMP}, {D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
            {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}});
  stage(1, {{D3DTSS_RESULTARG, D3DTA_CURRENT}, {D3DTSS_COLOROP, D3DTOP_MULTIPLYADD}, {D3DTSS_COLORARG1, D3DTA_TEMP},
            {D3DTSS_COLORARG2, D3DTA_CONSTANT}, {D3DTSS_COLORARG0, D3DTA_TFACTOR}, {D3DTSS_CONSTANT, 0x7F7F7F7Fu}});
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x7F7F7F7Fu);
  stage(2, {{D3DTSS_RESULTARG, D3DTA_CURRENT}, {D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3}, {D3DTSS_COLORARG1, D3DTA_CURRENT},
            {D3DTSS_COLORARG2, D3DTA_CONSTANT}, {D3DTSS_CONSTANT, 0x00B369E2u}});
  stage(3, {{D3DTSS_RESULTARG, D3DTA_CURRENT}, {D3DTSS_COLOROP, D3DTOP_LERP}, {D3DTSS_COLORARG0, D3DTA_CONSTANT},
            {D3DTSS_COLORARG1, D3DTA_CURRENT}, {D3DTSS_COLORARG2, D3DTA_TEMP},
            {D3DTSS_CONSTANT, strength * 0x010101u}});
  stage(4, {{D3DTSS_RESULTARG, D3DTA_CURRENT}, {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_CURRENT},
            {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {D3DTSS_ALPHAARG1, D3DTA_TEMP},
            {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}});
}

TEST_F(DeviceRules, FiveStageGreyScaleMatchesTheStageArithmetic) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  const struct {
    D3DCOLOR texel, diffuse;
    std::uint8_t strength;
  } cases[] = {
      {0xFFFF0000u, 0xFFFFFFFFu, 255}, {0xFF00FF00u, 0xFFFFFFFFu, 255}, {0xFF0000FFu, 0xFFFFFFFFu, 255},
      {0xFF336699u, 0xFFFFFFFFu, 128}, {0x80C08040u, 0xFF80FF40u, 200}, {0xFFFFFFFFu, 0x80FFFFFFu, 0},
  };
  int x = 0;
  for (const auto& c : cases) {
    IDirect3DTexture9* t = MakeTexture(1, 1, {c.texel});
    device->SetTexture(0, t);
    SetGreyStages(device, c.strength);
    DrawScreenQuad(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, c.diffuse);
    const D3DCOLOR got = Pixel(x, 0), want = GreyReference(c.texel, c.diffuse, c.strength);
    for (int shift : {0, 8, 16, 24})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 2)
          << std::hex << "texel " << c.texel << " got " << got << " want " << want;
    device->SetTexture(0, nullptr);
    t->Release();
    x += 2;
  }
  // Full strength turns red, green and blue into three different greys.
  EXPECT_NE(Pixel(0, 0), Pixel(2, 0));
  EXPECT_EQ(Pixel(0, 0) & 0xFF, (Pixel(0, 0) >> 16) & 0xFF);
}

TEST_F(DeviceRules, TheLastOfEightStagesReadsItsTextureConstantAndTemp) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  IDirect3DTexture9* t = MakeTexture(1, 1, {0xFF204080u});
  for (DWORD i = 0; i < 7; ++i) {  // stages 0-6 pass the diffuse colour on
    device->SetTextureStageState(i, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(i, D3DTSS_COLORARG1, i == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
    device->SetTextureStageState(i, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(i, D3DTSS_ALPHAARG1, i == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
  }
  // Stage 6 also keeps a constant in TEMP; stage 7 adds texture and TEMP.
  device->SetTextureStageState(6, D3DTSS_COLORARG1, D3DTA_CONSTANT);
  device->SetTextureStageState(6, D3DTSS_CONSTANT, 0xFF100000u);
  device->SetTextureStageState(6, D3DTSS_RESULTARG, D3DTA_TEMP);
  device->SetTexture(7, t);
  device->SetTextureStageState(7, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
  device->SetTextureStageState(7, D3DTSS_COLORARG0, D3DTA_TEMP);
  device->SetTextureStageState(7, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(7, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(7, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(7, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(7, D3DTSS_TEXCOORDINDEX, 0);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFFu);
  // TEMP (0x10, 0, 0) + texel × white current.
  EXPECT_EQ(Pixel(0, 0), 0xFF304080u);
  device->SetTexture(7, nullptr);
  t->Release();
}

// Each stage samples with the coordinates it is given: stage s alone draws, reading set s,
// whose coordinates point at the green texel while every other set points at the red one.
TEST_F(DeviceRules, EachStageSamplesWithItsOwnCoordinateSet) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  IDirect3DTexture9* t = MakeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u});
  struct Vertex {
    float x, y, z, rhw;
    float uv[8][2];
  };
  for (DWORD s = 0; s < 8; ++s) {
    SCOPED_TRACE(s);
    for (DWORD i = 0; i < 8; ++i) {
      device->SetTexture(i, i == s ? t : nullptr);
      device->SetTextureStageState(i, D3DTSS_COLOROP, i <= s ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      device->SetTextureStageState(i, D3DTSS_COLORARG1, i == s ? D3DTA_TEXTURE : D3DTA_CURRENT);
      device->SetTextureStageState(i, D3DTSS_ALPHAOP, i <= s ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      device->SetTextureStageState(i, D3DTSS_ALPHAARG1, i == s ? D3DTA_TEXTURE : D3DTA_CURRENT);
      device->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, i);
    }
    Vertex v[4] = {};
    const float corners[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (int k = 0; k < 4; ++k) {
      v[k].x = corners[k][0] - 0.5f;
      v[k].y = corners[k][1] - 0.5f;
      v[k].rhw = 1;
      for (DWORD set = 0; set < 8; ++set) {
        v[k].uv[set][0] = set == s ? 0.75f : 0.25f;
        v[k].uv[set][1] = 0.5f;
      }
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | (8u << D3DFVF_TEXCOUNT_SHIFT)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
  }
  for (DWORD i = 0; i < 8; ++i) {
    device->SetTexture(i, nullptr);
    device->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, i);
  }
  t->Release();
}

TEST_F(DeviceRules, FixedFunctionProgramsAreBuiltOnFirstUseAndKeptByState) {
  EXPECT_EQ(device->FixedFunctionProgramCount(), 0u);  // nothing is compiled at creation
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawScreenQuad(0, 0, 2, 2, 0xFF112233u);
  EXPECT_EQ(device->FixedFunctionProgramCount(), 1u);
  DrawScreenQuad(2, 0, 4, 2, 0xFF445566u);  // same state, other values: the same program
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00u);
  DrawScreenQuad(4, 0, 6, 2, 0xFF778899u);
  EXPECT_EQ(device->FixedFunctionProgramCount(), 1u);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  DrawScreenQuad(6, 0, 8, 2, 0xFF000000u);
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  DrawScreenQuad(8, 0, 10, 2, 0xFFABCDEFu);  // back to the first state and its program
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u);
  // Each program kept its own values: switching back and forth loses none.
  EXPECT_EQ(Pixel(0, 0), 0xFF112233u);
  EXPECT_EQ(Pixel(2, 0), 0xFF445566u);
  EXPECT_EQ(Pixel(6, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(8, 0), 0xFFABCDEFu);
}

TEST_F(DeviceRules, BatchedDrawsKeepTheirOrderTexturesAndStates) {
  // Quads that share every state go out as one draw; a texture written between two draws,
  // a state change and a read-back each end the batch, and every pixel is as unbatched.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  IDirect3DTexture9* t = MakeTexture(1, 1, {0xFF0000FFu});
  device->SetTexture(0, t);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFFu);
  DrawScreenQuad(2, 2, 6, 6, 0xFFFFFFFFu);  // overlaps the first, drawn after it
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  *static_cast<std::uint32_t*>(lr.pBits) = 0xFFFF0000u;
  t->UnlockRect(0);
  DrawScreenQuad(4, 4, 8, 8, 0xFFFFFFFFu);  // the new texel; the quads before keep the old one
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  DrawScreenQuad(7, 7, 8, 8, 0xFFFFFFFFu);  // blended to nothing
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(7, 7), 0u);
  EXPECT_EQ(Pixel(6, 6), 0xFFFF0000u);
  device->SetTexture(0, nullptr);
  t->Release();
}

TEST_F(DeviceRules, FansJoinTheBatchAndStatesSetBackKeepIt) {
  // Two fan quads and a strip quad under flat shading go out as one GL draw, though a guard
  // sets a sampler state and gives it back between them; each fan triangle keeps the colour
  // of its first outer vertex, as the fan drawn by itself. A state left changed ends the batch.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->SetTexture(0, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  const D3DCOLOR corners[4] = {0xFF101010u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  auto fan = [&](float l, float t, float r, float b) {
    // Clockwise from the top left: the triangles (0, 1, 2) at the top right and (0, 2, 3).
    ScreenVertex v[4] = {{l - 0.5f, t - 0.5f, 0, 1, corners[0], 0, 0}, {r - 0.5f, t - 0.5f, 0, 1, corners[1], 1, 0},
                         {r - 0.5f, b - 0.5f, 0, 1, corners[2], 1, 1}, {l - 0.5f, b - 0.5f, 0, 1, corners[3], 0, 1}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK);
  };
  DWORD mip = 0;
  ASSERT_EQ(device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip), D3D_OK);
  const DWORD other = mip == D3DTEXF_LINEAR ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  const std::uint64_t before = platform::gpu::g_glDrawCount;
  fan(0, 0, 8, 8);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, other);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
  fan(8, 0, 16, 8);
  DrawScreenQuad(16, 0, 20, 4, 0xFFFFFFFFu);
  device->FlushBatch();
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 1u);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, other);
  fan(20, 0, 28, 8);
  device->FlushBatch();
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 2u);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  const auto f = Frame();
  auto at = [&](int x, int y) { return f[static_cast<std::size_t>(y) * kWidth + x]; };
  for (int left : {0, 8, 20}) {
    SCOPED_TRACE(left);
    EXPECT_EQ(at(left + 6, 1), corners[1]);
    EXPECT_EQ(at(left + 1, 6), corners[2]);
  }
  EXPECT_EQ(at(17, 1), 0xFFFFFFFFu);
}

TEST_F(DeviceRules, PicturesWithTheirOwnFiltersKeepTheirFilteringAndAChangedStateEndsTheBatch) {
  // Two 2x2 checker pictures magnified four times, one sampled by the nearest texel, the
  // other filtered, drawn one after the other each keep their own filtering: the pixels
  // equal the same two quads sent as draws of their own. A state left changed ends the
  // batch, as a picture that the batch has no unit left for does.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  IDirect3DTexture9* sharp = MakeTexture(2, 2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu});
  IDirect3DTexture9* soft = MakeTexture(2, 2, {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u});
  auto draw = [&](float left, float top, bool apart) {
    device->SetTexture(0, sharp);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    DrawScreenQuad(left, top, left + 8, top + 8, 0xFFFFFFFFu);
    if (apart) device->FlushBatch();
    device->SetTexture(0, soft);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    DrawScreenQuad(left + 8, top, left + 16, top + 8, 0xFFFFFFFFu);
    device->FlushBatch();
  };
  draw(0, 16, true);  // first (a draw that uploads its picture goes out at once)
  // Until the device presented its first picture each picture keeps a draw of its own: a
  // program that samples several would be one more for the driver to build before it shows.
  std::uint64_t before = platform::gpu::g_glDrawCount;
  draw(0, 0, false);
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 2u);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  before = platform::gpu::g_glDrawCount;
  draw(0, 0, false);
  // After it, pictures join one draw when they are of one kind (see
  // ABatchTakesPicturesOfItsFirstPicturesKindOnly): these two are sampled with filters of
  // their own, so each keeps a draw of its own, filtered as it should be.
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 2u);
  const auto f = Frame();
  auto at = [&](int x, int y) { return f[static_cast<std::size_t>(y) * kWidth + x]; };
  int filtered = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(at(x, y), at(x, y + 16)) << x << "," << y;
      const std::uint32_t p = at(x, y);
      if (x < 8) {
        EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF000000u) << x << "," << y << " " << std::hex << p;
      }
      filtered += x >= 8 && p != 0xFFFF0000u && p != 0xFF0000FFu;
    }
  EXPECT_GT(filtered, 8);  // the soft picture's edges blend red and blue

  // A blend state left changed ends the batch.
  before = platform::gpu::g_glDrawCount;
  device->SetTexture(0, sharp);
  DrawScreenQuad(0, 32, 4, 36, 0xFFFFFFFFu);
  device->SetTexture(0, soft);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawScreenQuad(4, 32, 8, 36, 0xFFFFFFFFu);
  device->FlushBatch();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 2u);

  // One picture more than the batch has units: the last one starts a second draw, and every
  // quad shows its own picture.
  std::vector<IDirect3DTexture9*> pictures;
  auto colour = [](int i) { return 0xFF000000u | ((static_cast<std::uint32_t>(i) * 0x0F0D0Bu + 0x203040u) & 0xFFFFFFu); };
  const int count = platform::gpu::kMaxBatchSlots + 1;
  auto draw_all = [&] {
    for (int i = 0; i < count; ++i) {
      device->SetTexture(0, pictures[static_cast<std::size_t>(i)]);
      const float x = static_cast<float>(i % 16) * 4, y = 40.0f + static_cast<float>(i / 16) * 4;
      DrawScreenQuad(x, y, x + 4, y + 4, 0xFFFFFFFFu);
    }
    device->FlushBatch();
  };
  for (int i = 0; i < count; ++i) pictures.push_back(MakeTexture(1, 1, {colour(i)}));
  draw_all();  // uploads them
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  before = platform::gpu::g_glDrawCount;
  draw_all();
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 2u);
  const auto g = Frame();
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(g[static_cast<std::size_t>(41 + (i / 16) * 4) * kWidth + (i % 16) * 4 + 1], colour(i)) << i;

  // Every fragment of a batch of several pictures samples each of them, so a large picture (a
  // background, 400 x 400 pixels here) never shares a draw with another one; small ones do.
  auto pair = [&](float size) {
    before = platform::gpu::g_glDrawCount;
    device->SetTexture(0, sharp);
    DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    device->SetTexture(0, soft);
    DrawScreenQuad(0, 0, size, size, 0xFFFFFFFFu);
    device->FlushBatch();
    return platform::gpu::g_glDrawCount - before;
  };
  EXPECT_EQ(pair(16), 1u);
  EXPECT_EQ(pair(400), 2u);
  device->SetTexture(0, nullptr);
  for (IDirect3DTexture9* t : pictures) t->Release();
  sharp->Release();
  soft->Release();
}

TEST_F(DeviceRules, ABatchTakesPicturesOfItsFirstPicturesKindOnly) {
  // The driver builds a program's code for the kind of picture (format, sides of a power of
  // two, mipmaps) and the sampler states on each unit the program reads. A batch takes
  // pictures of its first picture's kind only, and the program's units past the batch's read
  // its last picture again: every batch of N pictures of one kind draws with the same code.
  // A mip filter on a picture of one level picks nothing (the same picture with a mip filter
  // and without one is of one kind); on a picture with mipmaps it does. Each quad shows its
  // own picture.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  struct Picture {
    IDirect3DTexture9* texture;
    bool filtered;
    std::uint32_t colour;
    DWORD mip = D3DTEXF_NONE;
  };
  auto solid = [&](UINT side, std::uint32_t colour) {
    return MakeTexture(side, side, std::vector<std::uint32_t>(side * side, colour));
  };
  auto mipmapped = [&](std::uint32_t colour) {  // 2 x 2 and 1 x 1, both of the colour
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    for (UINT level = 0; level < 2; ++level) {
      D3DLOCKED_RECT lr;
      EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
      for (UINT y = 0; y < (2u >> level); ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch), 2 >> level,
                    colour);
      t->UnlockRect(level);
    }
    return t;
  };
  const Picture first{solid(2, 0xFFFF0000u), false, 0xFFFF0000u};
  const Picture second{solid(2, 0xFF00FF00u), false, 0xFF00FF00u};
  const Picture third{solid(2, 0xFF00FFFFu), false, 0xFF00FFFFu};
  const Picture soft{solid(2, 0xFF0000FFu), true, 0xFF0000FFu};      // filtered
  const Picture second_filtered{second.texture, true, 0xFF00FF00u};  // the same texture filtered
  const Picture odd{solid(3, 0xFFFFFF00u), false, 0xFFFFFF00u};      // sides not a power of two
  const Picture mip_filtered{solid(2, 0xFFFF00FFu), false, 0xFFFF00FFu, D3DTEXF_LINEAR};  // of one level
  const Picture with_mipmaps{mipmapped(0xFF808080u), false, 0xFF808080u, D3DTEXF_LINEAR};
  const std::vector<Picture> all = {first, second, third, soft, odd, mip_filtered, with_mipmaps};
  auto draw = [&](const std::vector<Picture>& order) {
    float x = 0;
    for (const Picture& p : order) {
      device->SetTexture(0, p.texture);
      const DWORD filter = p.filtered ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
      device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
      device->SetSamplerState(0, D3DSAMP_MIPFILTER, p.mip);
      DrawScreenQuad(x, 0, x + 4, 4, 0xFFFFFFFFu);
      x += 4;
    }
    device->FlushBatch();
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  };
  for (const Picture& p : all) draw({p});  // uploads them
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  struct Case {
    std::vector<Picture> order;
    std::uint64_t draws;
  };
  const std::vector<Case> cases = {
      // The picture that the batch before took again (in its slot 0) has a slot of its own in
      // the next batch, which another picture began; the first picture's slot after it.
      {{second, second}, 1},
      {{first, second, first}, 1},
      // A picture drawn again with other sampler states is of another kind.
      {{first, second, second_filtered}, 2},
      {{first, second, third, second}, 1},
      {{first, second, soft, third}, 3},
      {{first, odd, second, soft, third}, 5},
      {{first, mip_filtered, second, mip_filtered}, 1},
      {{first, with_mipmaps, second}, 3},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    const std::uint64_t before = platform::gpu::g_glDrawCount;
    draw(c.order);
    EXPECT_EQ(platform::gpu::g_glDrawCount - before, c.draws);
    const auto f = Frame();
    for (std::size_t q = 0; q < c.order.size(); ++q)
      EXPECT_EQ(f[kWidth + q * 4 + 1], c.order[q].colour) << "quad " << q;
  }

  // Three pictures draw under the program of four slots: its fourth unit (the third past
  // stage 0's) reads the third picture again.
  draw({first, second, third});
  GLint units[3] = {};
  for (int k = 0; k < 3; ++k) {
    glActiveTexture(GL_TEXTURE0 + platform::gpu::kFirstSlotUnit + k);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &units[k]);
  }
  glActiveTexture(GL_TEXTURE0);
  EXPECT_NE(units[0], units[1]);
  EXPECT_EQ(units[2], units[1]);
  device->SetTexture(0, nullptr);
  for (const Picture& p : all) p.texture->Release();
}

TEST_F(DeviceRules, APictureDrawnTexelForPixelTakesTheBatchsFilters) {
  // A picture whose texels fall one to one on pixels, each pixel's centre on a texel's centre,
  // shows the same pixels filtered or not: drawn point-sampled after a filtered picture that
  // is of its kind but for the filters, it joins that batch under the batch's filters.
  // Magnified, moved half a pixel off the texels' centres or tiled past its edge, it keeps its
  // own filters and a draw of its own. Every pixel is as the two quads drawn apart show it.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  auto checker = [&](std::uint32_t a, std::uint32_t b) {
    std::vector<std::uint32_t> texels(16);
    for (int i = 0; i < 16; ++i) texels[static_cast<std::size_t>(i)] = ((i % 4) + (i / 4)) % 2 ? b : a;
    return MakeTexture(4, 4, texels);
  };
  IDirect3DTexture9* soft = checker(0xFFFF0000u, 0xFF0000FFu);
  IDirect3DTexture9* sharp = checker(0xFFFFFFFFu, 0xFF000000u);
  struct Case {
    const char* name;
    float left, top, right, bottom, u1, v1;
    std::uint64_t draws;
  };
  const Case cases[] = {
      {"texel for pixel", 8, 0, 12, 4, 1, 1, 1},
      {"magnified", 8, 0, 16, 8, 1, 1, 2},
      {"half a pixel off", 8.5f, 0.5f, 12.5f, 4.5f, 1, 1, 2},
      {"tiled past its edge", 8, 0, 16, 8, 2, 2, 2},
  };
  auto draw = [&](const Case& c, bool apart) {
    device->SetTexture(0, soft);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    DrawScreenQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    if (apart) device->FlushBatch();
    device->SetTexture(0, sharp);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    DrawScreenQuad(c.left, c.top, c.right, c.bottom, 0xFFFFFFFFu, c.u1, c.v1);
    device->FlushBatch();
  };
  draw(cases[0], true);  // uploads them
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    draw(c, true);
    const auto apart = Frame();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    const std::uint64_t before = platform::gpu::g_glDrawCount;
    draw(c, false);
    EXPECT_EQ(platform::gpu::g_glDrawCount - before, c.draws);
    EXPECT_EQ(Frame(), apart);
  }
  const auto f = Frame();  // the last case: the sharp picture's texels, tiled twice
  for (int x = 8; x < 16; ++x) EXPECT_EQ(f[static_cast<std::size_t>(x)], x % 2 ? 0xFF000000u : 0xFFFFFFFFu) << x;
  device->SetTexture(0, nullptr);
  soft->Release();
  sharp->Release();
}

TEST_F(DeviceRules, AMeshDeclarationMadeAgainAndATransformSetBackKeepTheBatch) {
  // A mesh makes its vertex declaration anew for each subset: the same elements are the same
  // input and the subsets' draws join; so do draws between which the world transform was
  // changed and given back. A transform left changed ends the batch.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, nullptr);
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        D3DDECL_END()};
  auto quad = [&](float l) {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    declaration->Release();
    ScreenVertex v[4] = {{l - 0.5f, -0.5f, 0, 1, 0xFF00FF00u, 0, 0}, {l + 3.5f, -0.5f, 0, 1, 0xFF00FF00u, 1, 0},
                         {l - 0.5f, 3.5f, 0, 1, 0xFF00FF00u, 0, 1}, {l + 3.5f, 3.5f, 0, 1, 0xFF00FF00u, 1, 1}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  };
  D3DMATRIX world{}, moved{};
  device->GetTransform(D3DTS_WORLD, &world);
  moved = world;
  moved.m[3][0] = 5.0f;
  const std::uint64_t before = platform::gpu::g_glDrawCount;
  quad(0);
  device->SetTransform(D3DTS_WORLD, &moved);
  device->SetTransform(D3DTS_WORLD, &world);
  quad(4);
  device->FlushBatch();
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 1u);
  quad(8);
  device->SetTransform(D3DTS_WORLD, &moved);
  quad(12);
  device->FlushBatch();
  device->SetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 3u);
  device->SetVertexDeclaration(nullptr);
  for (int x : {1, 5, 9, 13}) EXPECT_EQ(Pixel(x, 1), 0xFF00FF00u) << x;
}

TEST_F(DeviceRules, QuadsUnderTheirOwnWorldsAndAMirroredOneCullingTheOtherWayJoinOneDraw) {
  // Untransformed quads, each under its own world transform, one of them mirrored and culled
  // clockwise as a mirrored model is, go out as one GL draw: each lands where its world puts
  // it, and the quad that its culling drops stays dropped.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
  struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  auto quad = [&](float sx, float tx, float ty, DWORD cull, D3DCOLOR colour) {
    D3DMATRIX world{};
    world.m[0][0] = sx, world.m[1][1] = 1, world.m[2][2] = 1, world.m[3][3] = 1;
    world.m[3][0] = tx, world.m[3][1] = ty;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_CULLMODE, cull);
    // Clockwise on the screen (the front under anticlockwise culling) without a mirror.
    const Vertex v[6] = {{0, 0, 0.5f, colour},    {0, 0.25f, 0.5f, colour},    {0.25f, 0, 0.5f, colour},
                         {0.25f, 0, 0.5f, colour}, {0, 0.25f, 0.5f, colour}, {0.25f, 0.25f, 0.5f, colour}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
  };
  // Quads under worlds of their own share a draw once the first picture was presented.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  const std::uint64_t before = platform::gpu::g_glDrawCount;
  quad(1, -0.75f, 0, D3DCULL_CCW, 0xFFFF0000u);     // pixels 8-16 across, 24-32 down
  quad(-1, 0.75f, 0, D3DCULL_CW, 0xFF00FF00u);      // mirrored: 48-56 across
  quad(1, 0, -0.5f, D3DCULL_CCW, 0xFF0000FFu);      // 32-40 across, 40-48 down
  quad(1, -0.5f, 0.5f, D3DCULL_CW, 0xFFFFFFFFu);    // its front culled: 16-24 across, 8-16 down
  device->FlushBatch();
  EXPECT_EQ(platform::gpu::g_glDrawCount - before, 1u);
  D3DMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1;
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  const auto f = Frame();
  auto at = [&](int x, int y) { return f[static_cast<std::size_t>(y) * kWidth + x]; };
  EXPECT_EQ(at(12, 28), 0xFFFF0000u);
  EXPECT_EQ(at(52, 28), 0xFF00FF00u);
  EXPECT_EQ(at(36, 44), 0xFF0000FFu);
  EXPECT_EQ(at(20, 12), 0u);
}

TEST_F(DeviceRules, ABatchOfThousandsOfQuadsKeepsEveryQuad) {
  // One quad per pixel, all in one state: the batch outgrows its first staging memory several
  // times over (about 0.7 MB of vertices), and the quads batched before each growth still
  // draw in their own colours.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  auto colour = [](int i) { return 0xFF000000u | ((static_cast<std::uint32_t>(i) * 0x0A0B0Du + 0x010203u) & 0xFFFFFFu); };
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const float x = static_cast<float>(i % kWidth), y = static_cast<float>(i / kWidth);
    DrawScreenQuad(x, y, x + 1, y + 1, colour(i));
  }
  const auto f = Frame();
  int wrong = 0;
  for (int i = 0; i < kWidth * kHeight; ++i)
    if (f[static_cast<std::size_t>(i)] != colour(i) && ++wrong <= 5) ADD_FAILURE() << "pixel " << i;
  EXPECT_EQ(wrong, 0);
}

TEST_F(DeviceRules, StreamedVerticesOutliveTheStreamingBufferWrappingAround) {
  // User-pointer draws, never waited for in between, stream through the device's buffer
  // several times over (and make it grow from its first size, for draws larger than its
  // halves or faster than the GPU): each must still draw its own vertices (one pixel in its
  // own colour; the rest of its triangles are degenerate).
  struct Case {
    int draws;
    int bigTriangles, smallTriangles;  // every third draw is big
  };
  const Case cases[] = {{48, 8400, 8400}, {600, 300, 300}, {300, 8400, 40}};
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, nullptr);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  auto colour = [](int i) { return 0xFF000000u | ((static_cast<std::uint32_t>(i) * 0x050307u + 0x102030u) & 0xFFFFFFu); };
  for (const Case& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    std::vector<ScreenVertex> v(static_cast<std::size_t>(c.bigTriangles) * 3, ScreenVertex{0, 0, 0, 1, 0, 0, 0});
    for (int i = 0; i < c.draws; ++i) {
      const float l = static_cast<float>(i % kWidth) - 0.5f, t = static_cast<float>(i / kWidth) - 0.5f;
      const ScreenVertex a{l, t, 0, 1, colour(i), 0, 0}, b{l + 1, t, 0, 1, colour(i), 0, 0},
          cc{l, t + 1, 0, 1, colour(i), 0, 0}, d{l + 1, t + 1, 0, 1, colour(i), 0, 0};
      v[0] = a, v[1] = b, v[2] = cc, v[3] = cc, v[4] = b, v[5] = d;
      // A state change between draws, so that each goes out on its own.
      device->SetRenderState(D3DRS_FOGCOLOR, static_cast<DWORD>(i));
      const UINT triangles = static_cast<UINT>(i % 3 == 0 ? c.bigTriangles : c.smallTriangles);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, v.data(), sizeof(ScreenVertex)), D3D_OK);
    }
    auto f = Frame();
    for (int i = 0; i < c.draws; ++i)
      EXPECT_EQ(f[static_cast<std::size_t>(i / kWidth) * kWidth + i % kWidth], colour(i))
          << "case of " << c.draws << " draws, draw " << i;
  }
}

TEST_F(DeviceRules, ResetIsRefusedWhileADefaultPoolResourceLives) {
  IDirect3DTexture9 *target = nullptr, *managed = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer), D3D_OK);
  D3DPRESENT_PARAMETERS p = device->PresentParameters();
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  target->Release();
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);  // the buffer still lives
  // Bound to the device only, a resource no longer counts: the reset unbinds it.
  ASSERT_EQ(device->SetStreamSource(0, buffer, 0, 16), D3D_OK);
  buffer->Release();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  EXPECT_EQ(device->Reset(&p), D3D_OK);  // managed textures do not matter
  // Nothing of the back buffer's picture survives.
  EXPECT_EQ(Pixel(0, 0) & 0x00FFFFFFu, 0u);
  IDirect3DVertexBuffer9* bound = nullptr;
  UINT offset = 0, stride = 0;
  device->GetStreamSource(0, &bound, &offset, &stride);
  EXPECT_EQ(bound, nullptr);
  managed->Release();
}

// Direct3D 9's reset: one refused for its parameters (a zero-width back buffer) leaves the
// device to be reset, and a reset with valid parameters brings it back to work; so does one
// after the device was lost, once it can be reset again.
TEST_F(DeviceRules, AResetWithValidParametersRestoresTheDeviceAfterAFailedOneOrALoss) {
  const D3DPRESENT_PARAMETERS valid = device->PresentParameters();
  D3DPRESENT_PARAMETERS zero = valid;
  zero.BackBufferWidth = 0;
  D3DPRESENT_PARAMETERS p = zero;
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  p = valid;
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->PresentParameters().BackBufferWidth, valid.BackBufferWidth);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(kWidth - 1, 0), 0xFF00FF00u);

  device->SimulateDeviceLost(true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  p = valid;
  EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
  device->SimulateDeviceLost(false);  // the device can be reset again
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  p = zero;
  EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  p = valid;
  EXPECT_EQ(device->Reset(&p), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(0, kHeight - 1), 0xFF0000FFu);
}

TEST_F(DeviceRules, UserPointerDrawsUnbindStreamZeroAndColorFillWantsTheDefaultPool) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * 28, 0, 0, D3DPOOL_MANAGED, &buffer), D3D_OK);
  ASSERT_EQ(device->SetStreamSource(0, buffer, 0, 28), D3D_OK);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFFu);
  IDirect3DVertexBuffer9* bound = buffer;
  UINT offset = 1, stride = 1;
  ASSERT_EQ(device->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(stride, 0u);
  // A buffer draw that forgot its SetStreamSource fails instead of reading stale vertices.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
  buffer->Release();

  IDirect3DTexture9 *managed = nullptr, *target = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface9 *m = nullptr, *t = nullptr;
  managed->GetSurfaceLevel(0, &m);
  target->GetSurfaceLevel(0, &t);
  EXPECT_EQ(device->ColorFill(m, nullptr, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->ColorFill(t, nullptr, 0xFFFFFFFFu), D3D_OK);
  m->Release();
  t->Release();
  managed->Release();
  target->Release();
}

}  // namespace
