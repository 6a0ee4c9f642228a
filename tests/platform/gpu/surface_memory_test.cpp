// Memory copies of surfaces start zero without being written: an unscaled picture loaded into
// a fresh, larger surface writes only its own rows, and the rest still reads as transparent
// black; a surface that was written before has the rest cleared as it always had; the copy
// uploads and draws the same.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/gpu/zeroed_bytes.h"
#include "platform/image/image_fixtures.h"

namespace {

using platform::gpu::Resample;
using platform::gpu::ZeroedBytes;

TEST(ZeroedBytes, AssignGivesZeroBytesAndDropsTheOldOnes) {
  ZeroedBytes bytes;
  EXPECT_EQ(bytes.data(), nullptr);
  EXPECT_EQ(bytes.size(), 0u);
  // Blocks from the heap and blocks on mappings of their own, each written whole and then
  // given again: a block is zero however its memory was used before.
  const std::size_t sizes[] = {16, 5000, ZeroedBytes::kMappedFrom - 1, ZeroedBytes::kMappedFrom, 3 << 20,
                               (4 << 20) + 1, 5000, 3 << 20};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    bytes.Assign(size);
    ASSERT_NE(bytes.data(), nullptr);
    ASSERT_EQ(bytes.size(), size);
    for (std::size_t i = 0; i < size; i += 4093) ASSERT_EQ(bytes.data()[i], 0) << i;
    ASSERT_EQ(bytes.data()[size - 1], 0);
    std::fill(bytes.data(), bytes.data() + size, 0xAB);
    EXPECT_EQ(bytes.data()[size - 1], 0xAB);
  }
  bytes.Assign(0);
  EXPECT_EQ(bytes.data(), nullptr);
  EXPECT_EQ(bytes.size(), 0u);
  bytes.Assign(16);
  bytes.Free();
  EXPECT_EQ(bytes.data(), nullptr);
  EXPECT_EQ(bytes.size(), 0u);

  // Moved, a block keeps its bytes and leaves the source empty; the target's old block goes.
  for (std::size_t size : {std::size_t{64}, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    ZeroedBytes a, b;
    a.Assign(size);
    a.data()[size - 1] = 7;
    b.Assign(ZeroedBytes::kMappedFrom);
    std::uint8_t* const held = a.data();
    b = std::move(a);
    EXPECT_EQ(b.data(), held);
    EXPECT_EQ(b.size(), size);
    EXPECT_EQ(b.data()[size - 1], 7);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    ZeroedBytes c(std::move(b));
    EXPECT_EQ(c.data(), held);
    EXPECT_EQ(b.data(), nullptr);
  }
}

// A large block holds only the pages written into it: a picture's rows in a larger texture
// cost their own pages, not whole 2 MiB ones (which doubled the memory copies of the
// pictures waiting for their upload at a scene change), and a block never written holds none.
TEST(ZeroedBytes, ALargeBlockHoldsOnlyThePagesWrittenIntoIt) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  struct Case {
    const char* name;
    std::size_t size, written;
  };
  const Case cases[] = {
      {"nothing written", 4 << 20, 0},
      {"a 512 x 288 picture in its 512 x 512 texture", ZeroedBytes::kMappedFrom, 512 * 288 * 4},
      {"a 1024 x 96 strip in a 1024 x 1024 texture", 4 << 20, 1024 * 96 * 4},
      {"a 1024 x 576 picture in a 1024 x 1024 texture", 4 << 20, 1024 * 576 * 4},
      {"the whole block", 3 << 20, 3 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZeroedBytes bytes;
    bytes.Assign(c.size);
    ASSERT_NE(bytes.data(), nullptr);
    std::fill(bytes.data(), bytes.data() + c.written, 0x5A);
    const std::size_t pages = (c.size + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(bytes.data(), c.size, resident.data()), 0) << std::strerror(errno);
    const auto held = static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(),
                                                             [](unsigned char r) { return (r & 1) != 0; }));
    EXPECT_EQ(held, (c.written + page - 1) / page) << "pages of " << page << " bytes";
  }
}

// Resampling into zeroed memory leaves the rest alone and gives what resampling into any
// memory gives: the picture where it lands, zero elsewhere.
TEST(ResampleIntoZeroedMemory, GivesWhatResamplingIntoAnyMemoryGives) {
  struct Case {
    const char* name;
    UINT sw, sh, w, h;
    DWORD filter;
  };
  const Case cases[] = {
      {"smaller both ways", 5, 3, 8, 8, D3DX_FILTER_NONE},
      {"wider than the target", 12, 3, 8, 8, D3DX_FILTER_NONE},
      {"taller than the target", 5, 11, 8, 8, D3DX_FILTER_NONE},
      {"the target's size", 8, 8, 8, 8, D3DX_FILTER_NONE},
      {"a stretching filter writes everything", 5, 3, 8, 8, D3DX_FILTER_POINT},
      {"the same size under any filter", 8, 8, 8, 8, D3DX_FILTER_LINEAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> source(static_cast<std::size_t>(c.sw) * c.sh);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<std::uint32_t> into_any(static_cast<std::size_t>(c.w) * c.h, 0xDEADBEEFu);
    std::vector<std::uint32_t> into_zero(into_any.size(), 0u);
    Resample(source.data(), c.sw, c.sh, into_any.data(), c.w, c.h, c.filter);
    Resample(source.data(), c.sw, c.sh, into_zero.data(), c.w, c.h, c.filter, true);
    EXPECT_EQ(into_zero, into_any);
  }
}

class SurfaceMemory : public GpuTest {
 protected:
  // Level 0 of `t`, top row first, as 0xAARRGGBB.
  static std::vector<std::uint32_t> Texels(IDirect3DTexture9* t) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(d.Width) * d.Height);
    for (UINT y = 0; y < d.Height; ++y)
      std::copy_n(reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lr.pBits) + y * lr.Pitch),
                  d.Width, texels.data() + static_cast<std::size_t>(y) * d.Width);
    t->UnlockRect(0);
    return texels;
  }
  // A fresh 64 x 64 managed texture of the picture file, loaded unscaled into its corner;
  // null when it cannot be made.
  IDirect3DTexture9* LoadUnscaled(const std::vector<std::uint8_t>& png) {
    IDirect3DTexture9* t = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, png.data(), static_cast<UINT>(png.size()), 64, 64,
                                                           1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                           D3DX_DEFAULT, 0, nullptr, nullptr, &t);
    EXPECT_EQ(hr, D3D_OK);
    return SUCCEEDED(hr) ? t : nullptr;
  }
  static void Fill(IDirect3DTexture9* t, std::uint32_t colour) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < d.Height; ++y)
      std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch), d.Width,
                  colour);
    t->UnlockRect(0);
  }
  // Texels of a w x h level that the picture (pw x ph, one colour) covers hold it; the rest
  // of rows [top, bottom) is transparent black and the rows outside hold `outside`.
  static void ExpectPlaced(const std::vector<std::uint32_t>& texels, UINT w, UINT h, UINT pw, UINT ph,
                           std::uint32_t picture, LONG top, LONG bottom, std::uint32_t outside) {
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        const LONG row = static_cast<LONG>(y);
        std::uint32_t want = row < top || row >= bottom ? outside
                             : (x < pw && y - static_cast<UINT>(top) < ph) ? picture
                                                                           : 0u;
        ASSERT_EQ(texels[static_cast<std::size_t>(y) * w + x], want) << x << "," << y;
      }
  }
};

TEST_F(SurfaceMemory, UnscaledPicturesLandInTheCornerOfFreshAndOfWrittenSurfaces) {
  const auto png = test_images::Png(20, 6, 0xFF3366CCu);
  // A fresh texture from the picture file: the picture's rows only are written.
  IDirect3DTexture9* fresh = LoadUnscaled(png);
  ASSERT_NE(fresh, nullptr);
  ExpectPlaced(Texels(fresh), 64, 64, 20, 6, 0xFF3366CCu, 0, 64, 0);

  // Loaded again into a surface written before, the rest is cleared, not left as it was:
  // whole, and into a band of whole rows (the rows outside the band stay).
  struct Case {
    const char* name;
    const RECT* band;
    LONG top, bottom;
  };
  const RECT band{0, 10, 64, 30};
  const Case cases[] = {{"whole surface", nullptr, 0, 64}, {"band of rows", &band, 10, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(fresh, 0xFFFFFFFFu);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(fresh->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, c.band, png.data(), static_cast<UINT>(png.size()),
                                              nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    level->Release();
    ExpectPlaced(Texels(fresh), 64, 64, 20, 6, 0xFF3366CCu, c.top, c.bottom, 0xFFFFFFFFu);
  }
  fresh->Release();

  // A memory surface written by a copy (not a lock) is no longer taken as zero either.
  IDirect3DTexture9 *source = nullptr, *target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &target, nullptr), D3D_OK);
  Fill(source, 0xFF00FF00u);
  ASSERT_EQ(device->UpdateTexture(source, target), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, png.data(), static_cast<UINT>(png.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  level->Release();
  ExpectPlaced(Texels(target), 64, 64, 20, 6, 0xFF3366CCu, 0, 64, 0);
  source->Release();
  target->Release();
}

TEST_F(SurfaceMemory, APictureInAFreshLargerTextureDrawsWithTransparentBlackAroundIt) {
  const auto png = test_images::Png(10, 4, 0xFFFF0000u);
  IDirect3DTexture9* t = LoadUnscaled(png);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
  ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
  ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
  ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), D3D_OK);
  DrawScreenQuad(0, 0, 64, 64, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(5, 2) & 0x00FFFFFFu, 0xFF0000u);   // the picture
  EXPECT_EQ(Pixel(30, 2) & 0x00FFFFFFu, 0x0000FFu);  // beside it: the clear colour shows through
  EXPECT_EQ(Pixel(5, 40) & 0x00FFFFFFu, 0x0000FFu);  // below it
  device->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace
