// FreeType backend of the menu text.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/log_sink.h"
#include "platform/menu/menu_font.h"
#include "platform/text/font_file_memory.h"

namespace platform::menu {
namespace {

// Tries the fixed paths first and asks fontconfig only when neither exists. Fontconfig gives its
// nearest match, which may be another face. The result is empty when nothing was found.
std::string FindGothicFile() {
  for (const char* path : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                           "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"}) {
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
  }
  std::string found;
  if (FcInit()) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      // The string belongs to `match`, so it is copied before the pattern is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) found = reinterpret_cast<char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  return found;
}

struct Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ascent = kFontPixels;

  Face() {
    std::string file = FindGothicFile();
    if (file.empty() || FT_Init_FreeType(&library) != 0 || text::NewSharedFace(library, file, 0, &face) != 0) {
      LogLine("menu font: no Japanese Gothic font found");
      face = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face, 0, kFontPixels);
    // FreeType gives sizes in 1/64 pixel, so 640 becomes 10.
    ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  }
};

Face& TheFace() {
  static Face face;
  return face;
}

// Each FT_Load_Char overwrites the face's single glyph slot, so TextWidth and DrawText hold this
// lock for their whole string. Glyph itself does not lock.
std::mutex g_lock;

// Advance of one code point; with an image also draws it.
int Glyph(Image* image, int x, int top, char32_t c, std::uint32_t rgb) {
  Face& f = TheFace();
  if (!f.face || FT_Load_Char(f.face, c, FT_LOAD_RENDER) != 0) {
    int w = kFontPixels / 2;
    if (image) {
      for (int i = 0; i < w - 1; ++i) {
        image->Blend(x + i, top + 1, rgb, 255);
        image->Blend(x + i, top + kFontPixels - 1, rgb, 255);
      }
    }
    return w;
  }
  FT_GlyphSlot g = f.face->glyph;
  if (image) {
    const FT_Bitmap& bm = g->bitmap;
    // FreeType places the bitmap relative to the pen on the baseline, which lies `ascent` below
    // `top`. With an ascent of 10 and a bitmap_top of 9, the first row lands on top + 1.
    int ox = x + g->bitmap_left, oy = top + f.ascent - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col)
        image->Blend(ox + static_cast<int>(col), oy + static_cast<int>(row), rgb,
                     bm.buffer[row * static_cast<unsigned>(bm.pitch) + col]);
  }
  return static_cast<int>(g->advance.x >> 6);
}

}  // namespace

void Image::Fill(const RECT& r, std::uint32_t argb) {
  // Clipped to the image, so the rectangle may reach past its edges.
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height); ++y)
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, width); ++x)
      pixels[static_cast<size_t>(y) * width + x] = argb;
}

void Image::Blend(int x, int y, std::uint32_t rgb, int coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
  std::uint32_t& p = pixels[static_cast<size_t>(y) * width + x];
  std::uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    // Each channel moves from the old value towards the new one: 255 towards 0 at coverage 128
    // gives 127. The result is opaque whatever alpha the pixel had.
    int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(a + (b - a) * coverage / 255) << shift;
  }
  p = out;
}

int TextWidth(std::u32string_view text) {
  std::lock_guard lock(g_lock);
  int w = 0;
  // Measuring runs the same Glyph as drawing, so a measured width equals the advance DrawText
  // returns.
  for (char32_t c : text) w += Glyph(nullptr, 0, 0, c, 0);
  return w;
}

int DrawText(Image& image, int x, int top, std::u32string_view text, std::uint32_t rgb) {
  std::lock_guard lock(g_lock);
  int start = x;
  for (char32_t c : text) x += Glyph(&image, x, top, c, rgb);
  return x - start;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text is replaced byte by byte, as only one byte is
    // skipped here.
    if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: for E3 81 82 it leaves 3, and the loop makes that
    // 0xC1 and then 0x3042.
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace platform::menu
