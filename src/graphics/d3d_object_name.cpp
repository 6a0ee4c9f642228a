/*
 * Copies the new name before freeing the old one, so `name` may point into `slot`.
 */
#include "graphics/d3d_object_name.h"

#include "graphics/d3d_texture.h"

HRESULT D3D_ReplaceName(char*& slot, const char* name) {
  char* copy = nullptr;
  if (name && !(copy = D3D_DuplicateString(name))) return E_OUTOFMEMORY;
  delete[] slot;
  slot = copy;
  return S_OK;
}
