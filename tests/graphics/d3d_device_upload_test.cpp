// Texture uploads inside draws: each stage samples its own texture whatever unit the
// upload works on, and writes to rectangles of a texture in use reach the GPU.
#include "gpu_test_fixture.h"

namespace {

using DeviceBindings = GpuTest;

TEST_F(DeviceBindings, FreshTexturesOnTwoStagesLandOnTheirOwnUnits) {
  IDirect3DTexture9* first = MakeTexture(1, 1, {0xFF0000FFu});
  IDirect3DTexture9* second = MakeTexture(1, 1, {0xFFFF0000u});
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, first);
  device->SetTexture(1, second);
  // Stage 0 passes its texture on; stage 1 adds its own.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(0, 0), 0xFFFF00FFu);
  device->SetTexture(1, nullptr);
  device->SetTexture(0, nullptr);
  first->Release();
  second->Release();
}

TEST_F(DeviceBindings, RectangleWritesReachTheGpuAndLeaveTheRest) {
  std::vector<std::uint32_t> texels(8 * 8, 0xFF808080u);
  IDirect3DTexture9* t = MakeTexture(8, 8, texels);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, t);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);  // uploads the whole texture
  // Two separate rectangles between draws, then a full lock that only reads.
  RECT a{1, 1, 3, 2}, b{5, 6, 7, 8};
  for (const RECT* r : {&a, &b}) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, r, 0), D3D_OK);
    for (LONG y = 0; y < r->bottom - r->top; ++y)
      for (LONG x = 0; x < r->right - r->left; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            0xFF00FF00u;
    t->UnlockRect(0);
  }
  D3DLOCKED_RECT peek;
  ASSERT_EQ(t->LockRect(0, &peek, nullptr, D3DLOCK_READONLY), D3D_OK);
  t->UnlockRect(0);
  DrawScreenQuad(16, 0, 24, 8, 0xFFFFFFFFu);
  auto f = Frame();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool written = (x >= 1 && x < 3 && y == 1) || (x >= 5 && x < 7 && y >= 6);
      EXPECT_EQ(f[y * kWidth + 16 + x], written ? 0xFF00FF00u : 0xFF808080u) << x << "," << y;
      EXPECT_EQ(f[y * kWidth + x], 0xFF808080u);  // the first draw saw the old texels
    }
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

}  // namespace
