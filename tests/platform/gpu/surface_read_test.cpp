// Reading a render target's pixels back as 0xAARRGGBB: a rectangle of it (a screenshot of the
// view), in each 32-bit format a target may have, read straight from the driver, and the same
// through a lock of the whole target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/gpu/pixel_format.h"

namespace {

class SurfaceRead : public GpuTest {};

// Left half, right half and the bottom rows each filled with a colour of its own.
constexpr D3DCOLOR kLeft = 0x80102030u, kRight = 0xFFA0B0C0u, kBottom = 0x40FF8000u;
constexpr LONG kSplit = 20, kBottomRow = 50;

D3DCOLOR Expected(D3DFORMAT format, LONG x, LONG y) {
  const D3DCOLOR c = y >= kBottomRow ? kBottom : x < kSplit ? kLeft : kRight;
  const bool alpha = format == D3DFMT_A8R8G8B8 || format == D3DFMT_A8B8G8R8;
  return alpha ? c : (c | 0xFF000000u);
}

TEST_F(SurfaceRead, ARectangleOfATargetReadsAsArgbInEveryWideFormat) {
  for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8}) {
    SCOPED_TRACE(static_cast<int>(format));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
    const RECT left{0, 0, kSplit, kBottomRow}, right{kSplit, 0, kWidth, kBottomRow}, bottom{0, kBottomRow, kWidth,
                                                                                           kHeight};
    ASSERT_EQ(device->ColorFill(target, &left, kLeft), D3D_OK);
    ASSERT_EQ(device->ColorFill(target, &right, kRight), D3D_OK);
    ASSERT_EQ(device->ColorFill(target, &bottom, kBottom), D3D_OK);

    // A rectangle across all three parts, off every edge of the target.
    const RECT part{5, 40, 37, 60};
    platform::gpu::SurfacePicture picture;
    ASSERT_EQ(platform::gpu::ReadSurfacePicture(target, &part, &picture), D3D_OK);
    ASSERT_EQ(picture.width, 32u);
    ASSERT_EQ(picture.height, 20u);
    ASSERT_EQ(picture.pixels.size(), 32u * 20u);
    int wrong = 0;
    for (LONG y = part.top; y < part.bottom; ++y)
      for (LONG x = part.left; x < part.right; ++x) {
        const std::uint32_t got = picture.pixels[static_cast<std::size_t>(y - part.top) * 32 + (x - part.left)];
        if (got != Expected(format, x, y) && wrong++ < 3)
          ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " not " << Expected(format, x, y);
      }
    EXPECT_EQ(wrong, 0);

    // The whole target through a lock: the same texels in the target's own format.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (const auto& [x, y] : {std::pair{3L, 3L}, std::pair{40L, 10L}, std::pair{63L, 63L}}) {
      std::uint32_t texel = 0;
      std::memcpy(&texel, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      std::uint32_t argb = 0;
      ASSERT_TRUE(platform::gpu::ToArgb(format, reinterpret_cast<const std::uint8_t*>(&texel), 1, &argb));
      EXPECT_EQ(argb, Expected(format, x, y)) << x << "," << y;
    }
    target->UnlockRect();
    target->Release();
    texture->Release();
  }
}

}  // namespace
