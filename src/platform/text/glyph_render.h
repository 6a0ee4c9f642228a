// Loading and rendering one character on a FreeType face by a font's rules, shared by the
// font's own face and the glyph workers' faces so that both give the same coverage.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/text/text_font.h"

namespace platform::text {

// Loads the character into the face's slot (and renders it when asked): its advance and
// whether it leaves ink.
Status LoadGlyph(FT_Face face, char32_t c, const RenderStyle& style, bool render, float* advance, bool* ink);
// The character's coverage with its layout origin at (x, y); points into the face's slot.
Status RenderGlyph(FT_Face face, char32_t c, const RenderStyle& style, float x, float y, GlyphCoverage* out);

}  // namespace platform::text
