// Reading a render target's pixels back (or copying them) while the software rasteriser's
// tile threads still have draws into it queued: the read waits for them. The driver decides
// whether a read must wait from the first of its queued frames that uses the texture; when
// that frame only samples it (as the present's copy samples the back buffer), the read went
// ahead and saw the picture from before the draws still queued. The fixture's GL runs with the
// driver's default threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gpu_test_fixture.h"
#include "platform/gpu/gl_api.h"

namespace {

class DeviceReadBack : public GpuTest {
 protected:
  static constexpr UINT kSide = 1024;  // large enough that a pile of quads keeps the threads busy
  static constexpr int kQuads = 60;

  void SetUp() override {
    GpuTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &picture_),
              D3D_OK);
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other_),
              D3D_OK);
    ASSERT_EQ(device->CreateRenderTarget(kSide, kSide, D3DFMT_A8R8G8B8, 0, 0, FALSE, &copy_),
              D3D_OK);
    ASSERT_EQ(picture_->GetSurfaceLevel(0, &pictureSurface_), D3D_OK);
    ASSERT_EQ(other_->GetSurfaceLevel(0, &otherSurface_), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &back_), D3D_OK);
    // The back buffer's depth surface is smaller than the targets: without it they draw whole.
    ASSERT_EQ(device->GetDepthStencilSurface(&depth_), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }
  void TearDown() override {
    if (depth_) device->SetDepthStencilSurface(depth_);
    for (IDirect3DSurface9* s : {pictureSurface_, otherSurface_, copy_, back_, depth_})
      if (s) s->Release();
    for (IDirect3DTexture9* t : {picture_, other_})
      if (t) t->Release();
    GpuTest::TearDown();
  }

  // Blended quads over the whole of `target`, drawn with `texture` (may be null).
  void PileOfQuads(IDirect3DSurface9* target, IDirect3DTexture9* texture, D3DCOLOR colour) {
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    for (int i = 0; i < kQuads; ++i) DrawScreenQuad(0, 0, kSide, kSide, colour);
    device->FlushBatch();
  }

  // The picture read as `how` reads it.
  enum class Read { kRenderTarget, kLock, kCopy };
  std::vector<std::uint32_t> ReadPicture(Read how) {
    std::vector<std::uint32_t> pixels;
    if (how == Read::kRenderTarget) {
      EXPECT_EQ(device->SetRenderTarget(0, pictureSurface_), D3D_OK);
      return Frame();
    }
    IDirect3DSurface9* source = pictureSurface_;
    if (how == Read::kCopy) {  // a same-size copy, as the scenario's snapshot takes
      EXPECT_EQ(device->StretchRect(pictureSurface_, nullptr, copy_, nullptr, D3DTEXF_NONE), D3D_OK);
      source = copy_;
    }
    D3DLOCKED_RECT locked;
    EXPECT_EQ(source->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < kSide; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                               static_cast<std::size_t>(y) * locked.Pitch);
      pixels.insert(pixels.end(), row, row + kSide);
    }
    source->UnlockRect();
    return pixels;
  }

  IDirect3DTexture9 *picture_ = nullptr, *other_ = nullptr;
  IDirect3DSurface9 *pictureSurface_ = nullptr, *otherSurface_ = nullptr, *copy_ = nullptr, *back_ = nullptr,
                    *depth_ = nullptr;
};

// As in a frame of the game: the last frame's picture is sampled (the present's copy), the
// next picture is drawn over it, a draw elsewhere follows, and the picture is read. Read by
// the render target's read, by a lock and through a copy, it is the new picture.
TEST_F(DeviceReadBack, ReadsWaitForTheQueuedDrawsIntoTheTarget) {
  constexpr D3DCOLOR kBefore = 0xFF0000FFu, kAfter = 0xFF00FF00u;
  for (const Read how : {Read::kRenderTarget, Read::kLock, Read::kCopy}) {
    SCOPED_TRACE(how == Read::kRenderTarget ? "render target read" : how == Read::kLock ? "lock" : "copy");
    ASSERT_EQ(device->SetRenderTarget(0, pictureSurface_), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBefore, 1.0f, 0), D3D_OK);
    device->FlushBatch();
    glFinish();

    PileOfQuads(otherSurface_, picture_, 0x80FFFFFFu);
    PileOfQuads(pictureSurface_, nullptr, kAfter);
    ASSERT_EQ(device->SetRenderTarget(0, back_), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    DrawScreenQuad(0, 0, 1, 1, 0xFFFFFFFFu);
    device->FlushBatch();

    const std::vector<std::uint32_t> pixels = ReadPicture(how);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide) * kSide);
    const auto stale = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p != kAfter; });
    EXPECT_EQ(stale, 0) << "pixels read before the queued draws were done";
  }
}

}  // namespace
