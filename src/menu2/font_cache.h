// The fonts menus ask for by height, face and style: four faces ("Arial", "ＭＳ ゴシック",
// "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝") in four styles (antialiased or not, bold or not), made by
// the graphics layer's font registry and held weakly: a font stays while a menu holds it.
#pragma once

#include <memory>

#include "graphics/d3d_font.h"

namespace menu2 {

using FontPtr = std::shared_ptr<D3DFont>;

// The creation record of a face (0..3) in one style.
LOGFONTA FaceTemplate(int face, bool antialiased, bool bold);

// Antialiased, with a 256-pixel glyph texture; empty when the registry cannot make it (the
// next request tries again).
FontPtr GetFont(int height, int face, bool bold, int extra);

}  // namespace menu2
