// How rendered glyphs become texels of the font textures: the text engine draws white on
// black in RGB565; the green field (or, for 4-bit alpha, the top bits) becomes the alpha of
// a white texel in the glyph texture's format.
#pragma once

#include <cstdint>

#include "platform/gpu/d3d9_types.h"

namespace platform::text {
struct GlyphCoverage;
}

// The character of a glyph-cache code (its bytes as they stand in the text, the first in the
// low byte) as the text engine gets it: CP932 to Unicode.
char32_t GlyphCodeToUnicode(UINT code);

// The texel for one RGB565 pixel (16-bit formats use the low half).
std::uint32_t GlyphTexel(D3DFORMAT format, std::uint16_t pixel);

// Converts width x height pixels (rows `sourcePitch` pixels apart) into locked texture
// memory of `format` whose rows are `destinationPitch` bytes apart.
void WriteGlyphTexels(D3DFORMAT format, const std::uint16_t* source, int sourcePitch, int width, int height,
                      void* destination, int destinationPitch);

// The texel that a coverage of 0 to 255 becomes: the texel of the RGB565 pixel the text
// engine composes for it over black, so both ways give the same texture.
std::uint32_t CoverageTexel(D3DFORMAT format, unsigned coverage);

// Writes one rendered character into a width x height cell of locked texture memory in one
// pass: coverage becomes texels straight away, the rest of the cell is cleared. `ink`, when
// given, gets the smallest rectangle of the cell (in cell pixels) that holds every texel
// that is not zero; an empty one when there is none.
void WriteGlyphCell(D3DFORMAT format, const platform::text::GlyphCoverage& glyph, int width, int height,
                    void* destination, int destinationPitch, RECT* ink = nullptr);

// Whether glyph textures of the format get a thickened twin (ThickGlyphTexel): formats with
// eight bits of alpha.
bool HasThickGlyphTexels(D3DFORMAT format);

// An anti-aliased glyph in an opaque colour is drawn twice, at alpha 0x7F and then opaque,
// both blended over the target by their alpha. The twin texel draws the same in one quad:
// its alpha is the two passes' alpha composed, a + (127/255) a (1 - a) for coverage a; a
// blank texel stays blank. Texels are `format`'s (16-bit formats use the low half).
std::uint32_t ThickGlyphTexel(D3DFORMAT format, std::uint32_t texel);

// The thickened twin of width x height texels of locked memory (rows `sourcePitch` bytes
// apart) into another lock of the same format whose rows are `destinationPitch` bytes apart.
void ThickenGlyphTexels(D3DFORMAT format, const void* source, int sourcePitch, int width, int height,
                        void* destination, int destinationPitch);
