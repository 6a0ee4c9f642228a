// Plane lifetime, surfaces and textures.
#include "graphics/d3d_plane.h"

#include "core/files/file_access.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_object_name.h"
#include "graphics/d3d_object_registry.h"
#include "graphics/d3d_plane_slots.h"
#include "graphics/mb_text.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/local_memory.h"

namespace {

using Planes = D3DObjectRegistry<D3DPlane>;

// Default-pool surfaces of planes are given up before a device reset and refilled after it
// from their system-memory copies.
void LosePlaneSurfaces() {
  // Walks the list itself, so the caller must hold the graphics lock. The surface flag and the
  // backup stay, as RestorePlaneSurfaces finds its planes by them.
  for (D3DPlane* plane : Planes::Items()) {
    if ((plane->flags & D3DPLANE_SURFACE) && plane->surfacePool == D3DPOOL_DEFAULT && plane->surface) {
      plane->surface->Release();
      plane->surface = nullptr;
    }
  }
}

HRESULT RestorePlaneSurfaces() {
  for (D3DPlane* plane : D3D_PlaneList()) {
    // CreateSurface makes a backup for default-pool surfaces only, so planes in other pools are
    // passed over.
    if ((plane->flags & D3DPLANE_SURFACE) && plane->surfaceBackup) {
      HRESULT hr = plane->RestoreSurface();
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// A format the device takes for an off-screen surface, stepping down the way texture loads do.
HRESULT CheckSurfaceFormat(D3DFORMAT* format) {
  IDirect3DSurface9* back = nullptr;
  D3DSURFACE_DESC desc;
  // Stands in for the display format when the back buffer cannot be had.
  desc.Format = D3DFMT_X8R8G8B8;
  if (SUCCEEDED(AppDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    back->GetDesc(&desc);
    back->Release();
  }
  // Each refusal moves one step down: A8R8G8B8, A4R4G4B4, X8R8G8B8, R5G6B5. A format outside this
  // chain, such as DXT1, goes on to X8R8G8B8. R5G6B5 is the last try whatever its result, which
  // ends the loop; `*format` is left at the last format tried.
  for (;;) {
    HRESULT hr = g_d3dApp->direct3d->CheckDeviceFormat(g_d3dApp->adapter, D3DDEVTYPE_HAL, desc.Format, 0,
                                                        D3DRTYPE_SURFACE, *format);
    if (SUCCEEDED(hr) || *format == D3DFMT_R5G6B5) return hr;
    if (*format == D3DFMT_A8R8G8B8) *format = D3DFMT_A4R4G4B4;
    else if (*format == D3DFMT_X8R8G8B8) *format = D3DFMT_R5G6B5;
    else *format = D3DFMT_X8R8G8B8;
  }
}

}  // namespace

D3DPlane* g_hardwareCursorPlane = nullptr;

D3DPlane::D3DPlane() {
  D3D_RegisterObjectHooks(D3DObjectKind::Planes, {LosePlaneSurfaces, RestorePlaneSurfaces, Planes::ReleaseAll});
  Planes::Add(this);
}

D3DPlane::~D3DPlane() {
  // Held until the plane is out of the list, so that a walk under the lock on another thread does
  // not meet it with its resources half released. The mutex is recursive, so Remove can lock it
  // again.
  std::lock_guard lock(D3D_GraphicsLock());
  ReleaseSurfaces();
  ReleaseHeldTexture(texture);
  ReleaseVB();
  delete[] name;
  flags &= ~(D3DPLANE_TEXTURE | D3DPLANE_SURFACE | D3DPLANE_VERTEXBUFFER);
  Planes::Remove(this);
  // The global holds no reference of its own and would otherwise point at freed memory.
  if (g_hardwareCursorPlane == this) g_hardwareCursorPlane = nullptr;
}

void* D3DPlane::operator new(std::size_t size, std::align_val_t alignment) {
  void* slot = operator new(size, alignment, std::nothrow);
  if (!slot) throw std::bad_alloc();
  return slot;
}

void* D3DPlane::operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  static_assert(alignof(D3DPlane) <= d3d_plane_slots::kAlignment);
  // Slots are aligned to kAlignment and no further, so a subclass that asks for more gets null,
  // which the throwing form turns into std::bad_alloc.
  if (static_cast<std::size_t>(alignment) > d3d_plane_slots::kAlignment) return nullptr;
  return d3d_plane_slots::Take(size);
}

// As the destructor is virtual, `size` is that of the whole object, subclass included, and leads
// to the pool it was taken from.
void D3DPlane::operator delete(void* plane, std::size_t size, std::align_val_t) noexcept {
  d3d_plane_slots::Give(plane, size);
}

// Called when a constructor throws after the nothrow new. No size is passed here, so the slot is
// looked up by its address.
void D3DPlane::operator delete(void* plane, std::align_val_t, const std::nothrow_t&) noexcept {
  d3d_plane_slots::Give(plane);
}

std::vector<D3DPlane*> D3D_PlaneList() { return Planes::Snapshot(); }

int D3DPlane::Release() { return D3D_ReleaseReference(this); }

HRESULT D3DPlane::SetName(const char* newName) { return D3D_ReplaceName(name, newName); }

void D3DPlane::SetAlpha(BYTE alpha) {
  // Replaces the top byte only: alpha 0x80 on 0xFFFFFFFF gives 0x80FFFFFF. The flag marks the
  // vertices as out of date.
  colour = (colour & 0x00FFFFFFu) | (static_cast<DWORD>(alpha) << 24);
  flags |= D3DPLANE_ALPHACHANGED;
}

void D3DPlane::ReleaseSurfaces() {
  if (surface) surface->Release();
  if (surfaceBackup) surfaceBackup->Release();
  surface = surfaceBackup = nullptr;
}

HRESULT D3DPlane::CreateSurface(UINT w, UINT h, D3DFORMAT format, D3DPOOL pool) {
  ReleaseSurfaces();
  HRESULT hr = AppDevice() ? AppDevice()->CreateOffscreenPlainSurface(w, h, format, pool, &surface) : E_FAIL;
  // The system-memory twin survives a device reset, and UpdateSurface needs a system-memory source
  // and a default-pool target. If the twin cannot be made, the surface is given up too.
  if (SUCCEEDED(hr) && pool == D3DPOOL_DEFAULT)
    hr = AppDevice()->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, &surfaceBackup);
  if (FAILED(hr)) {
    ReleaseSurfaces();
    LogPrint("%s: %s", "D3DPlane::CreateSurface", ResultName(hr));
    return hr;
  }
  flags |= D3DPLANE_SURFACE;
  width = w;
  height = h;
  surfacePool = pool;
  return hr;
}

HRESULT D3DPlane::RestoreSurface() {
  // Surfaces in other pools are not lost in a reset and have no backup to copy from.
  if (surfacePool != D3DPOOL_DEFAULT) return S_OK;
  HRESULT hr = E_FAIL;
  if (surfaceBackup && AppDevice()) {
    hr = S_OK;
    // A lost surface is made again from the backup's own description, because UpdateSurface
    // requires both formats to match. One that is still there is just refilled.
    if (!surface) {
      D3DSURFACE_DESC desc;
      hr = surfaceBackup->GetDesc(&desc);
      if (SUCCEEDED(hr))
        hr = AppDevice()->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_DEFAULT, &surface);
    }
    if (SUCCEEDED(hr)) hr = AppDevice()->UpdateSurface(surfaceBackup, nullptr, surface, nullptr);
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DPlane::RestoreSurface", ResultName(hr), LogName());
  return hr;
}

HRESULT D3DPlane::LoadSurface(const char* path, D3DFORMAT format, D3DPOOL pool) {
  DWORD size = 0;
  // Without a path, a device or a readable file `data` stays null, and the steps below are skipped
  // with E_FAIL.
  void* data = path && AppDevice() ? LoadWholeFile(path, &size) : nullptr;
  HRESULT hr = data ? S_OK : E_FAIL;
  // Off-screen surfaces cannot be managed.
  if (pool == D3DPOOL_MANAGED) pool = D3DPOOL_DEFAULT;
  // A surface the plane already has is reused with its size and format; `format` and `pool` then
  // have no effect.
  if (SUCCEEDED(hr) && !surface) {
    D3DXIMAGE_INFO info;
    hr = D3DXGetImageInfoFromFileInMemory(data, size, &info);
    // Format 0 (D3DFMT_UNKNOWN) takes the picture's own format.
    D3DFORMAT f = format ? format : info.Format;
    if (SUCCEEDED(hr)) hr = CheckSurfaceFormat(&f);
    if (SUCCEEDED(hr)) hr = CreateSurface(info.Width, info.Height, f, pool);
  }
  if (SUCCEEDED(hr)) {
    // With a backup the picture is decoded into it and then copied to the surface, so both hold
    // the same pixels and a later reset can refill the surface.
    IDirect3DSurface9* target = surfaceBackup ? surfaceBackup : surface;
    // Running out of memory here is no failure: the loader is then given a null palette.
    if (!palette) palette.reset(new (std::nothrow) std::array<std::uint32_t, 256>{});
    hr = D3DXLoadSurfaceFromFileInMemory(target, palette ? palette->data() : nullptr, nullptr, data, size, nullptr,
                                         D3DX_FILTER_NONE, 0, nullptr);
    if (SUCCEEDED(hr) && surfaceBackup) hr = AppDevice()->UpdateSurface(surfaceBackup, nullptr, surface, nullptr);
  }
  if (SUCCEEDED(hr) && !name) SetName(MbFileNamePart(path));
  if (data) LocalFree(data);
  // A failure leaves the plane without any surface, including one it had before the call.
  if (FAILED(hr)) {
    ReleaseSurfaces();
    flags &= ~D3DPLANE_SURFACE;
    LogPrint("%s: %s \"%s\"", "D3DPlane::LoadSurface", ResultName(hr), path ? path : "(NULL)");
  }
  return hr;
}

HRESULT D3DPlane::SetTexture(D3DTexture* newTexture) {
  ReleaseSurfaces();
  flags &= ~D3DPLANE_SURFACE;
  if (newTexture) {
    // Counted before the old texture is let go: setting the texture the plane already holds would
    // otherwise drop what may be its last reference.
    ++newTexture->refCount;
    ReleaseHeldTexture(texture);
    flags |= D3DPLANE_TEXTURE;
  } else {
    ReleaseHeldTexture(texture);
    flags &= ~D3DPLANE_TEXTURE;
  }
  texture = newTexture;
  return S_OK;
}

HRESULT D3DPlane::CreateTexture(UINT w, UINT h) {
  // The old texture and quad go before the new ones are made, so a failed call does not bring them
  // back.
  ReleaseHeldTexture(texture);
  ReleaseVB();
  HRESULT hr = D3D_CreateTexture(&texture, w, h, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  if (SUCCEEDED(hr)) {
    flags |= D3DPLANE_TEXTURE | D3DPLANE_OWNTEXTURE;
    width = w;
    height = h;
    // The quad has the requested size, and its texture coordinates stop at the used part: 300 wide
    // in a texture made 512 wide gives a right edge of 300 / 512, about 0.586.
    hr = MakeQuad(static_cast<float>(w), static_cast<float>(h), 0, 0,
                  static_cast<float>(w) / static_cast<float>(texture->textureWidth),
                  static_cast<float>(h) / static_cast<float>(texture->textureHeight), D3DPOOL_SYSTEMMEM);
  } else {
    flags &= ~D3DPLANE_TEXTURE;
  }
  if (FAILED(hr)) LogPrint("%s: %s", "D3DPlane::CreateTexture", ResultName(hr));
  return hr;
}

HRESULT D3DPlane::LoadTexture(const char* path, DWORD loadFlags, D3DFORMAT format, D3DPOOL pool) {
  ReleaseHeldTexture(texture);
  ReleaseVB();
  // Cleared first, so a failed load leaves the plane marked as having no texture.
  flags &= ~D3DPLANE_TEXTURE;
  HRESULT hr = D3D_LoadTexture(path, &texture, loadFlags, 0, format, pool, D3DX_FILTER_NONE, 0);
  if (SUCCEEDED(hr)) {
    flags |= D3DPLANE_TEXTURE;
    // A name set earlier is kept, so loading another picture does not rename the plane.
    if (!name) SetName(MbFileNamePart(path));
    // Set or cleared on each successful load, so mirroring does not carry over from the previous
    // picture. The coordinates passed to MakeQuad are the same either way.
    if (loadFlags & D3DPLANE_MIRRORED)
      flags |= D3DPLANE_MIRRORED;
    else
      flags &= ~D3DPLANE_MIRRORED;
    // The plane takes the picture's size, not the texture's, which may be larger. A 300x200
    // picture in a 512x256 texture makes a 300x200 quad with coordinates up to about 0.586 and
    // 0.781, leaving the padding undrawn.
    width = texture->imageWidth;
    height = texture->imageHeight;
    surfacePool = pool;
    hr = MakeQuad(static_cast<float>(width), static_cast<float>(height), 0, 0,
                  static_cast<float>(width) / static_cast<float>(texture->textureWidth),
                  static_cast<float>(height) / static_cast<float>(texture->textureHeight), D3DPOOL_SYSTEMMEM);
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DPlane::LoadTexture", ResultName(hr), path ? path : "(NULL)");
  return hr;
}
