#include "graphics/articulated/cell_texture.h"

namespace articulated {

// Until the device's texture records exist, cell maps load without textures and their parts
// draw untextured.
std::shared_ptr<D3DTexture> LoadCellTexture(const char* path, UINT mipLevels, bool quiet) { return {}; }

void CellTextureScale(const D3DTexture* texture, float* uPerPixel, float* vPerPixel) {
  *uPerPixel = 0;
  *vPerPixel = 0;
}

}  // namespace articulated
