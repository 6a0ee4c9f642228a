// Operations over planes: making planes from files and textures, the per-frame update pass
// and the overlay planes the frame tick draws.
#include "graphics/d3d_object_registry.h"
#include "graphics/d3d_plane.h"

namespace {

using Planes = D3DObjectRegistry<D3DPlane>;

}  // namespace

HRESULT D3D_LoadPlane(const char* path, D3DPlane** out, BOOL asTexture, DWORD flags, D3DFORMAT format,
                      D3DPOOL pool) {
  auto* plane = new (std::nothrow) D3DPlane();
  if (!plane) return E_OUTOFMEMORY;
  *out = plane;
  return asTexture ? plane->LoadTexture(path, flags, format, pool) : plane->LoadSurface(path, format, pool);
}

HRESULT D3D_CreateTexturePlane(D3DTexture* texture, D3DPlane** out, const RECT* source) {
  if (!texture) return E_INVALIDARG;
  auto* plane = new (std::nothrow) D3DPlane();
  if (!plane) return E_OUTOFMEMORY;
  *out = plane;
  RECT whole{0, 0, static_cast<LONG>(texture->textureWidth), static_cast<LONG>(texture->textureHeight)};
  const RECT& r = source ? *source : whole;
  float tw = static_cast<float>(texture->textureWidth), th = static_cast<float>(texture->textureHeight);
  if (tw <= 0 || th <= 0) tw = th = 1;  // a record without a device texture shows nothing
  float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
  struct {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  } quad[4] = {
      {-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, static_cast<float>(r.left) / tw, static_cast<float>(r.top) / th},
      {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, static_cast<float>(r.right) / tw, static_cast<float>(r.top) / th},
      {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, static_cast<float>(r.left) / tw, static_cast<float>(r.bottom) / th},
      {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, static_cast<float>(r.right) / tw, static_cast<float>(r.bottom) / th}};
  plane->width = static_cast<UINT>(r.right - r.left);
  plane->height = static_cast<UINT>(r.bottom - r.top);
  HRESULT hr = plane->CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, D3DPOOL_MANAGED);
  if (SUCCEEDED(hr)) hr = plane->SetTexture(texture);
  return hr;
}

HRESULT D3D_CreateHardwareCursorPlane(UINT width, UINT height, D3DFORMAT format) {
  auto* plane = new (std::nothrow) D3DPlane();
  if (!plane) return E_OUTOFMEMORY;
  g_hardwareCursorPlane = plane;
  return plane->CreateSurface(width, height, format, D3DPOOL_DEFAULT);
}

void D3D_UpdatePlanes(double step) {
  std::lock_guard lock(D3D_GraphicsLock());
  for (D3DPlane* plane : Planes::Items())
    if (plane->updateCallback) plane->flags |= D3DPLANE_UPDATEPENDING;
  // One pass in list order. Callbacks may create and destroy planes: a plane removed before
  // the scan's place moves the place back with it, and planes made during the pass are not
  // pending, so each plane is updated at most once.
  std::size_t position = 0;
  std::size_t* outer = Planes::ScanCursor();
  Planes::ScanCursor() = &position;
  auto& items = Planes::Items();
  for (; position < items.size(); ++position) {
    D3DPlane* plane = items[position];
    if (!(plane->flags & D3DPLANE_UPDATEPENDING)) continue;
    plane->flags &= ~D3DPLANE_UPDATEPENDING;
    plane->Update(step);
  }
  Planes::ScanCursor() = outer;
}

void D3D_DrawOverlayPlanes() {
  std::lock_guard lock(D3D_GraphicsLock());
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!device) return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (D3DPlane* plane : D3D_PlaneList())
    if (plane->flags & D3DPLANE_OVERLAY) plane->Draw(TRUE);
}
