/*
 * Turns glyph pixels or coverage into font texture texels and derives a heavier copy of them.
 * GlyphTexel holds the bit rules of each format; WriteGlyphTexels applies it pixel by pixel, while
 * WriteGlyphCell looks texels up in tables that CoverageTexel fills through the same function. The
 * cell route also clips the glyph, clears the rest of the cell and gathers the ink rectangle.
 * ThickGlyphTexel and ThickenGlyphTexels work on finished texels and replace just the alpha,
 * through one shared table.
 */
#include "graphics/d3d_font_glyph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/text/text_font.h"

// Green sits in bits 5 to 10, so a shift by 21 or 5 puts it at the top of a 32-bit or 16-bit
// texel. The OR sets the bits below: green 0x0400 gives 0x83FFFFFF in A8R8G8B8. Zero green is
// handled apart because the OR would leave it alpha 3 instead of a blank texel.
std::uint32_t GlyphTexel(D3DFORMAT format, std::uint16_t p) {
  std::uint32_t green = p & 0x07E0u;
  switch (format) {
    case D3DFMT_A8R8G8B8: return green ? (green << 21) | 0x03FFFFFFu : 0;
    case D3DFMT_A8L8:
    case D3DFMT_A8R3G3B2: return green ? (green << 5) | 0x03FFu : 0;
    case D3DFMT_A4R4G4B4: return p < 0x1000 ? 0 : p | 0x0FFFu;
    default: return 0;
  }
}

void WriteGlyphTexels(D3DFORMAT format, const std::uint16_t* source, int sourcePitch, int width, int height,
                      void* destination, int destinationPitch) {
  bool wide = format == D3DFMT_A8R8G8B8;
  for (int y = 0; y < height; ++y) {
    const std::uint16_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
    auto* row = static_cast<std::uint8_t*>(destination) + static_cast<std::ptrdiff_t>(y) * destinationPitch;
    for (int x = 0; x < width; ++x) {
      std::uint32_t texel = GlyphTexel(format, in[x]);
      if (wide) {
        std::memcpy(row + 4 * x, &texel, 4);
      } else {
        auto half = static_cast<std::uint16_t>(texel);
        std::memcpy(row + 2 * x, &half, 2);
      }
    }
  }
}

std::uint32_t CoverageTexel(D3DFORMAT format, unsigned c) {
  // White over black with coverage c, as the text engine composes it, per RGB565 field.
  auto over = [c](unsigned max) { return (max * c + 127) / 255; };
  // Adding 127 rounds each field to nearest. Coverage 128 gives fields 16, 32 and 16, so pixel
  // 0x8410; coverage 1 and 2 round green to 0 and end up blank where alpha comes from green.
  const auto pixel = static_cast<std::uint16_t>((over(31) << 11) | (over(63) << 5) | over(31));
  return GlyphTexel(format, pixel);
}

namespace {

using TexelTable = std::array<std::uint32_t, 256>;

// One row of a cell: the texels of coverage [x0, x1) of glyph row `source` from cell column
// `at`, blank texels on both sides. The columns of the first and the last texel that is not
// zero, or first > last when the row has none.
template <int Bytes, bool OneBit>
void WriteCellRow(const TexelTable& texel, const unsigned char* source, int x0, int x1, int at, int width,
                  std::uint8_t* row, int* first, int* last) {
  using Texel = std::conditional_t<Bytes == 4, std::uint32_t, std::uint16_t>;
  std::memset(row, 0, static_cast<std::size_t>(at) * Bytes);
  const int count = x1 - x0;
  std::uint8_t* out = row + static_cast<std::ptrdiff_t>(at) * Bytes;
  std::uint32_t any = 0;
  for (int x = 0; x < count; ++x) {
    const int column = x0 + x;
    // One-bit rows keep the leftmost pixel in the highest bit: column 10 is bit 5 of byte 1. The
    // bit is stretched to 0 or 255 so both kinds index the same table.
    const unsigned coverage =
        OneBit ? ((source[column >> 3] >> (7 - (column & 7))) & 1u) * 255u : source[column];
    const auto value = static_cast<Texel>(texel[coverage]);
    any |= value;
    std::memcpy(out + static_cast<std::ptrdiff_t>(x) * Bytes, &value, Bytes);
  }
  // Needs at + count <= width, which the caller's clipping ensures; otherwise the size would wrap
  // to a huge unsigned value.
  std::memset(out + static_cast<std::ptrdiff_t>(count) * Bytes, 0, static_cast<std::size_t>(width - at - count) * Bytes);
  *first = 0;
  *last = -1;
  // A row without ink has to leave here: the scans below have no bounds check and stop only
  // because some texel is known to be nonzero.
  if (!any) return;
  auto blank = [out](int x) {
    Texel value;
    std::memcpy(&value, out + static_cast<std::ptrdiff_t>(x) * Bytes, Bytes);
    return value == 0;
  };
  int f = 0, l = count - 1;
  while (blank(f)) ++f;
  while (blank(l)) --l;
  *first = at + f;
  *last = at + l;
}

// Clips once for the whole cell. With left -3, glyph width 10 and cell width 20, x0 is 3, x1 is 10
// and at is 0, so three columns are dropped. The outer max keeps x1 from falling below x0 when the
// glyph lies outside the cell.
template <int Bytes, bool OneBit>
void WriteCellRows(const TexelTable& texel, const platform::text::GlyphCoverage& glyph, int width, int height,
                   std::uint8_t* destination, int destinationPitch, RECT* box) {
  // The part of the glyph inside the cell.
  const int x0 = std::max(0, -glyph.left), x1 = std::max(x0, std::min(glyph.width, width - glyph.left));
  const int y0 = std::max(0, -glyph.top), y1 = std::min(glyph.height, height - glyph.top);
  const int at = x1 > x0 ? glyph.left + x0 : 0;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = destination + static_cast<std::ptrdiff_t>(y) * destinationPitch;
    const int line = y - glyph.top;
    if (!glyph.rows || line < y0 || line >= y1 || x1 == x0) {
      std::memset(row, 0, static_cast<std::size_t>(width) * Bytes);
      continue;
    }
    int first, last;
    WriteCellRow<Bytes, OneBit>(texel, glyph.rows + static_cast<std::ptrdiff_t>(line) * glyph.pitch, x0, x1, at,
                                width, row, &first, &last);
    // Rows run downwards, so the bottom edge simply moves to the latest inked row; right and
    // bottom are exclusive.
    if (last >= first)
      *box = RECT{std::min<LONG>(box->left, first), std::min<LONG>(box->top, y), std::max<LONG>(box->right, last + 1),
                  y + 1};
  }
}

}  // namespace

void WriteGlyphCell(D3DFORMAT format, const platform::text::GlyphCoverage& glyph, int width, int height,
                    void* destination, int destinationPitch, RECT* ink) {
  if (ink) *ink = RECT{0, 0, 0, 0};
  auto make = [](D3DFORMAT f) {
    TexelTable t;
    for (unsigned c = 0; c < t.size(); ++c) t[c] = CoverageTexel(f, c);
    return t;
  };
  // One table per glyph-texture format, made on first use.
  static const TexelTable wide = make(D3DFMT_A8R8G8B8), a8l8 = make(D3DFMT_A8L8), a4 = make(D3DFMT_A4R4G4B4),
                          r3g3b2 = make(D3DFMT_A8R3G3B2);
  // Any other format maps to zero texels, so its cell is cleared as 16-bit texels and the ink
  // stays empty.
  static const TexelTable none{};
  const TexelTable& texel = format == D3DFMT_A8R8G8B8   ? wide
                            : format == D3DFMT_A8L8     ? a8l8
                            : format == D3DFMT_A4R4G4B4 ? a4
                            : format == D3DFMT_A8R3G3B2 ? r3g3b2
                                                        : none;
  auto* rows = static_cast<std::uint8_t*>(destination);
  // Starts inside out, so the first inked row sets all four edges; if none comes, right stays 0
  // and the ink remains empty.
  RECT box{width, height, 0, 0};
  if (format == D3DFMT_A8R8G8B8) {
    (glyph.oneBit ? WriteCellRows<4, true> : WriteCellRows<4, false>)(texel, glyph, width, height, rows,
                                                                       destinationPitch, &box);
  } else {
    (glyph.oneBit ? WriteCellRows<2, true> : WriteCellRows<2, false>)(texel, glyph, width, height, rows,
                                                                       destinationPitch, &box);
  }
  if (ink && box.right > box.left) *ink = box;
}

bool HasThickGlyphTexels(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A8L8; }

namespace d3d_font_glyph {

// The composed alpha of the two passes for each texel alpha.
std::array<std::uint8_t, 256> MakeThickAlpha() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned a = 0; a < table.size(); ++a) {
    // Alpha 128 gives t 0.502 and half 0.25, so 0.502 + 0.25 * 0.498 = 0.626, stored as 160. 0 and
    // 255 map to themselves.
    const double t = a / 255.0, half = t * 127.0 / 255.0;
    table[a] = static_cast<std::uint8_t>(std::lround(255.0 * (t + half * (1.0 - t))));
  }
  return table;
}

const std::array<std::uint8_t, 256>& ThickAlpha() {
  static const std::array<std::uint8_t, 256> table = MakeThickAlpha();
  return table;
}

}  // namespace d3d_font_glyph

std::uint32_t ThickGlyphTexel(D3DFORMAT format, std::uint32_t texel) {
  const auto& thick = d3d_font_glyph::ThickAlpha();
  switch (format) {
    case D3DFMT_A8R8G8B8: return (static_cast<std::uint32_t>(thick[texel >> 24]) << 24) | (texel & 0x00FFFFFFu);
    case D3DFMT_A8L8: return (static_cast<std::uint32_t>(thick[(texel >> 8) & 0xFF]) << 8) | (texel & 0xFFu);
    default: return texel;
  }
}

// Copies each row whole, then overwrites the alpha bytes alone. The memcpy requires that source
// and destination don't overlap. Formats without a thick twin are copied unchanged, as two-byte
// texels.
void ThickenGlyphTexels(D3DFORMAT format, const void* source, int sourcePitch, int width, int height,
                        void* destination, int destinationPitch) {
  const int bytes = format == D3DFMT_A8R8G8B8 ? 4 : 2;
  const auto& thick = d3d_font_glyph::ThickAlpha();
  // The alpha byte of each little-endian texel.
  const int alpha = bytes - 1;
  for (int y = 0; y < height; ++y) {
    const auto* in = static_cast<const std::uint8_t*>(source) + static_cast<std::ptrdiff_t>(y) * sourcePitch;
    auto* out = static_cast<std::uint8_t*>(destination) + static_cast<std::ptrdiff_t>(y) * destinationPitch;
    std::memcpy(out, in, static_cast<std::size_t>(width) * bytes);
    if (!HasThickGlyphTexels(format)) continue;
    for (int x = 0; x < width; ++x) out[x * bytes + alpha] = thick[in[x * bytes + alpha]];
  }
}
