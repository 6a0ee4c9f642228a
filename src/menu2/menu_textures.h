// The toolkit's pictures: menu pictures loaded by name at full size as shared textures of
// the graphics layer, and the six frame part images "frame0" to "frame5" that every frame,
// button and scroll bar shares. The part table holds its pictures weakly: a part stays
// loaded while an appearance holds it and is loaded again after the last one let go.
#pragma once

#include <initializer_list>
#include <memory>

#include "graphics/d3d_texture.h"

namespace menu2 {

// A texture reference; dropping the last one releases the graphics layer's texture.
using TexturePtr = std::shared_ptr<D3DTexture>;

// Takes over one reference of the texture (null gives an empty reference).
TexturePtr AdoptTexture(D3DTexture* texture);

// A relative name is a picture of the picture folder (".png", else ".jpg"); an absolute
// one is used as it is. Empty when the picture cannot be loaded or has no device texture.
TexturePtr LoadTexture(const char* name);

// Asks the picture loader's workers to decode the named pictures (as LoadTexture names them)
// that are not loaded yet, so that a screen loading several in a row waits for them rather
// than decoding each in turn on the main thread.
void PrefetchTextures(std::initializer_list<const char*> names);

// Parts: 0 background, 1 side edges, 2 top and bottom edges, 3 corners, 4 scroll-bar caps
// and thumb (upper half) with the down and up arrows (lower quarters), 5 left and right
// arrows. Empty for an index outside 0..5 or a picture that cannot be loaded.
TexturePtr GetFramePart(int index);

}  // namespace menu2
