// Glyph cells of the glyph cache are written from the rendered coverage in one pass; they
// must hold exactly the texels that composing the character into an RGB565 picture and
// converting that picture gives (the way the ASCII sheet is made), and report the box of
// the texels that are not blank.
#include "graphics/d3d_font_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/text/text_engine.h"
#include "platform/text/text_font.h"
#include "platform/text_encoding.h"

namespace {

using platform::text::GlyphBitmap;
using platform::text::GlyphCoverage;
using platform::text::Status;

TEST(GlyphCell, CoverageGivesTheTexelsOfTheComposedPicture) {
  ASSERT_EQ(platform::text::StartEngine(), Status::Ok);
  for (bool antialias : {true, false}) {
    platform::text::FontRequest request{platform::Utf8ToCp932("ＭＳ ゴシック"), 20, true, false, antialias};
    auto font = platform::text::TextFont::Create(request, nullptr);
    ASSERT_TRUE(font);
    struct Case {
      char32_t c;
      float x, y;  // where the character's origin lies in the 21 x 20 cell
    } cases[] = {{U'漢', -font->Padding(), 0}, {U'g', -font->Padding(), 0}, {U'漢', -12, -9}, {U'漢', 8, 7},
                 {U' ', 0, 0}};
    for (D3DFORMAT format : {D3DFMT_A8L8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << format << " char " << static_cast<unsigned>(c.c)
                                        << " at " << c.x << "," << c.y << (antialias ? " smooth" : " one bit"));
        const int w = 21, h = 20, bytes = format == D3DFMT_A8R8G8B8 ? 4 : 2;
        GlyphBitmap picture(w, h);
        ASSERT_EQ(font->Draw(c.c, c.x, c.y, picture), Status::Ok);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(h) * w * bytes + 8, 0xAB);
        WriteGlyphTexels(format, picture.pixels.data(), w, w, h, expected.data(), w * bytes);
        GlyphCoverage glyph;
        ASSERT_EQ(font->Render(c.c, c.x, c.y, &glyph), Status::Ok);
        std::vector<std::uint8_t> cell(expected.size(), 0xCD);  // stale texels to overwrite
        RECT ink{-1, -1, -1, -1};
        WriteGlyphCell(format, glyph, w, h, cell.data(), w * bytes, &ink);
        const std::size_t used = static_cast<std::size_t>(h) * w * bytes;
        EXPECT_TRUE(std::equal(cell.begin(), cell.begin() + used, expected.begin()));
        EXPECT_EQ(cell[used], 0xCD);  // nothing past the cell
        // The ink box is the smallest that holds every texel that is not blank: each of its
        // edges touches one (glyph quads are drawn over it alone).
        RECT tight{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            bool blank = true;
            for (int b = 0; b < bytes; ++b) blank = blank && !cell[static_cast<std::size_t>(y * w + x) * bytes + b];
            if (blank) continue;
            tight = RECT{std::min<LONG>(tight.left, x), std::min<LONG>(tight.top, y),
                         std::max<LONG>(tight.right, x + 1), std::max<LONG>(tight.bottom, y + 1)};
          }
        if (tight.right == 0) tight = RECT{0, 0, 0, 0};
        EXPECT_EQ(ink.left, tight.left);
        EXPECT_EQ(ink.top, tight.top);
        EXPECT_EQ(ink.right, tight.right);
        EXPECT_EQ(ink.bottom, tight.bottom);
      }
    }
  }
  platform::text::StopEngine();
}

TEST(GlyphCell, ThickTexelsHoldTheAlphaOfBothPassesComposed) {
  // The two passes of an opaque anti-aliased glyph blend alpha a/2 (0x7F of 0xFF) and then
  // a; one quad of the twin must blend their composition, a + (127/255) a (1 - a), with the
  // colour channels as they were. Blank texels stay blank, full ones full.
  for (D3DFORMAT format : {D3DFMT_A8L8, D3DFMT_A8R8G8B8}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    ASSERT_TRUE(HasThickGlyphTexels(format));
    const int alphaShift = format == D3DFMT_A8R8G8B8 ? 24 : 8;
    const std::uint32_t colourMask = format == D3DFMT_A8R8G8B8 ? 0x00FFFFFFu : 0xFFu;
    EXPECT_EQ(ThickGlyphTexel(format, 0), 0u);
    unsigned previous = 0;
    for (unsigned coverage = 1; coverage < 256; ++coverage) {
      const std::uint32_t thin = CoverageTexel(format, coverage);
      const std::uint32_t thick = ThickGlyphTexel(format, thin);
      const double a = ((thin >> alphaShift) & 0xFF) / 255.0;
      const double composed = 255.0 * (a + 127.0 / 255.0 * a * (1.0 - a));
      const unsigned got = (thick >> alphaShift) & 0xFF;
      EXPECT_NEAR(got, composed, 0.5) << "coverage " << coverage;
      EXPECT_EQ(thick & colourMask, thin & colourMask) << "coverage " << coverage;
      EXPECT_GE(got, previous) << "coverage " << coverage;
      previous = got;
    }
    EXPECT_EQ((ThickGlyphTexel(format, CoverageTexel(format, 255)) >> alphaShift) & 0xFF, 0xFFu);
  }
  EXPECT_FALSE(HasThickGlyphTexels(D3DFMT_A4R4G4B4));
}

TEST(GlyphCell, ThickeningCopiesARegionTexelByTexel) {
  // A 3 x 2 region of A8L8 texels with a wider source pitch and a destination row padded
  // with texels that must stay as they were.
  const std::uint16_t source[2][4] = {{0x0000, 0x7FFF, 0xFFFF, 0x1234}, {0x03FF, 0x0000, 0x43FF, 0x5678}};
  std::uint16_t destination[2][5];
  for (auto& row : destination) std::fill(std::begin(row), std::end(row), std::uint16_t{0xABCD});
  ThickenGlyphTexels(D3DFMT_A8L8, source, sizeof source[0], 3, 2, destination, sizeof destination[0]);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(destination[y][x], ThickGlyphTexel(D3DFMT_A8L8, source[y][x])) << x << "," << y;
    EXPECT_EQ(destination[y][3], 0xABCD);
  }
}

}  // namespace
