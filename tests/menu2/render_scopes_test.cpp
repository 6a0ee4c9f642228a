// Menu drawing changes device states only through scopes that put back exactly what they
// changed, and do nothing for a state they could not read.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "menu2/button_appearance.h"
#include "menu2/cursor_appearance.h"
#include "menu2/frame_appearance.h"
#include "menu2/render_scopes.h"
#include "menu2/scrollbar_appearance.h"
#include "menu_fixture.h"

namespace {

// Take reads these states and the drawing test first fills them. A state missing here could be
// left changed by a scope without any test in this file noticing.
const D3DRENDERSTATETYPE kGuardedStates[] = {
    D3DRS_CULLMODE,         D3DRS_LIGHTING,        D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE,   D3DRS_ZFUNC,
    D3DRS_SRCBLEND,         D3DRS_DESTBLEND,       D3DRS_BLENDOP,         D3DRS_ALPHABLENDENABLE,
    D3DRS_ALPHATESTENABLE,  D3DRS_ALPHAFUNC,       D3DRS_ALPHAREF,        D3DRS_STENCILENABLE,  D3DRS_STENCILREF,
    D3DRS_STENCILMASK,      D3DRS_STENCILWRITEMASK, D3DRS_STENCILFUNC,    D3DRS_STENCILFAIL,    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS};
const D3DSAMPLERSTATETYPE kGuardedSamplerStates[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                                     D3DSAMP_MINFILTER};

// The defaulted comparison goes member by member: the maps by key and value, the buffers and the
// texture by address. Two snapshots are therefore equal only if the very same objects are bound,
// not merely equal ones.
struct Snapshot {
  std::map<int, DWORD> render, sampler;
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 0, stride = 0;
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DTexture9* texture = nullptr;
  DWORD fvf = 0;
  bool operator==(const Snapshot&) const = default;
};

// GetStreamSource, GetIndices and GetTexture each add a reference, which is dropped again before
// returning. The pointers left in the result serve for comparison only and must not be
// dereferenced.
Snapshot Take(IDirect3DDevice9* d) {
  Snapshot s;
  for (auto state : kGuardedStates) d->GetRenderState(state, &s.render[state]);
  for (auto type : kGuardedSamplerStates) d->GetSamplerState(0, type, &s.sampler[type]);
  d->GetStreamSource(0, &s.stream, &s.offset, &s.stride);
  d->GetIndices(&s.indices);
  d->GetTexture(0, &s.texture);
  d->GetFVF(&s.fvf);
  // The snapshot keeps no references.
  if (s.stream) s.stream->Release();
  if (s.indices) s.indices->Release();
  if (s.texture) s.texture->Release();
  return s;
}

using RenderScopes = MenuTest;

TEST_F(RenderScopes, DrawingEveryAppearanceLeavesEveryGuardedStateAsItWas) {
  // States a 3D scene could have left: none of them is what the 2D scope sets.
  DWORD value = 0x11;
  // Each state gets its own number, from 0x11 for the cull mode to 0x24 for the stencil pass
  // operation, so a value put back into the wrong state shows up as well.
  for (auto state : kGuardedStates) device->SetRenderState(state, value++);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(256, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  // Offset and stride are not zero, so putting back the buffer alone would fail the comparison.
  device->SetStreamSource(0, vb, 16, 32);
  device->SetIndices(ib);
  IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
  device->SetTexture(0, texture);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  // Taken before the appearances are built, so a state changed by their constructors or setters
  // counts too.
  const Snapshot before = Take(device);
  {
    menu2::CStandardFrameAppearance frame(40, 30);
    frame.SetScale(1.5f);  // linear filtering for its edges
    menu2::CStandardButtonAppearance button;
    button.SetArrow(0);
    menu2::CStandardScrollBarAppearance bar(30, 0, 0, 0, 1, 1, 1, 1);
    bar.SetPage(0.5f);
    menu2::CStandardCursorAppearance cursor(40, 10);
    cursor.SetColour(0, 0xFF4060FFu);
    // Declared after the appearances, so it is destroyed before them, and the closing brace ends
    // it ahead of the second snapshot.
    menu2::C2DDrawScope scope(false);
    DWORD zfunc = 0, address = 0, filter = 0;
    device->GetRenderState(D3DRS_ZFUNC, &zfunc);
    device->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    device->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
    // These three checks show that the scope really changed the device; otherwise the final
    // comparison could pass with nothing to restore. The depth function, for one, was 0x15 before.
    EXPECT_EQ(zfunc, D3DCMP_ALWAYS);
    EXPECT_EQ(address, D3DTADDRESS_WRAP);
    EXPECT_EQ(filter, D3DTEXF_POINT);
    const menu2::SDrawContext at(12, 12);
    frame.Render(at);
    button.Render(at);
    bar.Render(at);
    cursor.Render(at);
  }
  EXPECT_TRUE(Take(device) == before);
  // The device holds its own references to bound objects, so they are unbound before the test
  // gives up its own.
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  device->SetTexture(0, nullptr);
  vb->Release();
  ib->Release();
  texture->Release();
}

TEST_F(RenderScopes, AStateThatCannotBeReadIsNeitherSetNorRestored) {
  // No render state has this number, so reading it fails and the guard has no old value to put
  // back.
  const auto unknown = static_cast<D3DRENDERSTATETYPE>(100000);
  {
    menu2::CRenderStateGuard guard(unknown, 5);
    EXPECT_FALSE(guard.Saved());
  }
  // Without a device every scope is a no-op.
  D3DApplication* app = g_d3dApp;
  g_d3dApp = nullptr;
  {
    menu2::C2DDrawScope scope(true);
    menu2::CRenderStateGuard guard(D3DRS_ZFUNC, D3DCMP_NEVER);
    EXPECT_FALSE(guard.Saved());
  }
  // The inner block has closed by now, so the destructors ran without a device as well.
  g_d3dApp = app;
  DWORD zfunc = 0;
  device->GetRenderState(D3DRS_ZFUNC, &zfunc);
  EXPECT_NE(zfunc, static_cast<DWORD>(D3DCMP_NEVER));
}

TEST_F(RenderScopes, GlobalGuardsPutBackTheDepthAndTheDivisor) {
  g_screenQuadDepth = 0.25f;
  // Zero cannot serve as a divisor, which makes it the edge case for the restore.
  g_textureSizeDivisor = 0;
  {
    menu2::CScreenDepthGuard depth;
    menu2::CTextureDivisorGuard divisor;
    g_screenQuadDepth = 0;
    g_textureSizeDivisor = 4;
  }
  EXPECT_EQ(g_screenQuadDepth, 0.25f);
  EXPECT_EQ(g_textureSizeDivisor, 1u);  // a saved 0 comes back as 1
  // The depth is a global that outlives the test, so it goes back to 0 for the tests that follow.
  g_screenQuadDepth = 0;
}

}  // namespace
