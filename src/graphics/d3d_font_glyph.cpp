#include "graphics/d3d_font_glyph.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text/text_font.h"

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
  const auto pixel = static_cast<std::uint16_t>((over(31) << 11) | (over(63) << 5) | over(31));
  return GlyphTexel(format, pixel);
}

void WriteGlyphCell(D3DFORMAT format, const platform::text::GlyphCoverage& glyph, int width, int height,
                    void* destination, int destinationPitch, RECT* ink) {
  if (ink) *ink = RECT{0, 0, 0, 0};
  using Table = std::array<std::uint32_t, 256>;
  auto make = [](D3DFORMAT f) {
    Table t;
    for (unsigned c = 0; c < t.size(); ++c) t[c] = CoverageTexel(f, c);
    return t;
  };
  // One table per glyph-texture format, made on first use.
  static const Table wide = make(D3DFMT_A8R8G8B8), a8l8 = make(D3DFMT_A8L8), a4 = make(D3DFMT_A4R4G4B4),
                     r3g3b2 = make(D3DFMT_A8R3G3B2);
  static const Table none{};
  const Table& texel = format == D3DFMT_A8R8G8B8 ? wide
                       : format == D3DFMT_A8L8   ? a8l8
                       : format == D3DFMT_A4R4G4B4 ? a4
                       : format == D3DFMT_A8R3G3B2 ? r3g3b2
                                                   : none;
  const int bytes = format == D3DFMT_A8R8G8B8 ? 4 : 2;
  for (int y = 0; y < height; ++y)
    std::memset(static_cast<std::uint8_t*>(destination) + static_cast<std::ptrdiff_t>(y) * destinationPitch, 0,
                static_cast<std::size_t>(width) * bytes);
  if (!glyph.rows) return;
  // The part of the glyph inside the cell.
  const int x0 = std::max(0, -glyph.left), x1 = std::min(glyph.width, width - glyph.left);
  const int y0 = std::max(0, -glyph.top), y1 = std::min(glyph.height, height - glyph.top);
  RECT box{width, height, 0, 0};
  for (int y = y0; y < y1; ++y) {
    auto* row = static_cast<std::uint8_t*>(destination) + static_cast<std::ptrdiff_t>(glyph.top + y) * destinationPitch;
    int first = x1, last = x0 - 1;
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t value = texel[glyph.At(x, y)];
      if (value) {
        first = std::min(first, x);
        last = x;
      }
      std::uint8_t* at = row + static_cast<std::ptrdiff_t>(glyph.left + x) * bytes;
      if (bytes == 4) {
        std::memcpy(at, &value, 4);
      } else {
        const auto half = static_cast<std::uint16_t>(value);
        std::memcpy(at, &half, 2);
      }
    }
    if (last >= first) {
      box = RECT{std::min<LONG>(box.left, glyph.left + first), std::min<LONG>(box.top, glyph.top + y),
                 std::max<LONG>(box.right, glyph.left + last + 1), glyph.top + y + 1};
    }
  }
  if (ink && box.right > box.left) *ink = box;
}
