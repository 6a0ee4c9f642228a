// Texture bindings when textures are first uploaded inside a draw: each stage must sample
// its own texture, whatever unit the upload itself works on.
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

}  // namespace
