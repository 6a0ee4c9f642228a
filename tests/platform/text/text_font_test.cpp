// The text engine: the alias table resolves every face to a font that covers its test
// string, and fonts measure and draw with the metrics the font system relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/text_literal.h"
#include "platform/text/font_alias.h"
#include "platform/text/text_extent.h"
#include "platform/text/text_font.h"

namespace {

using namespace platform::text;

TEST(FontAliases, EveryAliasedFaceResolvesToAFontCoveringItsTestString) {
  ASSERT_GE(FontAliases().size(), 5u);
  for (const FontAlias& alias : FontAliases()) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(std::string(alias.face) + (bold ? " bold" : ""));
      ResolvedFont font;
      ASSERT_TRUE(ResolveFont(alias.face, bold, false, &font));
      EXPECT_EQ(font.family, alias.family);
      EXPECT_TRUE(FontCovers(font, alias.test)) << font.file;
    }
  }
  // Names compare without regard to the case of Latin letters.
  ResolvedFont lower, upper;
  ASSERT_TRUE(ResolveFont("ms gothic", false, false, &lower));
  ASSERT_TRUE(ResolveFont("MS Gothic", false, false, &upper));
  EXPECT_EQ(lower.file, upper.file);
}

TEST(FontAliases, UnknownFacesFallBackToAFontWithJapaneseGlyphs) {
  for (const char* face : {"No Such Face", "DejaVu Sans", ""}) {
    SCOPED_TRACE(face);
    ResolvedFont font;
    ASSERT_TRUE(ResolveFont(face, false, false, &font));
    EXPECT_TRUE(FontCovers(font, "漢字かな"));
  }
  ResolvedFont arial;
  ASSERT_TRUE(ResolveFont("Arial", true, false, &arial));
  EXPECT_TRUE(arial.boldFace);  // a bold file of its own: no synthetic widening
}

class TextFontTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(StartEngine(), Status::Ok); }
  void TearDown() override { StopEngine(); }
  static std::unique_ptr<TextFont> Make(const char* face, int em, bool bold = false, bool antialias = true) {
    FontRequest request{Sjis(face), em, bold, false, antialias};
    Status status = Status::GenericError;
    auto font = TextFont::Create(request, &status);
    EXPECT_EQ(status, Status::Ok);
    return font;
  }
  static int Lit(const GlyphBitmap& b) {
    return static_cast<int>(std::count_if(b.pixels.begin(), b.pixels.end(), [](auto p) { return p != 0; }));
  }
};

// Every font made on one file reads it through one mapping, however many sizes and faces.
TEST_F(TextFontTest, FontsOfOneFileMapItOnce) {
  ResolvedFont resolved;
  ASSERT_TRUE(ResolveFont("MS Gothic", false, false, &resolved));
  std::vector<std::unique_ptr<TextFont>> fonts;
  for (int em : {12, 16, 24, 32}) fonts.push_back(Make("MS Gothic", em));
  for (const auto& font : fonts) {
    ASSERT_NE(font, nullptr);
    GlyphCoverage glyph;
    EXPECT_EQ(font->Render(U'漢', 0, 0, &glyph), Status::Ok);
    EXPECT_GT(glyph.width, 0);
  }
  // The kernel names a mapping by the file's real path (the alias may be a link to it).
  const std::string file = std::filesystem::canonical(resolved.file).string();
  std::ifstream maps("/proc/self/maps");
  int mappings = 0;
  for (std::string line; std::getline(maps, line);)
    if (line.size() >= file.size() && line.compare(line.size() - file.size(), std::string::npos, file) == 0) ++mappings;
  EXPECT_EQ(mappings, 1) << file;
}

TEST_F(TextFontTest, MeasuresLikeCharacterRangesWithTheLeadingPadding) {
  auto font = Make("ＭＳ ゴシック", 24);
  ASSERT_TRUE(font);
  EXPECT_FLOAT_EQ(font->Padding(), 4.0f);
  EXPECT_FLOAT_EQ(font->LineHeight(), 24.0f);
  struct Case {
    char32_t c;
    float left, width;
  } cases[] = {{U'A', 4, 12}, {U'漢', 4, 24}, {U'ｱ', 4, 12}, {U' ', 0, 0}, {U'\u3000', 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    TextBox box;
    ASSERT_EQ(font->MeasureRange(c.c, &box), Status::Ok);
    EXPECT_EQ(box.left, c.left);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.width ? 24.0f : 0.0f);
  }
  TextBox space;
  ASSERT_EQ(font->MeasureString(U' ', &space), Status::Ok);  // the string box: the advance
  EXPECT_EQ(space.width, 12.0f);
  EXPECT_EQ(space.height, 24.0f);
  TextBox letter;
  ASSERT_EQ(font->MeasureString(U'A', &letter), Status::Ok);  // with padding on both sides
  EXPECT_EQ(letter.width, 12.0f + 8.0f);
  // Bold widens every advance by one pixel.
  auto bold = Make("ＭＳ ゴシック", 24, true);
  TextBox wide;
  ASSERT_EQ(bold->MeasureRange(U'漢', &wide), Status::Ok);
  EXPECT_EQ(wide.width, 25.0f);
}

TEST_F(TextFontTest, DrawsWhiteOnBlackInsideTheCellAndOneBitWithoutAntialiasing) {
  auto smooth = Make("ＭＳ ゴシック", 20);
  auto crisp = Make("ＭＳ ゴシック", 20, false, false);
  GlyphBitmap a(20, 20), b(20, 20);
  ASSERT_EQ(smooth->Draw(U'漢', -smooth->Padding(), 0, a), Status::Ok);
  ASSERT_EQ(crisp->Draw(U'漢', -crisp->Padding(), 0, b), Status::Ok);
  EXPECT_GT(Lit(a), 40);
  EXPECT_GT(Lit(b), 40);
  // White over black: red, green and blue rise together.
  bool grey = false;
  for (auto p : a.pixels) {
    unsigned r = p >> 11, g = (p >> 5) & 0x3F, bl = p & 0x1F;
    EXPECT_EQ(r, bl);
    EXPECT_LE(g / 2 > r ? g / 2 - r : r - g / 2, 1u);
    grey |= p != 0 && p != 0xFFFF;
  }
  EXPECT_TRUE(grey);  // anti-aliased edges
  for (auto p : b.pixels) EXPECT_TRUE(p == 0 || p == 0xFFFF);
  // Drawing outside the picture is cut off, never written past it.
  GlyphBitmap tiny(4, 4);
  EXPECT_EQ(smooth->Draw(U'漢', -10, -10, tiny), Status::Ok);
  EXPECT_EQ(smooth->Draw(U' ', 0, 0, tiny), Status::Ok);
}

// Measured characters are remembered by the style that decides them: fonts of other sizes,
// weights and rendering measured in turns each keep their own advances, and a new font of a
// style already measured gives the same ones.
TEST_F(TextFontTest, MeasuredCharactersKeepToTheirStyle) {
  struct Case {
    int em;
    bool bold, antialias;
    float latin, kanji;  // widths of the ink boxes of 'A' and '漢'
  } cases[] = {{24, false, true, 12, 24}, {12, false, true, 6, 12}, {24, true, true, 13, 25}, {12, false, false, 6, 12},
               {16, true, false, 9, 17}};
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", em " << c.em << (c.bold ? " bold" : "")
                                      << (c.antialias ? "" : " one bit"));
      auto font = Make("ＭＳ ゴシック", c.em, c.bold, c.antialias);
      ASSERT_TRUE(font);
      TextBox latin, kanji, space;
      ASSERT_EQ(font->MeasureRange(U'A', &latin), Status::Ok);
      ASSERT_EQ(font->MeasureRange(U'漢', &kanji), Status::Ok);
      ASSERT_EQ(font->MeasureRange(U' ', &space), Status::Ok);
      EXPECT_EQ(latin.width, c.latin);
      EXPECT_EQ(kanji.width, c.kanji);
      EXPECT_EQ(space.width, 0.0f);  // no ink
      float advance = 0;
      ASSERT_EQ(font->MeasureAdvance(U'漢', &advance), Status::Ok);
      EXPECT_EQ(advance, c.kanji);
    }
  }
}

// A line's extent is the sum of its characters' advances and the line height, measured with a
// font of the request (kept for the next line of the same request); once the text engine
// stops, measuring fails until it runs again.
TEST_F(TextFontTest, TextExtentsSumTheAdvancesAndEndWithTheEngine) {
  struct Case {
    int em;
    bool bold;
    const char* text;
    int width, height;
  } cases[] = {{24, false, "AB漢", 48, 24}, {12, false, "AB漢", 24, 12}, {24, true, "AB漢", 51, 24},
               {24, false, "", 0, 24},      {24, false, "AB漢", 48, 24}};
  auto measure = [](const Case& c, Status* status) {
    FontRequest request{Sjis("ＭＳ ゴシック"), c.em, c.bold, false, true};
    int w = -1, h = -1;
    *status = MeasureTextExtent(request, Sjis(c.text), &w, &h);
    return std::pair{w, h};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.em << (c.bold ? " bold" : ""));
    Status status = Status::GenericError;
    EXPECT_EQ(measure(c, &status), std::pair(c.width, c.height));
    EXPECT_EQ(status, Status::Ok);
  }
  StopEngine();
  Status status = Status::Ok;
  EXPECT_EQ(measure(cases[0], &status), std::pair(0, 0));
  EXPECT_EQ(status, Status::GdiplusNotInitialized);
  ASSERT_EQ(StartEngine(), Status::Ok);
  EXPECT_EQ(measure(cases[0], &status), std::pair(48, 24));
  EXPECT_EQ(status, Status::Ok);
}

TEST_F(TextFontTest, RequestsThatCannotBeMetFail) {
  Status status = Status::Ok;
  EXPECT_FALSE(TextFont::Create(FontRequest{"x", 0}, &status));
  EXPECT_EQ(status, Status::InvalidParameter);
  StopEngine();
  EXPECT_FALSE(TextFont::Create(FontRequest{"x", 12}, &status));
  EXPECT_EQ(status, Status::GdiplusNotInitialized);
}

}  // namespace
