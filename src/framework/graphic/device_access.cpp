/*
 * Gives drawing code the application's current device and sends transforms to it, mirroring the
 * three main matrices in the application object.
 */
#include "framework/graphic/device_access.h"

#include "graphics/d3d_application.h"

namespace velmora::graphic {

IDirect3DDevice9* device() { return g_d3dApp ? g_d3dApp->device : nullptr; }

void write_transform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX& matrix) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  d->SetTransform(kind, &matrix);
  // Kinds other than these three leave copy null and go only to the device.
  D3DMATRIX* copy = nullptr;
  if (kind == D3DTS_WORLD) copy = &g_d3dApp->world;
  else if (kind == D3DTS_VIEW) copy = &g_d3dApp->view;
  else if (kind == D3DTS_PROJECTION) copy = &g_d3dApp->projection;
  if (copy) *copy = matrix;
}

}  // namespace velmora::graphic
