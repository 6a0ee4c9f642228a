// Fonts: creation and sharing, the markup, measuring, icons, clipping, the glyph cache.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/crc32.h"
#include "core/text_literal.h"
#include "graphics/d3d_font_glyph.h"
#include "graphics_fixture.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/text/text_font.h"

namespace {

LOGFONTA Record(const char* faceUtf8, LONG height, LONG width = 0, LONG weight = FW_BOLD,
                BYTE charset = SHIFTJIS_CHARSET, BYTE quality = ANTIALIASED_QUALITY) {
  LOGFONTA r{};
  r.lfHeight = height;
  r.lfWidth = width;
  r.lfWeight = weight;
  r.lfCharSet = charset;
  r.lfQuality = quality;
  std::strncpy(r.lfFaceName, Sjis(faceUtf8), sizeof r.lfFaceName - 1);
  return r;
}

const D3DXVECTOR2 kNoOffset[1] = {{0, 0}};

class FontTest : public GraphicsTest {
 protected:
  D3DFont* MakeFont(const LOGFONTA& record, UINT cacheSize = 256, DWORD flags = 0) {
    D3DFont* font = nullptr;
    EXPECT_EQ(D3D_GetFont(&font, &record, cacheSize, flags), S_OK);
    return font;
  }
  // Draws CP932 text once at (x, y).
  HRESULT Draw(D3DFont* font, int x, int y, const char* text) { return font->Draw(x, y, kNoOffset, 1, text, 1); }
  static std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }
  // Pixels that are not black in [x, x + w) x [y, y + h).
  int Lit(int x, int y, int w, int h) {
    int n = 0;
    for (auto p : Region(x, y, w, h)) n += (p & 0x00FFFFFFu) != 0;
    return n;
  }
  const LOGFONTA gothic_ = Record("ＭＳ ゴシック", 20);
};

TEST_F(FontTest, DefaultRecordMakesSheetAndGlyphCacheWithBoldCell) {
  D3DFont* font = MakeFont(gothic_);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->sheet, nullptr);
  ASSERT_NE(font->cache, nullptr);
  EXPECT_STREQ(font->sheet->name, Sjis("ANSI:ＭＳ ゴシック(20)"));
  EXPECT_STREQ(font->cache->name, Sjis("SJIS:ＭＳ ゴシック( 0, 20 )"));
  EXPECT_EQ(font->cache->format, D3DFMT_A8L8);
  EXPECT_EQ(font->record.lfWidth, 10);  // normalised: height / 2
  EXPECT_EQ(font->cellWidth, 21);       // the height, plus one for bold
  EXPECT_EQ(font->cellHeight, 20);
  EXPECT_EQ(font->slotCount, 12u * 12u);
  EXPECT_EQ(font->renderingHint, 4);
  EXPECT_TRUE(font->antialiased);
  EXPECT_GE(font->lineHeight, 20u);
  // Every sheet rectangle lies on the sheet and the space is one line tall.
  for (const RECT& r : font->glyphRects) {
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, static_cast<LONG>(font->sheet->textureWidth));
    EXPECT_LE(r.bottom, static_cast<LONG>(font->sheet->textureHeight));
  }
  EXPECT_EQ(font->glyphRects[0].bottom - font->glyphRects[0].top, 20);
}

TEST_F(FontTest, TheSheetIsRenderedWhenTheFontFirstDrawsWithTheRectanglesItWasMadeWith) {
  // Ink on the sheet texture's system copy (a font that is made but never draws, like the
  // battle log's before its first line, pays for no glyph rendering).
  auto ink = [](D3DFont* font) {
    D3DLOCKED_RECT locked;
    if (FAILED(font->sheet->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return -1;
    int n = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits);
    for (UINT y = 0; y < font->sheet->textureHeight; ++y)
      for (INT x = 0; x < locked.Pitch; ++x) n += bytes[y * locked.Pitch + x] != 0;
    font->sheet->texture->UnlockRect(0);
    return n;
  };
  for (const DWORD charset : {static_cast<DWORD>(SHIFTJIS_CHARSET), static_cast<DWORD>(ANSI_CHARSET)}) {
    D3DFont* font = MakeFont(Record("ＭＳ ゴシック", 24, 0, FW_NORMAL, static_cast<BYTE>(charset)));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->sheet, nullptr);
    const std::vector<RECT> placed = font->glyphRects;
    const UINT lineHeight = font->lineHeight;
    SIZE size{};
    font->MeasureText(&size, "Abc");
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(ink(font), 0) << charset;  // measured, never drawn: nothing rendered yet
    ASSERT_EQ(Draw(font, 10, 10, "A"), S_OK);
    EXPECT_GT(ink(font), 0) << charset;
    EXPECT_GT(Lit(10, 10, 30, 30), 0) << charset;
    ASSERT_EQ(font->glyphRects.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(font->glyphRects[i].left, placed[i].left) << i;
      EXPECT_EQ(font->glyphRects[i].top, placed[i].top) << i;
      EXPECT_EQ(font->glyphRects[i].right, placed[i].right) << i;
      EXPECT_EQ(font->glyphRects[i].bottom, placed[i].bottom) << i;
    }
    EXPECT_EQ(font->lineHeight, lineHeight);
    font->Release();
  }
}

TEST_F(FontTest, CreationVariantsTable) {
  struct Case {
    const char* name;
    LOGFONTA record;
    DWORD flags;
    bool sheet, cache;
    int hint, cellWidth;
  } cases[] = {
      {"one bit per pixel", Record("ＭＳ ゴシック", 16, 0, FW_NORMAL, SHIFTJIS_CHARSET, NONANTIALIASED_QUALITY), 0,
       true, true, 1, 16},
      {"Latin face has no cache", Record("Arial", 18, 0, FW_NORMAL, 0), 0, true, false, 4, 0},
      {"no sheet", Record("ＭＳ ゴシック", 20, 0, FW_NORMAL), D3DFONT_NOSHEET, false, true, 4, 20},
      {"explicit width", Record("ＭＳ Ｐゴシック", 24, 11, FW_BOLD), 0, true, true, 4, 23},
      {"character height", Record("ＭＳ ゴシック", -20, 0, FW_NORMAL), 0, true, true, 4, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DFont* font = MakeFont(c.record, 256, c.flags);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->sheet != nullptr, c.sheet);
    EXPECT_EQ(font->cache != nullptr, c.cache);
    EXPECT_EQ(font->renderingHint, c.hint);
    EXPECT_EQ(font->cellWidth, c.cellWidth);
    if (!c.sheet) {
      // Without a sheet each rectangle is the measured box plus two, at the origin.
      EXPECT_EQ(font->glyphRects['A' - 0x20].left, 0);
      // The range's integer bounds: 10 wide from 3.33, so 11, plus two.
      EXPECT_EQ(font->glyphRects['A' - 0x20].right, 13);
    }
    if (c.cache) {
      EXPECT_GT(font->slotCount, 0u);
    }
  }
}

TEST_F(FontTest, FontsAreSharedByNormalisedRecordAndCacheSize) {
  LOGFONTA sized = Record("ＭＳ ゴシック", 20, 10);
  D3DFont* a = MakeFont(sized);
  D3DFont* b = MakeFont(sized);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  // The stored width of a record with width 0 is height / 2, so such records never match.
  EXPECT_NE(MakeFont(gothic_), MakeFont(gothic_));
  EXPECT_NE(MakeFont(sized, 512), a);
  LOGFONTA other = sized;
  std::strcpy(other.lfFaceName, "Arial");
  EXPECT_NE(MakeFont(other), a);
  // A font with its own icon sheet is not shared.
  a->icons = new D3DFontIcons{};
  EXPECT_NE(MakeFont(sized), a);
  size_t before = D3D_FontList().size();
  EXPECT_EQ(b->Release(), 1);
  EXPECT_EQ(D3D_FontList().size(), before);
  EXPECT_EQ(a->Release(), 0);
  EXPECT_EQ(D3D_FontList().size(), before - 1);
  D3D_ReleaseAllFonts();
  EXPECT_TRUE(D3D_FontList().empty());
}

TEST_F(FontTest, ColourTagsAndFontAlpha) {
  const char* square = Sjis("■");  // fills the middle of its cell
  struct Case {
    D3DCOLOR font;
    const char* tags;
    DWORD flags;
    std::uint32_t centre;
  } cases[] = {
      {0xFFFFFFFF, "[ff0000]", 0, 0xFF0000},
      {0x80FFFFFF, "[ff0000]", 0, 0x800000},   // the tag's alpha scaled by the font's
      {0xFFFFFFFF, "[80ff0000]", 0, 0x800000},
      {0xFF00FF00, "[ff0000][]", 0, 0x00FF00}, // an empty tag gives the font colour back
      {0xFF00FF00, "[ff0000][0]", 0, 0x00FF00},
      {0xFF00FF00, "[ff0000]", D3DFONT_NOCOLORTAGS, 0x00FF00},
      {0xFFFFFFFF, "[fg]", 0, 0x000100},       // letters past f count on: g = 16
  };
  int y = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tags);
    D3DFont* font = MakeFont(Record("ＭＳ ゴシック", 16, 0, FW_NORMAL), 256, c.flags);
    font->colour = c.font;
    std::string text = std::string(c.tags) + square;
    ASSERT_EQ(Draw(font, 0, y, text.c_str()), S_OK);
    EXPECT_EQ(Rgb(Pixel(8, y + 8)), c.centre);
    y += 16;
    if (y >= kHeight) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
      y = 0;
    }
  }
}

TEST_F(FontTest, MeasureTextFollowsMarkupEscapesAndLineBreaks) {
  D3DFont* font = MakeFont(gothic_, 256, 0);
  const int half = 10;  // 21 / 2 as the pen moves, truncated by the width test
  struct Case {
    const char* text;
    LONG cx, cy;
  } cases[] = {
      {"", 0, 0},
      {"AB", static_cast<LONG>(2 * 10.5f + 2), 20},
      {Sjis("漢字"), 42, 20},
      {Sjis("漢A"), static_cast<LONG>(21 + 10.5f + 2), 20},
      {"[ff0000]", 0, 0},
      {"[ff0000]A[]", static_cast<LONG>(10.5f + 2), 20},
      {"\\[ab]", static_cast<LONG>(4 * 10.5f + 2), 20},  // the escaped bracket starts no tag
      {"\\\\", static_cast<LONG>(10.5f + 2), 20},
      {"A\r\nB", half + 2, 40},
      {"A\nB", half + 2, 40},
      {"A\rB", half + 2, 40},
      {"A\r\nB\r\n", half + 2, 40},  // a trailing break adds no height
      {"A\r\n\r\nB", half + 2, 40},  // nor does an empty line
      {"{1f}", 0, 0},                // no icon texture: no room
      {Sjis("ｱｲｳ"), static_cast<LONG>(3 * 10.5f + 2), 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SIZE size{-1, -1};
    font->MeasureText(&size, c.text);
    EXPECT_EQ(size.cx, c.cx);
    EXPECT_EQ(size.cy, c.cy);
  }
}

TEST_F(FontTest, EscapesAndLineBreaksDraw) {
  D3DFont* font = MakeFont(Record("ＭＳ ゴシック", 16, 0, FW_NORMAL));
  // "\[" draws the bracket; the same without the backslash is a tag and draws nothing.
  ASSERT_EQ(Draw(font, 0, 0, "\\[x]"), S_OK);
  EXPECT_GT(Lit(0, 0, 32, 16), 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(font, 0, 0, "[x]"), S_OK);
  EXPECT_EQ(Lit(0, 0, 64, 16), 0);
  // Each break form returns to the starting x one line down.
  for (const char* text : {"A\r\nB", "A\nB", "A\rB"}) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(Draw(font, 4, 0, text), S_OK);
    EXPECT_GT(Lit(4, 0, 8, 16), 0) << text;
    EXPECT_GT(Lit(4, 16, 8, 16), 0) << text;
    EXPECT_EQ(Lit(20, 0, 44, 32), 0) << text;
  }
}

TEST_F(FontTest, IconTagsDrawFromTheDefaultSheetInACentredSquare) {
  // A 256 x 256 sheet of 16-pixel icons where only icon 0x1f (row 1, column 15) is red.
  std::vector<std::uint32_t> sheet(256 * 256, 0);
  for (int y = 16; y < 32; ++y)
    for (int x = 240; x < 256; ++x) sheet[y * 256 + x] = 0xFFFF0000u;
  std::string path = folder_.File("icons.png");
  ASSERT_TRUE(platform::WritePngFile(path, 256, 256, sheet.data()));
  D3DFont* font = MakeFont(gothic_);  // cell 21 x 20: the square is 20 wide, 1 pixel in
  const char* square = Sjis("■");

  ASSERT_EQ(Draw(font, 0, 0, (std::string("{1f}") + square).c_str()), S_OK);
  EXPECT_EQ(Lit(0, 0, 64, 20), Lit(0, 0, 21, 20));  // without a texture the icon takes no room

  ASSERT_TRUE(D3D_SetDefaultFontIcons(path.c_str(), 16, 16, 16));
  int columns = 0, rows = 0, size = 0;
  EXPECT_STREQ(D3D_GetDefaultFontIcons(&columns, &rows, &size), path.c_str());
  EXPECT_EQ(columns, 16);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  font->colour = 0xFFFFFFFF;
  ASSERT_EQ(Draw(font, 0, 0, (std::string("{1f}") + square).c_str()), S_OK);
  EXPECT_EQ(Rgb(Pixel(11, 10)), 0xFF0000u);
  EXPECT_EQ(Rgb(Pixel(0, 10)), 0u);                 // left of the square
  EXPECT_EQ(Rgb(Pixel(21 + 10, 10)), 0xFFFFFFu);    // the square glyph comes one cell later
  SIZE measured;
  EXPECT_EQ(font->MeasureText(&measured, "{1f}")->cx, 0);
  D3DFont* counting = MakeFont(gothic_, 256, D3DFONT_MEASUREICONS);
  EXPECT_EQ(counting->MeasureText(&measured, "{1f}")->cx, 0);  // a trailing icon adds no width
  EXPECT_EQ(counting->MeasureText(&measured, "{1f}A")->cx, static_cast<LONG>(21 + 10.5f + 2));
  EXPECT_EQ(font->MeasureText(&measured, "{1f}A")->cx, static_cast<LONG>(10.5f + 2));

  // Grey icons take the lightness of the text colour.
  D3DFont* grey = MakeFont(gothic_, 256, D3DFONT_GREYICONS);
  grey->colour = 0xFF0000FF;  // lightness 0x7F
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(grey, 0, 0, "{1f}"), S_OK);
  EXPECT_EQ(Rgb(Pixel(11, 10)), 0x7F0000u);
  D3D_ClearDefaultFontIcons();
  EXPECT_EQ(D3D_GetDefaultFontIcons(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(FontTest, TextIsClippedGlyphByGlyphAtTheTarget) {
  D3DFont* font = MakeFont(gothic_);
  ASSERT_EQ(Draw(font, kWidth + 1, 0, "ABC"), S_OK);
  EXPECT_EQ(Lit(0, 0, kWidth, kHeight), 0);
  const char* squares = Sjis("■■■■");
  ASSERT_EQ(Draw(font, kWidth - 30, kHeight - 10, squares), S_OK);
  ASSERT_EQ(Draw(font, -15, -15, squares), S_OK);
  EXPECT_EQ(Rgb(Pixel(kWidth - 1, kHeight - 1)), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Pixel(0, 0)), 0xFFFFFFu);
}

TEST_F(FontTest, GlyphCacheEvictsTheEarliestSlotAndRefills) {
  // 64 / 21 = 3 columns and 64 / 20 = 3 rows: nine slots.
  D3DFont* small = MakeFont(gothic_, 64);
  ASSERT_EQ(small->slotCount, 9u);
  const char* kanji = Sjis("一二三四五六七八九十");
  auto code = [&](int i) {
    return static_cast<UINT>(static_cast<unsigned char>(kanji[2 * i])) |
           (static_cast<UINT>(static_cast<unsigned char>(kanji[2 * i + 1])) << 8);
  };
  ASSERT_EQ(Draw(small, 0, 0, kanji), S_OK);
  // The tenth took the slot of the first; the others keep theirs.
  EXPECT_EQ(small->slots[0].code, code(9));
  for (int i = 1; i < 9; ++i) EXPECT_EQ(small->slots[i].code, code(i));
  // Drawing the first again caches it anew, in the slot of the second (now the oldest).
  auto first = Region(0, 0, 21, 20);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(small, 0, 0, Sjis("一")), S_OK);
  EXPECT_EQ(small->slots[1].code, code(0));
  EXPECT_EQ(Region(0, 0, 21, 20), first);
}

TEST_F(FontTest, PageWithMoreDistinctKanjiThanSlotsDrawsLikeABigCache) {
  ResizeBackBuffer(256, 64);
  const char* page = Sjis("春夏秋冬東西南北\r\n山川海空雨雪風花\r\n金銀銅鉄石木竹草");
  D3DFont* small = MakeFont(gothic_, 64);  // 9 slots for 24 kanji
  D3DFont* big = MakeFont(gothic_, 512);
  ASSERT_EQ(Draw(big, 0, 0, page), S_OK);
  auto expected = Region(0, 0, 256, 64);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(small, 0, 0, page), S_OK);
  EXPECT_EQ(Region(0, 0, 256, 64), expected);
  // And again, now that every slot has been reused more than once.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(small, 0, 0, page), S_OK);
  EXPECT_EQ(Region(0, 0, 256, 64), expected);
}

TEST_F(FontTest, APageRasterisedWhileDrawnLooksAsDrawnFromAFullCache) {
  // 256 new kanji on sixteen lines: the lines go to the device in several draws while the
  // later glyphs are still being rasterised; the page must look as it does from the cache.
  ResizeBackBuffer(352, 336);
  std::string page;
  for (int i = 0, lead = 0x88, trail = 0x9F; i < 256; ++i, ++trail) {
    if (trail == 0x7F) ++trail;
    if (trail > 0xFC) ++lead, trail = 0x40;
    page += static_cast<char>(lead);
    page += static_cast<char>(trail);
    if (i % 16 == 15) page += "\r\n";
  }
  D3DFont* font = MakeFont(gothic_, 512);
  ASSERT_EQ(Draw(font, 0, 0, page.c_str()), S_OK);
  auto cold = Region(0, 0, 352, 336);
  EXPECT_GT(Lit(0, 300, 352, 20), 200);  // the last line is there
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(font, 0, 0, page.c_str()), S_OK);
  EXPECT_EQ(Region(0, 0, 352, 336), cold);
}

TEST_F(FontTest, APageRenderedAheadOnWorkersLooksAsOneRenderedGlyphByGlyph) {
  // 60 new kanji with markup, escapes and half-width kana among them: one Draw renders them
  // on the glyph workers; a font filled one character per Draw renders each where drawn.
  ResizeBackBuffer(352, 128);
  std::string page;
  for (int i = 0, trail = 0x9F; i < 60; ++i, ++trail) {
    page += static_cast<char>(0x88);
    page += static_cast<char>(trail);
    if (i % 15 == 14) page += "\r\n";
    if (i == 20) page += "[ff8080]\\[";
    if (i == 40) page += Sjis("ｱｲｳ[]");
  }
  D3DFont* ahead = MakeFont(gothic_, 512);
  ASSERT_EQ(Draw(ahead, 0, 0, page.c_str()), S_OK);
  auto rendered = Region(0, 0, 352, 128);
  EXPECT_GT(Lit(0, 60, 352, 20), 200);
  D3DFont* single = MakeFont(Record("ＭＳ ゴシック", 20, 0, FW_BOLD, SHIFTJIS_CHARSET, ANTIALIASED_QUALITY), 1024);
  ASSERT_NE(single, ahead);
  for (const char* p = page.c_str(); *p;) {
    const auto c = static_cast<unsigned char>(*p);
    const std::size_t n = ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && p[1] ? 2 : 1;
    ASSERT_EQ(Draw(single, 0, 0, std::string(p, n).c_str()), S_OK);
    p += n;
  }
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(single, 0, 0, page.c_str()), S_OK);
  EXPECT_EQ(Region(0, 0, 352, 128), rendered);
}

TEST_F(FontTest, APagePrecachedThenDrawnLineByLineCachesNothingMoreAndLooksAsDrawnCold) {
  // 45 new kanji on three lines with markup, an escape and half-width kana among them.
  ResizeBackBuffer(352, 96);
  std::vector<std::string> lines(3);
  for (int i = 0, trail = 0x9F; i < 45; ++i, ++trail) {
    lines[i / 15] += static_cast<char>(0x89);
    lines[i / 15] += static_cast<char>(trail);
    if (i == 20) lines[1] += "[ff8080]\\[";
    if (i == 40) lines[2] += Sjis("ｱｲｳ[]");
  }
  auto drawLines = [&](D3DFont* font) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      ASSERT_EQ(Draw(font, 0, 24 * static_cast<int>(i), lines[i].c_str()), S_OK);
  };
  D3DFont* cold = MakeFont(gothic_, 1024);
  drawLines(cold);
  const auto expected = Region(0, 0, 352, 96);
  EXPECT_GT(Lit(0, 48, 352, 20), 200);  // the last line is there

  D3DFont* font = MakeFont(gothic_, 512);
  ASSERT_NE(font, cold);
  font->PrecacheGlyphs((lines[0] + lines[1] + lines[2]).c_str());
  std::vector<std::pair<UINT, std::uint64_t>> cached;
  for (const D3DFontSlot& slot : font->slots)
    if (slot.cachedAt) cached.emplace_back(slot.code, slot.cachedAt);
  EXPECT_EQ(cached.size(), 48u);  // the kanji and the three kana
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  drawLines(font);
  EXPECT_EQ(Region(0, 0, 352, 96), expected);
  std::vector<std::pair<UINT, std::uint64_t>> after;
  for (const D3DFontSlot& slot : font->slots)
    if (slot.cachedAt) after.emplace_back(slot.code, slot.cachedAt);
  EXPECT_EQ(after, cached);

  // A cache of nine slots takes four: the page's first four new characters, in its order;
  // the page still draws as from a big cache.
  D3DFont* small = MakeFont(gothic_, 64);
  ASSERT_EQ(small->slotCount, 9u);
  small->PrecacheGlyphs(lines[0].c_str());
  int filled = 0;
  for (const D3DFontSlot& slot : small->slots) {
    if (!slot.cachedAt) continue;
    EXPECT_EQ(slot.code, 0x89u | (static_cast<UINT>(0x9F + slot.cachedAt - 1) << 8));
    ++filled;
  }
  EXPECT_EQ(filled, 4);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  drawLines(small);
  EXPECT_EQ(Region(0, 0, 352, 96), expected);
}

TEST_F(FontTest, AColdKanjiPageDrawsTheRecordedPixels) {
  // 400 new kanji (the first of level 1, 20 to a line) drawn by fresh fonts over a coloured
  // ground: the frame's checksum was recorded from the glyph cache as first written, so a
  // faster way of rasterising, converting, caching or flushing glyphs must give the very
  // same pixels. The small cache gives slots up in the middle of the page. (Opaque glyphs
  // are recorded as one quad of the thickened twin draws them.)
  std::string page;
  for (int lead = 0x88, n = 0; lead <= 0x8B && n < 400; ++lead)
    for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && n < 400; ++trail) {
      if (trail == 0x7F) continue;
      page += static_cast<char>(lead);
      page += static_cast<char>(trail);
      if (++n % 20 == 0) page += "\r\n";
    }
  const struct {
    const char* name;
    LOGFONTA record;
    UINT cacheSize;
    D3DCOLOR colour;
    std::uint32_t crc;
  } cases[] = {
      {"bold, smooth, opaque", gothic_, 1024, 0xFFFFFFFFu, 852088556u},
      {"bold, smooth, see-through", gothic_, 1024, 0xA0FFC080u, 747939070u},
      {"bold, smooth, small cache", gothic_, 256, 0xFFFFFFFFu, 852088556u},
      {"plain, smooth", Record("ＭＳ ゴシック", 16, 0, FW_NORMAL), 1024, 0xFFFFFFFFu, 1849762552u},
      {"bold, one bit", Record("ＭＳ ゴシック", 20, 0, FW_BOLD, SHIFTJIS_CHARSET, NONANTIALIASED_QUALITY), 1024,
       0xFFFFFFFFu, 1268480035u},
  };
  ResizeBackBuffer(448, 560);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3D_ReleaseAllFonts();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    D3DFont* font = MakeFont(c.record, c.cacheSize);
    ASSERT_NE(font, nullptr);
    font->colour = c.colour;
    ASSERT_EQ(Draw(font, 0, 0, page.c_str()), S_OK);
    const auto frame = Region(0, 0, 448, 560);
    EXPECT_GT(Lit(0, 0, 448, 560), 0);
    EXPECT_EQ(Crc32(frame.data(), frame.size() * sizeof frame[0]), c.crc);
  }
}

// `count` kanji of level 1 of CP932 from the `first`-th on, 20 to a line.
std::string KanjiLines(int first, int count) {
  std::string page;
  int n = 0;
  for (int lead = 0x88; lead <= 0x9F && n < first + count; ++lead)
    for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && n < first + count; ++trail) {
      if (trail == 0x7F) continue;
      if (n++ < first) continue;
      page += static_cast<char>(lead);
      page += static_cast<char>(trail);
      if ((n - first) % 20 == 0) page += "\r\n";
    }
  return page;
}

TEST_F(FontTest, TheCacheAndItsTwinHoldEveryCachedGlyphAsTheCellWriterMakesIt) {
  // The cache texture and its thickened twin get their cells without a memory copy of
  // themselves. Read back from GL, each must hold, in every filled slot, what the cell
  // writer makes of the slot's character (the twin: that thickened) and zero everywhere
  // else: a cell lost on the way, a band sent to the wrong place or spare storage not
  // cleared where it held an earlier font's glyphs shows here. Once read back, a texture
  // keeps its copy: glyphs cached after that must land as well.
  platform::text::FontRequest request{gothic_.lfFaceName, 20, true, false, true};
  auto engine = platform::text::TextFont::Create(request, nullptr);
  ASSERT_TRUE(engine);
  const struct {
    const char* name;
    UINT cacheSize;
    int first, count;  // the page's kanji, then as many more after the read-back
  } cases[] = {
      {"large cache, many rows of cells", 1024, 0, 230},
      // Takes the storage of the first font's textures: the earlier glyphs must be gone.
      {"the same storage again, fewer glyphs", 1024, 300, 25},
      {"small cache, slots given up and filled again", 64, 0, 24},
  };
  ResizeBackBuffer(448, 560);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3D_ReleaseAllFonts();
    D3DFont* font = MakeFont(gothic_, c.cacheSize);
    ASSERT_NE(font, nullptr);
    D3DTexture* twin = font->ThickTwin(font->cache);
    ASSERT_NE(twin, nullptr);
    ASSERT_EQ(font->cache->format, D3DFMT_A8L8);
    const int w = font->cellWidth, h = font->cellHeight, size = static_cast<int>(c.cacheSize);
    const int columns = size / w;
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      // The textures as the cell writer would leave them.
      std::vector<std::uint8_t> texels(static_cast<std::size_t>(size) * size * 2, 0), thick(texels.size(), 0);
      for (UINT i = 0; i < font->slotCount; ++i) {
        const D3DFontSlot& slot = font->slots[i];
        if (!slot.cachedAt) continue;
        platform::text::GlyphCoverage glyph;
        ASSERT_EQ(engine->Render(GlyphCodeToUnicode(slot.code), -engine->Padding(), 0.0f, &glyph),
                  platform::text::Status::Ok);
        const std::size_t at = (static_cast<std::size_t>(i / columns) * h * size + i % columns * w) * 2;
        WriteGlyphCell(D3DFMT_A8L8, glyph, w, h, texels.data() + at, size * 2);
        ThickenGlyphTexels(D3DFMT_A8L8, texels.data() + at, size * 2, w, h, thick.data() + at, size * 2);
      }
      for (auto [texture, expected] : {std::pair{font->cache, &texels}, std::pair{twin, &thick}}) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        int wrong = 0;
        for (int y = 0; y < size; ++y)
          wrong += std::memcmp(static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                               expected->data() + static_cast<std::size_t>(y) * size * 2, static_cast<std::size_t>(size) * 2) != 0;
        texture->texture->UnlockRect(0);
        EXPECT_EQ(wrong, 0) << (texture == twin ? "twin" : "cache") << ": rows that differ";
      }
    };
    const std::uint64_t reused = platform::gpu::g_glStorageReused;
    ASSERT_EQ(Draw(font, 0, 0, KanjiLines(c.first, c.count).c_str()), S_OK);
    check("cached without copies");
    if (c.first) {
      EXPECT_GE(platform::gpu::g_glStorageReused, reused + 2);
    }
    ASSERT_EQ(Draw(font, 0, 0, KanjiLines(c.first + c.count, c.count).c_str()), S_OK);
    check("cached after the read-back");
  }
}

TEST_F(FontTest, GlyphQuadsCoverTheirWholeCellWhereBlankTexelsShow) {
  // Drawn over its ink alone in the usual states, a cached glyph still covers its whole
  // cell where the states make its blank texels show: here the quad's alpha is the vertex
  // colour's, so the blank texels paint the cell black over the ground.
  D3DFont* font = MakeFont(gothic_);
  ResizeBackBuffer(64, 64);
  const std::string kanji = Sjis("漢");
  for (bool blankShows : {false, true}) {
    SCOPED_TRACE(blankShows);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, blankShows ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    ASSERT_EQ(Draw(font, 8, 8, kanji.c_str()), S_OK);
    int changed = 0;
    for (auto p : Region(0, 0, 64, 64)) changed += (p & 0x00FFFFFFu) != 0x204060u;
    if (blankShows) {
      EXPECT_EQ(changed, font->cellWidth * font->cellHeight);
    } else {
      EXPECT_GT(changed, 100);
      EXPECT_LT(changed, font->cellWidth * font->cellHeight);
    }
  }
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

TEST_F(FontTest, AnOpaqueGlyphInOneQuadDrawsAsItsTwoPasses) {
  // An opaque anti-aliased glyph is one quad of the thickened twin where the states blend it
  // over the target as its two passes would. An alpha test that passes every fragment but
  // names a reference keeps the two passes: both ways must give the same picture but for the
  // rounding of the blends (two steps in a channel at most; three where four outline offsets
  // overlap), from the sheet and from the cache, in one colour and with outline offsets,
  // over a ground of every shade.
  ResizeBackBuffer(256, 64);
  D3DFont* font = MakeFont(gothic_);
  ASSERT_NE(font, nullptr);
  const std::string text = std::string(Sjis("Ag漢字[ff8040]かな\r\n")) + "xyz";
  const D3DXVECTOR2 outline[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  const struct {
    const char* name;
    D3DCOLOR colour;
    const D3DXVECTOR2* offsets;
    UINT count;
    int rounding;  // the largest difference in a channel
  } cases[] = {{"white", 0xFFFFFFFFu, kNoOffset, 1, 2}, {"outline", 0xFF000000u, outline, 4, 3},
               {"coloured", 0xFF30C0E0u, kNoOffset, 1, 2}};
  auto drawOverGround = [&](D3DCOLOR colour, const D3DXVECTOR2* offsets, UINT count, const char* what,
                            bool twoPasses) {
    // A ground from black to white and back in each channel.
    for (int x = 0; x < 256; x += 4) {
      const D3DRECT band{x, 0, x + 4, 64};
      const auto v = static_cast<D3DCOLOR>(x);
      device->Clear(1, &band, D3DCLEAR_TARGET, 0xFF000000u | v << 16 | (255 - v) << 8 | (v * 3 & 0xFF), 1.0f, 0);
    }
    device->SetRenderState(D3DRS_ALPHATESTENABLE, twoPasses);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_ALPHAREF, twoPasses ? 1 : 0);
    font->colour = colour;
    EXPECT_EQ(font->Draw(12, 12, offsets, count, what), S_OK);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    return Region(0, 0, 256, 64);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto twoPasses = drawOverGround(c.colour, c.offsets, c.count, text.c_str(), true);
    const auto oneQuad = drawOverGround(c.colour, c.offsets, c.count, text.c_str(), false);
    const auto ground = drawOverGround(c.colour, c.offsets, c.count, "", false);
    int inked = 0, worst = 0;
    for (std::size_t i = 0; i < oneQuad.size(); ++i) {
      inked += twoPasses[i] != ground[i];
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(oneQuad[i] >> shift & 0xFF), b = static_cast<int>(twoPasses[i] >> shift & 0xFF);
        worst = std::max(worst, std::abs(a - b));
      }
    }
    EXPECT_GT(inked, 300);
    EXPECT_LE(worst, c.rounding);
  }
  font->colour = 0xFFFFFFFFu;
}

TEST_F(FontTest, HalfWidthKanaDrawFromTheCacheInHalfCells) {
  D3DFont* font = MakeFont(gothic_);
  ASSERT_EQ(Draw(font, 0, 0, Sjis("ｱｲｳ")), S_OK);
  // Each kana has ink in its own half cell (10.5 pixels apart).
  EXPECT_GT(Lit(0, 0, 10, 20), 10);
  EXPECT_GT(Lit(11, 0, 10, 20), 10);
  EXPECT_GT(Lit(21, 0, 10, 20), 10);
  EXPECT_EQ(Lit(33, 0, 31, 20), 0);
  EXPECT_EQ(font->slots[0].code, 0xB1u);
}

TEST_F(FontTest, LatinFaceDrawsFromItsSheetWithMarkup) {
  D3DFont* font = MakeFont(Record("Arial", 16, 0, FW_NORMAL, 0));
  ASSERT_EQ(font->cache, nullptr);
  ASSERT_EQ(Draw(font, 0, 0, "[ff0000]H\\\\\r\n[0000ff]H"), S_OK);
  // Red "H" and backslash on the first line, a blue "H" on the second; each letter advances
  // by its own width, and a double-byte character in a Latin face draws nothing.
  int red = 0, blue = 0;
  for (auto p : Region(0, 0, 32, 18)) red += (p & 0xFF0000) == 0xFF0000 && !(p & 0xFFFF);
  for (auto p : Region(0, 18, 32, 18)) blue += (p & 0xFF) == 0xFF && !(p & 0xFFFF00);
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  const RECT& h = font->glyphRects['H' - 0x20];
  SIZE size;
  EXPECT_EQ(font->MeasureText(&size, "HH")->cx, 2 * (h.right - h.left - 2) + 2);
  EXPECT_EQ(font->MeasureText(&size, Sjis("漢"))->cx, 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(Draw(font, 0, 0, Sjis("漢")), S_OK);
  EXPECT_EQ(Lit(0, 0, 32, 20), 0);
}

TEST_F(FontTest, OffsetsDrawEveryGlyphOncePerOffset) {
  D3DFont* font = MakeFont(Record("ＭＳ ゴシック", 16, 0, FW_NORMAL));
  const D3DXVECTOR2 offsets[2] = {{0, 0}, {0, 20}};
  ASSERT_EQ(font->Draw(0, 0, offsets, 2, Sjis("■"), 1), S_OK);
  EXPECT_EQ(Region(0, 0, 16, 16), Region(0, 20, 16, 16));
  EXPECT_GT(Lit(0, 0, 16, 16), 0);
}

TEST_F(FontTest, CreationFailsCleanlyWithoutTheTextEngine) {
  GDIPLUS::Shutdown();
  D3DFont* font = nullptr;
  EXPECT_EQ(D3D_GetFont(&font, &gothic_, 256, 0), E_FAIL);
  ASSERT_NE(font, nullptr);  // stays in the list and in `out`
  EXPECT_NE(LogText().find("D3DFont::Create: E_FAIL"), std::string::npos);
  SIZE size;
  EXPECT_EQ(font->MeasureText(&size, "abc")->cx, 0);
  EXPECT_EQ(Draw(font, 0, 0, "abc"), S_OK);
  EXPECT_TRUE(GDIPLUS::Initialize());
  EXPECT_FALSE(GDIPLUS::Initialize());
}

TEST(GdiplusStatus, NamesTable) {
  EXPECT_STREQ(GDIPLUS::GetStatusName(0), "Ok");
  EXPECT_STREQ(GDIPLUS::GetStatusName(14), "Font Family Not Found");
  EXPECT_STREQ(GDIPLUS::GetStatusName(21), "Profile Not Found");
  EXPECT_STREQ(GDIPLUS::GetStatusName(22), "Unknown Status");
  EXPECT_STREQ(GDIPLUS::GetStatusName(-1), "Unknown Status");
  EXPECT_EQ(ColorToGrey(0x80FF0000u), 0x807F7F7Fu);
  EXPECT_EQ(ColorToGrey(0xFF204060u), 0xFF404040u);
}

}  // namespace
