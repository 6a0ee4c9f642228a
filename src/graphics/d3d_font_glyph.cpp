#include "graphics/d3d_font_glyph.h"

#include <cstring>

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
