#include "graphics/d3d_surface.h"

#include <algorithm>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_object_lists.h"
#include "graphics/d3d_object_name.h"

namespace {

std::vector<D3DSurface*>& SurfaceList() {
  static std::vector<D3DSurface*> list;
  return list;
}

IDirect3DDevice9* Device() { return g_d3dApp ? g_d3dApp->device : nullptr; }

void LoseSurfaces() {
  for (D3DSurface* s : SurfaceList()) {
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
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void ReleaseAllSurfaces() {
  std::lock_guard lock(D3D_GraphicsLock());
  while (!SurfaceList().empty()) SurfaceList().front()->Release();
}

void RegisterSurfaceHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    D3DObjectListHooks hooks;
    hooks.lose = LoseSurfaces;
    hooks.restore = RestoreSurfaces;
    hooks.releaseAll = ReleaseAllSurfaces;
    D3D_SetObjectListHooks(D3DObjectKind::Surfaces, hooks);
  });
}

}  // namespace

D3DSurface::D3DSurface() {
  RegisterSurfaceHooks();
  std::lock_guard lock(D3D_GraphicsLock());
  SurfaceList().push_back(this);
}

D3DSurface::~D3DSurface() {
  std::lock_guard lock(D3D_GraphicsLock());
  if (surface) surface->Release();
  delete[] name;
  auto& list = SurfaceList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<D3DSurface*> D3D_SurfaceList() {
  std::lock_guard lock(D3D_GraphicsLock());
  return SurfaceList();
}

int D3DSurface::Release() {
  int left = --refCount;
  if (left <= 0) {
    delete this;
    return 0;
  }
  return left;
}

HRESULT D3DSurface::SetName(const char* newName) { return D3D_ReplaceName(name, newName); }

HRESULT D3DSurface::CreateDepthStencilSurface(UINT width, UINT height) {
  if (!Device()) return E_FAIL;
  if (surface) surface->Release();
  surface = nullptr;
  HRESULT hr = Device()->CreateDepthStencilSurface(width, height, D3DFMT_D16, 0, 0, TRUE, &surface);
  if (SUCCEEDED(hr)) hr = surface->GetDesc(&description);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DSurface::CreateDepthStencilSurface", ResultName(hr));
    return hr;
  }
  renderTargetLockable = -1;
  depthStencilDiscard = 1;
  return hr;
}

HRESULT D3DSurface::Restore() {
  if (surface) return S_OK;
  const D3DSURFACE_DESC& d = description;
  HRESULT hr = E_FAIL;
  if (Device()) {
    if (renderTargetLockable != -1)
      hr = Device()->CreateRenderTarget(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                        renderTargetLockable, &surface);
    else if (depthStencilDiscard != -1)
      hr = Device()->CreateDepthStencilSurface(d.Width, d.Height, d.Format, d.MultiSampleType, d.MultiSampleQuality,
                                               depthStencilDiscard, &surface);
    else
      hr = Device()->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, d.Pool, &surface);
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DSurface::Restore", ResultName(hr), name ? name : "no name");
  return hr;
}

HRESULT D3D_CreateDepthStencilSurface(UINT width, UINT height, D3DSurface** out) {
  *out = nullptr;
  if (!Device()) return E_FAIL;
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
