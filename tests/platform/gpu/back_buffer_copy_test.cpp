// A copy of the back buffer made only when it must be: before anything writes into the back
// buffer, whichever way it is written, and never once dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "graphics/d3d_texture.h"
#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/gl_device.h"

namespace {

constexpr D3DCOLOR kTaken = 0xFFFF0000u;   // the back buffer when the copy is asked for
constexpr D3DCOLOR kLater = 0xFF0000FFu;   // what is written into it afterwards
constexpr D3DCOLOR kBefore = 0xFF00FF00u;  // the destination before any copy

class BackBufferCopy : public GpuTest {
 protected:
  IDirect3DSurface9* RenderTarget(IDirect3DTexture9** texture) {
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    back->Release();
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT,
                                    texture, nullptr),
              D3D_OK);
    EXPECT_EQ((*texture)->GetSurfaceLevel(0, &surface), D3D_OK);
    return surface;
  }
  // The middle pixel of a render-target surface, read back through memory.
  std::uint32_t Middle(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    IDirect3DSurface9* memory = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &memory,
                                                  nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(surface, memory), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(memory->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(locked.pBits) + (desc.Height / 2) * locked.Pitch + (desc.Width / 2) * 4);
    memory->UnlockRect();
    memory->Release();
    return pixel | 0xFF000000u;
  }
};

TEST_F(BackBufferCopy, TheCopyShowsTheBackBufferAsItWasAskedForUnlessDropped) {
  IDirect3DTexture9* otherTexture = nullptr;
  IDirect3DSurface9* other = RenderTarget(&otherTexture);  // a target of its own, filled with kLater
  ASSERT_EQ(device->ColorFill(other, nullptr, kLater), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  const struct Case {
    const char* name;
    std::function<void()> after;
    std::uint32_t copy;  // the destination's picture in the end
    std::uint32_t back;  // the back buffer's
  } cases[] = {
      {"a clear", [&] { device->Clear(0, nullptr, D3DCLEAR_TARGET, kLater, 1.0f, 0); }, kTaken, kLater},
      {"a draw",
       [&] {
         device->SetTexture(0, nullptr);
         DrawScreenQuad(0, 0, kWidth, kHeight, kLater);
       },
       kTaken, kLater},
      {"a fill", [&] { device->ColorFill(back, nullptr, kLater); }, kTaken, kLater},
      {"a copy onto it", [&] { device->StretchRect(other, nullptr, back, nullptr, D3DTEXF_NONE); }, kTaken, kLater},
      {"a draw into another target",
       [&] {
         device->SetRenderTarget(0, other);
         device->Clear(0, nullptr, D3DCLEAR_TARGET, kLater, 1.0f, 0);
         device->SetRenderTarget(0, back);
       },
       kTaken, kTaken},
      {"nothing, dropped", [&] { device->DropBackBufferCopy(); }, kBefore, kTaken},
      {"a clear, dropped first",
       [&] {
         device->DropBackBufferCopy();
         device->Clear(0, nullptr, D3DCLEAR_TARGET, kLater, 1.0f, 0);
       },
       kBefore, kLater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* copy = RenderTarget(&texture);
    ASSERT_EQ(device->ColorFill(copy, nullptr, kBefore), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kTaken, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->CopyBackBufferLater(copy), D3D_OK);
    c.after();
    EXPECT_EQ(Middle(copy), c.copy);
    EXPECT_EQ(Middle(back), c.back);
    device->DropBackBufferCopy();
    copy->Release();
    texture->Release();
  }
  // Only a render target of the back buffer's size and format takes a copy.
  IDirect3DTexture9* small = nullptr;
  ASSERT_EQ(device->CreateTexture(kWidth / 2, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  &small, nullptr),
            D3D_OK);
  IDirect3DSurface9* smallSurface = nullptr;
  ASSERT_EQ(small->GetSurfaceLevel(0, &smallSurface), D3D_OK);
  EXPECT_EQ(device->CopyBackBufferLater(smallSurface), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CopyBackBufferLater(back), D3DERR_INVALIDCALL);
  smallSurface->Release();
  small->Release();
  back->Release();
  other->Release();
  otherTexture->Release();
}

// In a frame left unfilled (a test run that looks only at some frames), the clears and draws of
// the back buffer are dropped, but fills and copies into other targets are made: a texture made
// then is shown in the frames after. Each goes right after a clear of the back buffer, which
// left the device discarding.
TEST_F(BackBufferCopy, AnUnfilledFrameStillFillsAndCopiesIntoOtherTargets) {
  IDirect3DTexture9* sourceTexture = nullptr;
  IDirect3DSurface9* source = RenderTarget(&sourceTexture);
  ASSERT_EQ(device->ColorFill(source, nullptr, kLater), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kTaken, 1.0f, 0), D3D_OK);
  platform::gpu::SetFillPolicy([] { return false; });
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  IDirect3DTexture9* smallTexture = nullptr;
  ASSERT_EQ(device->CreateTexture(kWidth / 2, kHeight / 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT, &smallTexture, nullptr),
            D3D_OK);
  IDirect3DSurface9* small = nullptr;
  ASSERT_EQ(smallTexture->GetSurfaceLevel(0, &small), D3D_OK);
  const struct Case {
    const char* name;
    std::function<void(IDirect3DSurface9*)> make;  // into a target filled with kBefore
    IDirect3DSurface9* target;
  } cases[] = {
      {"a fill", [&](IDirect3DSurface9* t) { device->ColorFill(t, nullptr, kLater); }, nullptr},
      {"a copy of the same size", [&](IDirect3DSurface9* t) { device->StretchRect(source, nullptr, t, nullptr, D3DTEXF_NONE); },
       nullptr},
      {"a filtered copy to half the size",
       [&](IDirect3DSurface9* t) { device->StretchRect(source, nullptr, t, nullptr, D3DTEXF_LINEAR); }, small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* target = c.target ? c.target : RenderTarget(&texture);
    if (c.target) target->AddRef();
    ASSERT_EQ(device->ColorFill(target, nullptr, kBefore), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kLater, 1.0f, 0), D3D_OK);  // dropped
    c.make(target);
    EXPECT_EQ(Middle(target), kLater);
    EXPECT_EQ(Middle(back), kTaken);
    target->Release();
    if (texture) texture->Release();
  }
  platform::gpu::SetFillPolicy(nullptr);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kLater, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Middle(back), kLater);
  small->Release();
  smallTexture->Release();
  back->Release();
  source->Release();
  sourceTexture->Release();
}

}  // namespace
