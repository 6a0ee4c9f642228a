#include "graphics/articulated/cell_texture.h"

#include <optional>

#include "core/log.h"
#include "core/smart_ptr.h"
#include "graphics/d3d_texture.h"

namespace articulated {

std::shared_ptr<D3DTexture> LoadCellTexture(const char* path, UINT mipLevels, bool quiet) {
  D3DTexture* texture = nullptr;
  const UINT savedLevels = g_textureMipLevels;
  g_textureMipLevels = mipLevels;
  HRESULT hr;
  {
    std::optional<LogSwitchOff> silence;
    if (quiet) silence.emplace();
    hr = D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0);
  }
  g_textureMipLevels = savedLevels;
  std::shared_ptr<D3DTexture> held(SUCCEEDED(hr) ? texture : nullptr, smart_ptr::releaser_t());
  // A picture that could not be decoded leaves a record without a device texture; the cell map
  // then goes without, as for a missing picture, rather than with sizes of zero.
  if (held && (!held->texture || !held->textureWidth || !held->textureHeight || !held->sourceWidth ||
               !held->sourceHeight))
    held.reset();
  return held;
}

void CellTextureScale(const D3DTexture* texture, float* uPerPixel, float* vPerPixel) {
  *uPerPixel = *vPerPixel = 0;
  if (!texture || !texture->textureWidth || !texture->textureHeight || !texture->sourceWidth ||
      !texture->sourceHeight)
    return;
  *uPerPixel = static_cast<float>(texture->imageWidth) / texture->sourceWidth / texture->textureWidth;
  *vPerPixel = static_cast<float>(texture->imageHeight) / texture->sourceHeight / texture->textureHeight;
}

}  // namespace articulated
