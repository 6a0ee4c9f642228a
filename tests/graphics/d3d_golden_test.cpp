// Small golden pictures: a line of Japanese text and a few planes on the scaled reference
// screen. Rendering is deterministic here (Mesa llvmpipe, FreeType), so they compare exactly.
#include <cstring>

#include "core/text_literal.h"
#include "core/view.h"
#include "graphics/d3d_plane.h"
#include "graphics_fixture.h"

namespace {

using Golden = GraphicsTest;

TEST_F(Golden, JapaneseLineWithShadowAndColours) {
  ResizeBackBuffer(320, 28);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203060u, 1.0f, 0);
  LOGFONTA record{};
  record.lfHeight = 20;
  record.lfWeight = FW_BOLD;
  record.lfCharSet = SHIFTJIS_CHARSET;
  record.lfQuality = ANTIALIASED_QUALITY;
  std::strcpy(record.lfFaceName, Sjis("ＭＳ ゴシック"));
  D3DFont* font = nullptr;
  ASSERT_EQ(D3D_GetFont(&font, &record, 256, 0), S_OK);
  const char* text = Sjis("こんにちは、[ffc040]世界[]！Vostrel ｶﾀｶﾅ");
  const D3DXVECTOR2 shadow[1] = {{2, 2}}, plain[1] = {{0, 0}};
  font->colour = 0xFF000000;
  ASSERT_EQ(font->Draw(4, 4, shadow, 1, text, 1), S_OK);
  font->colour = 0xFFFFFFFF;
  ASSERT_EQ(font->Draw(4, 4, plain, 1, text, 1), S_OK);
  ExpectGolden("japanese_line");
}

// A 16 x 16 picture that shows which way it faces: a red bar along the top, a green bar down
// the left, a blue corner at the bottom right, the rest white.
D3DTexture* FacingTexture() {
  D3DTexture* texture = nullptr;
  EXPECT_EQ(D3D_CreateTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 16; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 16; ++x)
      row[x] = y < 3 ? 0xFFFF0000u : x < 3 ? 0xFF00FF00u : (x > 11 && y > 11) ? 0xFF0000FFu : 0xFFFFFFFFu;
  }
  texture->texture->UnlockRect(0);
  return texture;
}

TEST_F(Golden, PlanesOnTheScaledReferenceScreen) {
  // 256 x 160: the reference screen is scaled by 0.25 and centred 8 pixels down.
  ResizeBackBuffer(256, 160);
  UpdateView(256, 160);
  const ViewState& view = CurrentView();
  ASSERT_EQ(view.scale, 0.25);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040u, 1.0f, 0);
  D3DTexture* texture = FacingTexture();
  struct Placement {
    float x, y;           // reference screen
    float sx, sy, angle;  // in reference units
    D3DCOLOR colour;
    bool overlay;
  } placements[] = {
      {128, 160, 8, 8, 0, 0xFFFFFFFF, true},                  // as it is
      {384, 160, -8, 8, 0, 0xFFFFFFFF, true},                 // mirrored
      {640, 160, 8, -8, 0, 0xFFFFFFFF, true},                 // upside down
      {896, 160, -8, -8, 0, 0xFFFFFFFF, true},                // both: a half turn
      {256, 416, 12, 6, 0.5f * D3DX_PI, 0xFFFFFFFF, true},    // stretched and turned
      {512, 416, 8, 8, 0, 0xFFFFFFFF, true},                  // under the half-transparent one
      {560, 448, 8, 8, 0.25f * D3DX_PI, 0x80FFC0C0, true},    // alpha and tint
      {800, 416, 8, 8, 0, 0xFFFFFFFF, false},                 // not an overlay: not drawn
  };
  for (const auto& p : placements) {
    D3DPlane* plane = nullptr;
    ASSERT_EQ(D3D_CreateTexturePlane(texture, &plane, nullptr), S_OK);
    plane->pivot[0] = plane->pivot[1] = 8;
    plane->position[0] = static_cast<float>(view.rect.left + p.x * view.scale);
    plane->position[1] = static_cast<float>(view.rect.top + p.y * view.scale);
    plane->scale[0] = static_cast<float>(p.sx * view.scale);
    plane->scale[1] = static_cast<float>(p.sy * view.scale);
    plane->rotation = p.angle;
    plane->colour = p.colour;
    plane->filter = D3DTEXF_POINT;
    plane->flags |= D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED | (p.overlay ? D3DPLANE_OVERLAY : 0);
  }
  texture->Release();  // the planes hold it
  D3D_DrawOverlayPlanes();
  ExpectGolden("planes");
}

}  // namespace
