// The one place where the articulated player touches textures: loading a cell map's image
// (shared by path with every other user of the same picture) and the texture-coordinate scale
// of one image pixel.
#pragma once

#include <memory>

#include "platform/win_types.h"

class D3DTexture;

namespace articulated {

// The image at `path` as a managed texture with `mipLevels` levels; empty when it cannot be
// loaded (logged unless `quiet`).
std::shared_ptr<D3DTexture> LoadCellTexture(const char* path, UINT mipLevels, bool quiet);

// u and v per image pixel: (image size / source size) / texture size; 0 without a texture.
void CellTextureScale(const D3DTexture* texture, float* uPerPixel, float* vPerPixel);

}  // namespace articulated
