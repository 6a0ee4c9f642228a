/*
 * Draws one title item through a real device and checks single pixels of the frame for its shadow,
 * dimming and glow. The test writes a small grey bitmap and a one-record item file, loads them
 * with AppendTitleItems, then draws the item in the normal and hovered states over white.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../../core/display_fixture.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"

namespace {

// A 4 x 4 24-bit picture of one grey.
std::string GreyBmp(std::uint8_t grey) {
  // The grey fill covers the pixels; the 54 header bytes are then overwritten. Rows are 4 x 3 = 12
  // bytes, already a multiple of four, so they need no padding.
  std::string b(54 + 4 * 4 * 3, static_cast<char>(grey));
  auto put = [&](std::size_t at, std::uint32_t v, int n) { std::memcpy(b.data() + at, &v, n); };
  b[0] = 'B', b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()), 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 4, 4);
  put(22, 4, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (std::size_t at = 30; at < 54; ++at) b[at] = 0;
  // Must follow the zeroing loop, which would otherwise wipe this image size.
  put(34, 4 * 4 * 3, 4);
  return b;
}

class TitleItemDraw : public DisplayFixture {
 protected:
  void TearDown() override {
    // The item holds textures, so it goes before the base class takes the device down. Deleting
    // null is harmless if the test stopped early.
    delete item_;
    ResetTitleShadowColour();
    DisplayFixture::TearDown();
  }
  std::vector<std::uint32_t> Draw(int state) {
    IDirect3DDevice9* d = g_d3dApp->device;
    // A white target makes the shadow measurable as darkening: 255 x 0.625 is 159, or 0x9F.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawTitleItem(*item_, state, 255, 0.0);
    d->EndScene();
    return Frame();
  }
  TitleItem* item_ = nullptr;
};

// Compares red, green and blue with a tolerance of 2 for blending round-off and ignores alpha.
void ExpectRgb(const std::vector<std::uint32_t>& frame, int x, int y, std::uint32_t rgb) {
  const std::uint32_t got = frame[static_cast<std::size_t>(y) * kReferenceWidth + x];
  for (int shift : {0, 8, 16}) {
    const int a = (got >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
    EXPECT_LE(std::abs(a - b), 2) << "pixel " << x << "," << y << " is " << std::hex << got;
  }
}

TEST_F(TitleItemDraw, ShadowDimAndGlowFollowTheFlags) {
  StartDevice(kReferenceWidth, kReferenceHeight);
  Put("bmp/title/grey.bmp", GreyBmp(64));
  TitleItemRecord r;
  r.pictures[0] = "grey.bmp";
  r.flags = kTitleItemShadow | kTitleItemGlow | kTitleItemDim;
  r.countA = r.countB = r.maxCells = r.layout = 1;
  r.width = r.height = 40;
  r.x = r.y = 100;
  std::string file(kTitleItemRecordSize, '\0');
  std::memcpy(file.data() + 4, "grey.bmp", 8);
  const std::int32_t ints[] = {0, r.flags, 1, 1, 1, 1, 40, 40, 0, 0, 100, 100};
  std::memcpy(file.data() + 100, ints, sizeof ints);
  const std::int32_t tail[] = {-1, -1, -1, 0};
  std::memcpy(file.data() + 236, tail, sizeof tail);
  Put("data/grey_item.dat", file);
  TitleItemList list;
  ASSERT_TRUE(AppendTitleItems(list, "data\\grey_item.dat", ""));
  ASSERT_EQ(list.items.size(), 1u);
  // Ownership passes to the fixture, whose TearDown deletes the item.
  item_ = list.items[0].release();
  list.items.clear();

  const auto normal = Draw(0);
  ExpectRgb(normal, 120, 120, 0x202020);  // half brightness in the normal state
  // The item covers 100 to 139 on both axes, so 143 lies just outside its edge, within the strip.
  ExpectRgb(normal, 143, 120, 0x9F9F9F);  // right shadow strip: white x 0.625
  ExpectRgb(normal, 120, 143, 0x9F9F9F);  // bottom strip
  ExpectRgb(normal, 143, 103, 0xFFFFFF);  // the strips start 6 pixels in
  ExpectRgb(normal, 103, 143, 0xFFFFFF);

  const auto hovered = Draw(1);
  // Grey 64 stays in red and green, while the glow lifts blue to 223.
  ExpectRgb(hovered, 120, 120, 0x4040DF);  // full brightness and the blue glow added
}

}  // namespace
