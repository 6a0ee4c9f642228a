// Textures and depth buffers let go of lately lend their GL storage to new ones of the same
// shape: the new resource shows its own content (a picture its texels, a render target a
// cleared surface), a different shape gets storage of its own, and spares wait however long a
// scene lasts but go beyond a bound of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_draw_count.h"

namespace {

using platform::gpu::g_glStorageMade;
using platform::gpu::g_glStorageReused;

class SpareStorage : public GpuTest {
 protected:
  // Storage made and taken from spares since the last call.
  std::pair<std::uint64_t, std::uint64_t> Counted() {
    std::pair<std::uint64_t, std::uint64_t> counts{g_glStorageMade - made_, g_glStorageReused - reused_};
    made_ = g_glStorageMade;
    reused_ = g_glStorageReused;
    return counts;
  }
  // Draws `t` over the whole back buffer, so that its GL texture is made and uploaded.
  void DrawWhole(IDirect3DTexture9* t) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  }
  IDirect3DTexture9* Made(UINT w, UINT h, UINT levels, D3DFORMAT format, std::uint32_t colour) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    if (!t) return nullptr;
    for (UINT level = 0; level < t->GetLevelCount(); ++level) {
      D3DSURFACE_DESC d;
      t->GetLevelDesc(level, &d);
      D3DLOCKED_RECT lr;
      EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
      for (UINT y = 0; y < d.Height; ++y) {
        auto* row = static_cast<std::uint8_t*>(lr.pBits) + static_cast<std::size_t>(y) * lr.Pitch;
        for (UINT x = 0; x < d.Width; ++x) {
          if (format == D3DFMT_A8R8G8B8)
            reinterpret_cast<std::uint32_t*>(row)[x] = colour;
          else
            row[x] = static_cast<std::uint8_t>(colour);
        }
      }
      t->UnlockRect(level);
    }
    return t;
  }

 private:
  std::uint64_t made_ = g_glStorageMade, reused_ = g_glStorageReused;
};

TEST_F(SpareStorage, ATextureOfTheSameShapeTakesTheStorageAndShowsItsOwnPicture) {
  IDirect3DTexture9* old = Made(16, 16, 1, D3DFMT_A8R8G8B8, 0xFFFF0000u);
  ASSERT_NE(old, nullptr);
  DrawWhole(old);
  EXPECT_EQ(Pixel(8, 8) & 0xFFFFFFu, 0xFF0000u);
  old->Release();
  Counted();

  struct Case {
    const char* name;
    UINT w, h, levels;
    D3DFORMAT format;
    bool reused;
  };
  // Each case lets its texture go before the next: a spare of the first shape is always there.
  const Case cases[] = {
      {"the same shape", 16, 16, 1, D3DFMT_A8R8G8B8, true},
      {"another width", 32, 16, 1, D3DFMT_A8R8G8B8, false},
      {"another format", 16, 16, 1, D3DFMT_L8, false},
      {"more levels", 16, 16, 3, D3DFMT_A8R8G8B8, false},
      {"the same shape again", 16, 16, 1, D3DFMT_A8R8G8B8, true},
      {"more levels again", 16, 16, 3, D3DFMT_A8R8G8B8, true},
  };
  std::uint32_t colour = 0xFF00FF00u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* t = Made(c.w, c.h, c.levels, c.format, colour);
    ASSERT_NE(t, nullptr);
    DrawWhole(t);
    const auto [made, reused] = Counted();
    EXPECT_EQ(reused, c.reused ? 1u : 0u);
    EXPECT_EQ(made, c.reused ? 0u : 1u);
    // The new texture's picture, nothing of the one whose storage it took.
    const std::uint32_t want = c.format == D3DFMT_L8 ? 0x010101u * (colour & 0xFFu) : colour & 0xFFFFFFu;
    EXPECT_EQ(Pixel(8, 8) & 0xFFFFFFu, want);
    t->Release();
    colour = colour == 0xFF00FF00u ? 0xFF0000FFu : 0xFF00FF00u;
  }
}

TEST_F(SpareStorage, APictureWrittenInPartIsSentInPartAndShowsNothingOfTheStorageBefore) {
  // The first upload of a texture written only in part (a picture in the corner of its square
  // texture) sends that part and clears the rest of the storage, which here is spare storage
  // that held a red picture.
  struct Case {
    const char* name;
    std::vector<RECT> writes;
    RECT covered;  // what the texture shows green
    std::uint64_t sent;
  };
  constexpr UINT kSide = 32;
  const Case cases[] = {
      {"the top-left corner", {{0, 0, 16, 8}}, {0, 0, 16, 8}, 16 * 8 * 4},
      {"a rectangle inside", {{8, 4, 24, 12}}, {8, 4, 24, 12}, 16 * 8 * 4},
      {"full rows", {{0, 0, 32, 20}}, {0, 0, 32, 20}, 32 * 20 * 4},
      {"two writes whose union is the whole", {{0, 0, 8, 8}, {24, 24, 32, 32}}, {0, 0, 8, 8}, kSide * kSide * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* old = Made(kSide, kSide, 1, D3DFMT_A8R8G8B8, 0xFFFF0000u);
    ASSERT_NE(old, nullptr);
    DrawWhole(old);
    old->Release();
    Counted();
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    for (const RECT& r : c.writes) {
      D3DLOCKED_RECT lr;
      ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
      for (LONG y = 0; y < r.bottom - r.top; ++y)
        for (LONG x = 0; x < r.right - r.left; ++x)
          reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = 0xFF00FF00u;
      ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    }
    const std::uint64_t sent = platform::gpu::g_glTextureBytesSent;
    DrawWhole(t);
    EXPECT_EQ(platform::gpu::g_glTextureBytesSent - sent, c.sent);
    EXPECT_EQ(Counted(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
    // Each texel covers 2 x 2 pixels of the back buffer.
    int wrong = 0;
    for (UINT y = 0; y < kSide; ++y)
      for (UINT x = 0; x < kSide; ++x) {
        const bool in = std::any_of(c.writes.begin(), c.writes.end(), [&](const RECT& r) {
          return static_cast<LONG>(x) >= r.left && static_cast<LONG>(x) < r.right && static_cast<LONG>(y) >= r.top &&
                 static_cast<LONG>(y) < r.bottom;
        });
        wrong += (Pixel(static_cast<int>(2 * x + 1), static_cast<int>(2 * y + 1)) & 0xFFFFFFu) != (in ? 0x00FF00u : 0u);
      }
    EXPECT_EQ(wrong, 0);
    t->Release();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
}

TEST_F(SpareStorage, ARenderTargetOnSpareStorageStartsCleared) {
  IDirect3DTexture9* old = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &old, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(old->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(device->ColorFill(surface, nullptr, 0xFFFFFFFFu), D3D_OK);
  surface->Release();
  old->Release();
  Counted();

  IDirect3DTexture9* fresh = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &fresh, nullptr),
            D3D_OK);
  DrawWhole(fresh);
  EXPECT_EQ(Counted(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
  // Transparent black everywhere, as a render target made anew.
  EXPECT_EQ(Pixel(3, 3), 0u);
  EXPECT_EQ(Pixel(60, 60), 0u);
  fresh->Release();
}

TEST_F(SpareStorage, DepthBuffersOfOneSizeShareStorage) {
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(48, 48, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
            D3D_OK);
  depth->Release();
  Counted();
  for (UINT size : {48u, 40u, 48u}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(
        device->CreateDepthStencilSurface(size, size, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
        D3D_OK);
    // A depth buffer on spare storage works as a new one once cleared.
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* none = nullptr;
    ASSERT_EQ(device->SetDepthStencilSurface(none), D3D_OK);
    depth->Release();
    EXPECT_EQ(Counted().second, size == 48u ? 1u : 0u);
  }
}

TEST_F(SpareStorage, SparesWaitThroughALongSceneAndGoBeyondTheirMemoryBound) {
  // Let go of at one scene's end and not taken through a long scene (a minute of frames, each
  // making storage of other shapes): the next scene of that shape still takes it.
  IDirect3DTexture9* t = Made(16, 16, 1, D3DFMT_A8R8G8B8, 0xFFFF0000u);
  DrawWhole(t);
  t->Release();
  for (int i = 0; i < 3600; ++i) {
    if (i % 600 == 0) {
      IDirect3DTexture9* other = Made(8, 8, 1, D3DFMT_A8R8G8B8, 0xFF00FF00u);
      DrawWhole(other);
      other->Release();
    }
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }
  Counted();
  t = Made(16, 16, 1, D3DFMT_A8R8G8B8, 0xFF0000FFu);
  DrawWhole(t);
  EXPECT_EQ(Counted(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
  EXPECT_EQ(Pixel(8, 8) & 0xFFFFFFu, 0x0000FFu);
  t->Release();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Seven 4 MiB pictures let go of at once: the oldest goes beyond the bound, six are taken.
  constexpr UINT kSide = 1024;
  constexpr int kCount = 7;
  static_assert(GpuBackend::kSpareBytes / (std::size_t{4} * kSide * kSide) == kCount - 1);
  std::vector<IDirect3DTexture9*> pictures;
  for (int i = 0; i < kCount; ++i) {
    pictures.push_back(Made(kSide, kSide, 1, D3DFMT_A8R8G8B8, 0xFF00FF00u));
    DrawWhole(pictures.back());
  }
  for (IDirect3DTexture9* p : pictures) p->Release();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  Counted();
  pictures.clear();
  for (int i = 0; i < kCount; ++i) {
    pictures.push_back(Made(kSide, kSide, 1, D3DFMT_A8R8G8B8, 0xFF0000FFu));
    DrawWhole(pictures.back());
  }
  EXPECT_EQ(Counted(), (std::pair<std::uint64_t, std::uint64_t>{1, kCount - 1}));
  EXPECT_EQ(Pixel(8, 8) & 0xFFFFFFu, 0x0000FFu);
  for (IDirect3DTexture9* p : pictures) p->Release();
}

}  // namespace

namespace {

// A 16-bit depth buffer without stencil is stored in 16 bits (a shadow map's depth is half the
// memory), tests depth as the 24-bit one with stencil does, and lends its storage to its own
// format only.
TEST_F(SpareStorage, ASixteenBitDepthBufferIsKeptInSixteenBitsAndTestsDepthAlike) {
  struct Case {
    D3DFORMAT format;
    GLint depth_bits, stencil_bits;
  };
  for (const Case& c : {Case{D3DFMT_D16, 16, 0}, Case{D3DFMT_D24S8, 24, 8}}) {
    SCOPED_TRACE(c.depth_bits);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, c.format, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
              D3D_OK);
    IDirect3DSurface9* own = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&own), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    // The near quad over the left half, then the far one over everything: the far shows only
    // on the right.
    const auto quad = [&](float r, float z, D3DCOLOR colour) {
      const ScreenVertex v[4] = {{-0.5f, -0.5f, z, 1, colour, 0, 0},
                                 {r - 0.5f, -0.5f, z, 1, colour, 0, 0},
                                 {-0.5f, kHeight - 0.5f, z, 1, colour, 0, 0},
                                 {r - 0.5f, kHeight - 0.5f, z, 1, colour, 0, 0}};
      ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
    };
    quad(kWidth / 2, 0.25f, 0xFFFF0000u);
    quad(kWidth, 0.5f, 0xFF00FF00u);
    EXPECT_EQ(Pixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(Pixel(kWidth - 8, 8), 0xFF00FF00u);
    GLint depth_bits = 0, stencil_bits = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, platform::gpu::GpuAccess::DepthObject(depth));
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depth_bits);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &stencil_bits);
    EXPECT_EQ(depth_bits, c.depth_bits);
    EXPECT_EQ(stencil_bits, c.stencil_bits);
    ASSERT_EQ(device->SetDepthStencilSurface(own), D3D_OK);
    own->Release();
    depth->Release();
  }
  // The 24-bit buffer let go last does not lend its storage to a 16-bit one; the 16-bit one let
  // go before does.
  Counted();
  IDirect3DSurface9* again = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &again, nullptr),
            D3D_OK);
  EXPECT_EQ(Counted(), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
  IDirect3DSurface9* other = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &other, nullptr),
            D3D_OK);
  EXPECT_EQ(Counted(), (std::pair<std::uint64_t, std::uint64_t>{1, 0})) << "no 16-bit spare left";
  other->Release();
  again->Release();
}

}  // namespace
