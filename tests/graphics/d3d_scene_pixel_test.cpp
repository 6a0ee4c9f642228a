// Transformed geometry: camera state, fog, one light on a mesh, depth, stencil, clip
// planes, vertex and index buffers, and rendering into a texture.
#include <algorithm>
#include <bit>
#include <cstring>

#include "gpu_test_fixture.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"

namespace {

// Draws small pictures through the Direct3D 9 device and reads single pixels back to check
// transforms, depth, stencil, clipping, fog, lighting, buffers and surface copies. The fixture
// places the eye at z = -10 looking along +z with a 90° view, so a square of half-size s at depth
// z reaches 32 * s / (z + 10) pixels from the centre of the 64-pixel screen, and the expected
// pixels follow from that. Most tests set render states, draw with ColourSquare or their own
// vertices, then compare pixels. The two vertex structs must keep the member order of their FVF
// constants, because the device reads them as raw memory. Copies that bypass the screen are
// checked through a locked system-memory surface.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
// The format carries no vertex colour, so the lighting test takes its diffuse colour from the
// material.
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112

// Position comes before colour because that is the order in which the device reads an XYZ plus
// DIFFUSE vertex; its size is also the stride passed to the draws.
struct ColourVertex {
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Gives each test the same camera, cleared buffers and unlit drawing; tests that need lighting or
// another state switch it on themselves.
class Scene : public GpuTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because the camera calls and the clear below use the device.
    GpuTest::SetUp();
    D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    // Depth starts at the far value 1 and stencil at 0. The stencil test relies on that 0 to tell
    // untouched pixels from those it marks with 1.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    // Direct3D lights by default, and these vertices have no normals, so their own colours would
    // not reach the screen with lighting left on.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
  }
  // A square at depth z covering [-s, s]² (facing the camera, clockwise).
  void ColourSquare(float s, float z, D3DCOLOR colour) {
    // Top left, top right, bottom left, bottom right: as a strip the first triangle runs
    // clockwise, which the default culling keeps. Swapping two corners would make the square
    // vanish.
    ColourVertex v[4] = {{-s, s, z, colour}, {s, s, z, colour}, {-s, -s, z, colour}, {s, -s, z, colour}};
    device->SetFVF(kColourFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColourVertex)), D3D_OK);
  }
};

TEST_F(Scene, CameraStateIsKeptAndScreenMatrixMatchesTheRasterizer) {
  D3D_UpdateTransforms();
  // At depth 10 a 90° view spans 20 units over 64 pixels.
  EXPECT_FLOAT_EQ(g_d3dApp->pixelScale, 32.0f);
  EXPECT_FLOAT_EQ(g_d3dApp->viewDirection.z, 1.0f);
  // With _34 at 1 the projected w equals the eye depth, which is what the divide by distance uses.
  EXPECT_FLOAT_EQ(g_d3dApp->projection._34, 1.0f);
  // The point is 10 units from the eye, so x = 32 + 32 * 5 / 10 = 48. Screen y grows downwards, so
  // y = 32 - 16 = 16.
  D3DXVECTOR3 corner(5, 5, 0), screen;
  D3DXVec3TransformCoord(&screen, &corner, &g_d3dApp->screenMatrix);
  EXPECT_FLOAT_EQ(screen.x, 48.0f);
  EXPECT_FLOAT_EQ(screen.y, 16.0f);
  ColourSquare(5, 0, 0xFFFFFFFFu);  // covers pixels [16, 48)
  auto f = Frame();
  // Direct3D 9 puts pixel centres on whole coordinates. The left and top edges at 16 pass through
  // the centres of row and column 16, which are filled; the right edge at 48 leaves column 48 out,
  // so 47 is the last one.
  EXPECT_EQ(f[16 * kWidth + 16], 0xFFFFFFFFu);
  EXPECT_EQ(f[47 * kWidth + 47], 0xFFFFFFFFu);
  EXPECT_EQ(f[15 * kWidth + 16], 0xFF000000u);
  EXPECT_EQ(f[47 * kWidth + 48], 0xFF000000u);
  // Counter-clockwise triangles are culled by default.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // Top left, bottom left, top right: the reverse winding. On screen the corners are (16, 16),
  // (16, 48) and (48, 16), so pixel (20, 20) lies well inside and shows whether the triangle was
  // culled.
  ColourVertex ccw[3] = {{-5, 5, 0, 0xFFFFFFFFu}, {-5, -5, 0, 0xFFFFFFFFu}, {5, 5, 0, 0xFFFFFFFFu}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ColourVertex));
  EXPECT_EQ(Pixel(20, 20), 0xFF000000u);
  // The same triangle now appears, which shows that its winding alone kept it away. The last clear
  // left the depth buffer as it was, so the triangle is drawn at the depth the square already
  // stored.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ColourVertex));
  EXPECT_EQ(Pixel(20, 20), 0xFFFFFFFFu);
}

TEST_F(Scene, DepthTestKeepsTheNearerSurfaceWhateverTheOrder) {
  // At eye depth 12 the square reaches about 13 pixels from the centre; the far one, at depth 15,
  // reaches about 17. Pixel (16, 32) is therefore covered by the far square only, and the centre
  // by both.
  ColourSquare(5, 2, 0xFFFF0000u);   // near, drawn first
  ColourSquare(8, 5, 0xFF00FF00u);   // far and larger
  EXPECT_EQ(Pixel(32, 32), 0xFFFF0000u);
  EXPECT_EQ(Pixel(16, 32), 0xFF00FF00u);
  // Without the depth test the last square drawn wins, though it is farther away than the red one.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  ColourSquare(8, 5, 0xFF0000FFu);
  EXPECT_EQ(Pixel(32, 32), 0xFF0000FFu);
}

TEST_F(Scene, StencilMasksLaterDrawing) {
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  // The first square passes everywhere and writes the reference value 1 into the stencil buffer.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  // Masks colour only; the stencil is still written, so the square leaves a mark and no visible
  // pixels.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  ColourSquare(2, 0, 0xFFFFFFFFu);  // pixels [25, 38]
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // The reference is still 1, so drawing passes only where the stencil does not hold 1, outside
  // the marked square. KEEP leaves the marks unchanged.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  // At eye depth 11 this reaches about 23 pixels from the centre, so pixel (10, 10) is inside it
  // but outside the marked area.
  ColourSquare(8, 1, 0xFF00FFFFu);
  EXPECT_EQ(Pixel(32, 32), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 10), 0xFF00FFFFu);
}

TEST_F(Scene, ClipPlaneCutsInWorldSpace) {
  // A point is kept when the dot product of the plane with (x, y, z, 1) is not negative. Pixel 20
  // is x = -3.75 at this depth and gives 3.75; pixel 44 is x = 3.75 and gives -3.75, so it is cut.
  float keep_left[4] = {-1, 0, 0, 0};  // x <= 0 kept
  device->SetClipPlane(0, keep_left);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  ColourSquare(5, 0, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(20, 32), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(44, 32), 0xFF000000u);
}

TEST_F(Scene, LinearFogBlendsByEyeDepth) {
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FFu);
  float start = 10.0f, end = 20.0f;
  // Render states are DWORDs, so the float's bits are passed unchanged; a numeric conversion would
  // hand over a different value.
  device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
  device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end));
  // The share of the surface colour is (end - depth) / (end - start), held between 0 and 1. At z =
  // 5 the eye depth is 15, the share is 0.5, and white over blue fog gives 0x80 in red and green
  // and 0xFF in blue.
  struct Case {
    DWORD table, vertex;
    float z;  // world z; eye depth = z + 10
    D3DCOLOR expected;
  } cases[] = {
      {D3DFOG_LINEAR, D3DFOG_NONE, 0.0f, 0xFFFFFFFFu},   // at fog start: no fog
      {D3DFOG_LINEAR, D3DFOG_NONE, 5.0f, 0xFF8080FFu},   // half way
      {D3DFOG_LINEAR, D3DFOG_NONE, 15.0f, 0xFF0000FFu},  // beyond the end
      {D3DFOG_NONE, D3DFOG_LINEAR, 5.0f, 0xFF8080FFu},   // per-vertex fog
  };
  for (const auto& c : cases) {
    // Depth is cleared for each case too, otherwise the nearer square of an earlier case would
    // hide the farther one of the next.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(D3DRS_FOGTABLEMODE, c.table);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertex);
    // Half-size 30 fills the screen even at the deepest case: 32 * 30 / 25 is more than 32 pixels.
    ColourSquare(30, c.z, 0xFFFFFFFFu);
    std::uint32_t got = Pixel(32, 32);
    // Compares blue, green, red and alpha in turn, each allowed one step of rounding.
    for (int s = 0; s < 32; s += 8)
      EXPECT_NEAR(static_cast<int>((got >> s) & 0xFF), static_cast<int>((c.expected >> s) & 0xFF), 1)
          << "z " << c.z << std::hex << " got " << got;
  }
}

TEST_F(Scene, DirectionalLightShadesAMeshWithItsMaterial) {
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0xFF202020u);
  D3DMATERIAL9 material{};
  // Different red, green and blue factors show that the material scales each channel on its own.
  material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  device->SetMaterial(&material);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};  // shining away from the camera, onto the mesh's front
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  // Two faces of a mesh: one facing the camera, one turned 60° away.
  float c = 0.5f, s = 0.8660254f;
  MeshVertex front[4] = {{-8, 8, 0, 0, 0, -1, 0, 0}, {-1, 8, 0, 0, 0, -1, 1, 0},
                         {-8, -8, 0, 0, 0, -1, 0, 1}, {-1, -8, 0, 0, 0, -1, 1, 1}};
  // Lies in the same plane as the other face; only its normals are turned. Lighting reads the
  // normals, not the shape, and the cosine of 60° makes N·L 0.5.
  MeshVertex turned[4] = {{1, 8, 0, s, 0, -c, 0, 0}, {8, 8, 0, s, 0, -c, 1, 0},
                          {1, -8, 0, s, 0, -c, 0, 1}, {8, -8, 0, s, 0, -c, 1, 1}};
  device->SetFVF(kMeshFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, front, sizeof(MeshVertex)), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, turned, sizeof(MeshVertex)), D3D_OK);
  // colour = ambient 0x20 + diffuse × N·L.
  EXPECT_EQ(Pixel(12, 32), D3DCOLOR_ARGB(255, 255, 0x20 + 128, 0x20 + 64));
  std::uint32_t side = Pixel(52, 32);
  EXPECT_NEAR(static_cast<int>((side >> 16) & 0xFF), 0x20 + 128, 1);  // 1.0 × 0.5
  EXPECT_NEAR(static_cast<int>((side >> 8) & 0xFF), 0x20 + 64, 1);
  device->LightEnable(0, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, front, sizeof(MeshVertex));
  // With the light off only the ambient term is left, 0x20 times the material's ambient of 1.
  EXPECT_EQ(Pixel(12, 32), 0xFF202020u);
}

TEST_F(Scene, BuffersDrawLikeUserPointers) {
  ColourVertex v[4] = {{-5, 5, 0, 0xFF00FF00u}, {5, 5, 0, 0xFF00FF00u}, {-5, -5, 0, 0xFF00FF00u},
                       {5, -5, 0, 0xFF00FF00u}};
  // Both triangles share the edge from 1 to 2 and run clockwise, so neither is culled.
  WORD indices[6] = {0, 1, 2, 2, 1, 3};
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof v, D3DUSAGE_WRITEONLY, kColourFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, v, sizeof v);
  vb->Unlock();
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  device->SetFVF(kColourFvf);
  device->SetStreamSource(0, vb, 0, sizeof(ColourVertex));
  device->SetIndices(ib);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Pixel(32, 32), 0xFF00FF00u);
  // Changed contents are sent again.
  vb->Lock(0, 0, &p, 0);
  // Only the buffer's copy turns magenta; the local array stays green. The later draw from user
  // pointers must therefore show green again.
  for (int i = 0; i < 4; ++i) static_cast<ColourVertex*>(p)[i].colour = 0xFFFF00FFu;
  vb->Unlock();
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(Pixel(32, 32), 0xFFFF00FFu);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                           sizeof(ColourVertex)),
            D3D_OK);
  EXPECT_EQ(Pixel(32, 32), 0xFF00FF00u);
  // Unbinds both buffers before they are released, so the device no longer refers to them.
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

TEST_F(Scene, RenderToTextureThenDrawIt) {
  D3DTexture* target = nullptr;
  // Direct3D 9 allows render-target textures in the default pool only.
  ASSERT_EQ(D3D_CreateTexture(&target, 32, 32, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(D3D_SetRenderTarget(target), D3D_OK);
  EXPECT_EQ(g_d3dApp->viewport.Width, 32u);  // the stored viewport follows the target
  // The fills below need no depth, so the target is used without a depth surface.
  device->SetDepthStencilSurface(nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080u, 1.0f, 0);
  float left_half[4] = {0, 0, 16, 32};
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  ASSERT_EQ(D3D_ColorFill(left_half, 0xFFFFFF00u), D3D_OK);
  // The texture must stop being the target before it is drawn from, since reading and writing it
  // at once is undefined.
  ASSERT_EQ(D3D_SetRenderTarget(nullptr), D3D_OK);
  EXPECT_EQ(g_d3dApp->viewport.Width, static_cast<DWORD>(kWidth));
  // The 32 x 32 texture is drawn at its own size, so the edge between columns 15 and 16 stays
  // sharp.
  float dest[4] = {0, 0, 32, 32};
  ASSERT_EQ(target->Draw(dest, nullptr, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(Pixel(15, 31), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(16, 0), 0xFF000080u);
  EXPECT_EQ(Pixel(40, 40), 0xFF000000u);
  // A null rectangle fills the whole back buffer, not just the viewport.
  D3DVIEWPORT9 small{0, 0, 8, 8, 0, 1};
  D3D_SetViewport(&small);
  ASSERT_EQ(D3D_ColorFill(nullptr, 0xFF123456u), D3D_OK);
  EXPECT_EQ(Pixel(7, 7), 0xFF123456u);
  target->Release();
}

TEST_F(Scene, SurfaceCopiesBetweenMemoryAndTargets) {
  IDirect3DSurface9 *plain = nullptr, *target = nullptr, *back = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
  // ColorFill fills default-pool surfaces only: a system-memory one is written through a lock.
  ASSERT_EQ(device->ColorFill(plain, nullptr, 0xFFAABBCCu), D3DERR_INVALIDCALL);
  {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(plain->LockRect(&lr, nullptr, 0), D3D_OK);
    // Rows are Pitch bytes apart, which may be more than the 16 bytes of four pixels, so each row
    // is addressed separately.
    for (int y = 0; y < 4; ++y)
      std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch), 4,
                  0xFFAABBCCu);
    plain->UnlockRect();
  }
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, 0, 0, FALSE, &target, nullptr), D3D_OK);
  ASSERT_EQ(device->ColorFill(target, nullptr, 0xFF000000u), D3D_OK);
  // The 4 x 4 block fills texels 2 to 5 of the target. The stretch doubles it and starts at 10, so
  // on screen it covers pixels 14 to 21, and 22 is black again.
  POINT at{2, 2};
  ASSERT_EQ(device->UpdateSurface(plain, nullptr, target, &at), D3D_OK);
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  RECT to{10, 10, 26, 26};
  ASSERT_EQ(device->StretchRect(target, nullptr, back, &to, D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
  EXPECT_EQ(Pixel(14, 14), 0xFFAABBCCu);
  EXPECT_EQ(Pixel(21, 21), 0xFFAABBCCu);
  EXPECT_EQ(Pixel(22, 22), 0xFF000000u);
  ASSERT_EQ(device->GetRenderTargetData(target, plain), D3DERR_INVALIDCALL);  // sizes differ
  // A readback needs a system-memory surface of the target's own size and format.
  IDirect3DSurface9* copy = nullptr;
  device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  D3DLOCKED_RECT lr;
  copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  // Row 3, column 3 lies inside the copied block.
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + 3 * lr.Pitch)[3],
            0xFFAABBCCu);
  copy->UnlockRect();
  for (auto* s : {plain, target, back, copy}) s->Release();
}

TEST_F(Scene, AFreshRenderTargetTextureKeepsItsFirstCopy) {
  // The texture's storage is made by the copy itself, which must still land in it.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF30A050u, 1.0f, 0), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                  nullptr),
            D3D_OK);
  IDirect3DSurface9 *level = nullptr, *back = nullptr, *copy = nullptr;
  texture->GetSurfaceLevel(0, &level);
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const RECT from{0, 0, 32, 32}, to{0, 0, 16, 16};
  // The copy halves the picture with filtering, but the source is one flat colour, so the result
  // can still be compared exactly.
  ASSERT_EQ(device->StretchRect(back, &from, level, &to, D3DTEXF_LINEAR), D3D_OK);
  device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  ASSERT_EQ(device->GetRenderTargetData(level, copy), D3D_OK);
  D3DLOCKED_RECT lr;
  copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + 8 * lr.Pitch)[8],
            0xFF30A050u);
  copy->UnlockRect();
  for (auto* s : {level, back, copy}) s->Release();
  texture->Release();
}

// A filtered or stretched copy converts as Direct3D does (an X8R8G8B8 source reads as
// opaque), filters between texels, and leaves every state the next draw uses as it was.
TEST_F(Scene, StretchedCopiesFilterConvertAndLeaveTheDrawStatesAlone) {
  IDirect3DSurface9 *source = nullptr, *target = nullptr, *back = nullptr, *copy = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, 0, 0, FALSE, &source, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateRenderTarget(4, 8, D3DFMT_A8R8G8B8, 0, 0, FALSE, &target, nullptr), D3D_OK);
  // Starts with alpha 0, so the opaque alpha found at the end can only have come from the copy.
  ASSERT_EQ(device->ColorFill(target, nullptr, 0x00000000u), D3D_OK);
  // Columns alternate between black and white; the stored X byte is zero.
  for (LONG x = 0; x < 8; ++x) {
    const RECT column{x, 0, x + 1, 8};
    ASSERT_EQ(device->ColorFill(source, &column, x % 2 ? 0x00FFFFFFu : 0x00000000u), D3D_OK);
  }
  // A textured, blended, scissored draw before and after the copy must look the same.
  std::vector<std::uint32_t> texels(4 * 4, 0x80FF8000u);
  IDirect3DTexture9* texture = MakeTexture(4, 4, texels);
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
  // The scissor ends at row 40, inside the quads that span rows 30 to 46. Row 34 shows the blended
  // texture and row 44 the bare background, so one quad reveals a change to texture, blending or
  // scissor.
  const RECT scissor{0, 0, 64, 40};
  device->SetScissorRect(&scissor);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  DrawScreenQuad(0, 30, 16, 46, 0xFFFFFFFFu);
  const std::uint32_t before = Pixel(8, 34), clipped = Pixel(8, 44);

  ASSERT_EQ(device->StretchRect(source, nullptr, target, nullptr, D3DTEXF_LINEAR), D3D_OK);
  // The same quad 32 pixels to the right, with no state set again since the copy.
  DrawScreenQuad(32, 30, 48, 46, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(40, 34), before);
  EXPECT_EQ(Pixel(40, 44), clipped);
  EXPECT_NE(before, 0xFF204060u);
  EXPECT_EQ(clipped, 0xFF204060u);
  // Pre-transformed vertices a hair in front of depth 0 (a mirrored picture's rounding) are
  // clamped, not clipped, after a copy as before it (a clear between them, which sets the
  // viewport again, included).
  ASSERT_EQ(device->StretchRect(source, nullptr, target, nullptr, D3DTEXF_LINEAR), D3D_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
  {
    const float z = -0.001f;
    // The half-pixel shift makes the edges fall between pixel centres, so the quad covers columns
    // 16 to 31 and rows 30 to 45.
    ScreenVertex v[4] = {{15.5f, 29.5f, z, 1, 0xFFFFFFFFu, 0, 0}, {31.5f, 29.5f, z, 1, 0xFFFFFFFFu, 1, 0},
                         {15.5f, 45.5f, z, 1, 0xFFFFFFFFu, 0, 1}, {31.5f, 45.5f, z, 1, 0xFFFFFFFFu, 1, 1}};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }
  EXPECT_EQ(Pixel(24, 34), before) << "the quad in front of depth 0 was clipped";

  // Halved across: each target texel is the mean of a black and a white column.
  device->CreateOffscreenPlainSurface(4, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  D3DLOCKED_RECT lr;
  copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Target texel x is centred between source columns 2x (black) and 2x + 1 (white), so linear
      // filtering gives their mean, 127.5, and either rounding is accepted.
      const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
      EXPECT_EQ(p >> 24, 0xFFu) << x << "," << y;
      EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x80, 1) << x << "," << y;
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
  }
  copy->UnlockRect();
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  // A plain copy of the same size and format is still exact.
  const RECT from{0, 0, 4, 8}, to{56, 0, 60, 8};
  ASSERT_EQ(device->StretchRect(target, &from, back, &to, D3DTEXF_NONE), D3D_OK);
  EXPECT_NEAR(static_cast<int>(Pixel(57, 3) & 0xFF), 0x80, 1);
  // The texture is unbound before its release, so the device keeps no reference to it.
  device->SetTexture(0, nullptr);
  texture->Release();
  for (auto* s : {source, target, back, copy}) s->Release();
}

}  // namespace
