// How rendered glyphs become texels of the font textures: the text engine draws white on
// black in RGB565; the green field (or, for 4-bit alpha, the top bits) becomes the alpha of
// a white texel in the glyph texture's format.
#pragma once

#include <cstdint>

#include "platform/gpu/d3d9_types.h"

// The texel for one RGB565 pixel (16-bit formats use the low half).
std::uint32_t GlyphTexel(D3DFORMAT format, std::uint16_t pixel);

// Converts width x height pixels (rows `sourcePitch` pixels apart) into locked texture
// memory of `format` whose rows are `destinationPitch` bytes apart.
void WriteGlyphTexels(D3DFORMAT format, const std::uint16_t* source, int sourcePitch, int width, int height,
                      void* destination, int destinationPitch);
