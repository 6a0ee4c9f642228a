/*
 * Keeps stand-alone device surfaces in a registry and carries the default-pool ones over a device
 * reset. Construction registers the hooks for losing, restoring and releasing surfaces and enters
 * the object in the registry. Losing drops the device's surface but keeps the object with its
 * description and two marks, from which Restore later chooses and repeats the creation call.
 */
#include "graphics/d3d_surface.h"

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_object_name.h"
#include "graphics/d3d_object_registry.h"

namespace {

using Surfaces = D3DObjectRegistry<D3DSurface>;

// Direct3D 9 refuses to reset while default-pool resources are held; surfaces in other pools are
// left in place.
void LoseSurfaces() {
  for (D3DSurface* s : Surfaces::Items()) {
    if (s->description.Pool == D3DPOOL_DEFAULT && s->surface) {
      s->surface->Release();
      s->surface = nullptr;
    }
  }
}

HRESULT RestoreSurfaces() {
  for (D3DSurface* s : D3D_SurfaceList()) {
    if (s->description.Pool != D3DPOOL_DEFAULT) continue;
    HRESULT hr = s->Restore();
    // The first failure ends the pass; a later pass goes quickly over the surfaces already made,
    // since Restore returns at once for them.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

D3DSurface::D3DSurface() {
  D3D_RegisterObjectHooks(D3DObjectKind::Surfaces, {LoseSurfaces, RestoreSurfaces, Surfaces::ReleaseAll});
  Surfaces::Add(this);
}

D3DSurface::~D3DSurface() {
  std::lock_guard lock(D3D_GraphicsLock());
  if (surface) surface->Release();
  delete[] name;
  Surfaces::Remove(this);
}

std::vector<D3DSurface*> D3D_SurfaceList() { return Surfaces::Snapshot(); }

int D3DSurface::Release() { return D3D_ReleaseReference(this); }

HRESULT D3DSurface::SetName(const char* newName) { return D3D_ReplaceName(name, newName); }

HRESULT D3DSurface::CreateDepthStencilSurface(UINT width, UINT height) {
  if (!AppDevice()) return E_FAIL;
  if (surface) surface->Release();
  surface = nullptr;
  HRESULT hr = AppDevice()->CreateDepthStencilSurface(width, height, D3DFMT_D16, 0, 0, TRUE, &surface);
  // The description is read back from the new surface, so that Restore has its actual size, format
  // and pool.
  if (SUCCEEDED(hr)) hr = surface->GetDesc(&description);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DSurface::CreateDepthStencilSurface", ResultName(hr));
    return hr;
  }
  // This pair of marks leads Restore to its depth-stencil branch, and the 1 repeats the TRUE
  // passed for discard above.
  renderTargetLockable = -1;
  depthStencilDiscard = 1;
  return hr;
}

HRESULT D3DSurface::Restore() {
  if (surface) return S_OK;
  const D3DSURFACE_DESC& d = description;
  HRESULT hr = E_FAIL;
  if (AppDevice()) {
    // The render-target mark is tested first; with both marks at -1 the surface is made as a plain
    // off-screen one.
    if (renderTargetLockable != -1)
      hr = AppDevice()->CreateRenderTarget(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                        renderTargetLockable, &surface);
    else if (depthStencilDiscard != -1)
      hr = AppDevice()->CreateDepthStencilSurface(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                               depthStencilDiscard, &surface);
    else
      hr = AppDevice()->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, d.Pool, &surface);
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DSurface::Restore", ResultName(hr), name ? name : "no name");
  return hr;
}

HRESULT D3D_CreateDepthStencilSurface(UINT width, UINT height, D3DSurface** out) {
  *out = nullptr;
  if (!AppDevice()) return E_FAIL;
  auto* s = new (std::nothrow) D3DSurface();
  if (!s) return E_OUTOFMEMORY;
  HRESULT hr = s->CreateDepthStencilSurface(width, height);
  if (FAILED(hr)) {
    s->Release();
    return hr;
  }
  *out = s;
  return hr;
}
