// The cursor's device objects: the set's picture in system memory and the cell of the
// current kind and frame copied into the hardware cursor or the software cursor texture.
#include <cstdio>

#include "core/cursor.h"
#include "core/cursor_state.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/local_memory.h"

namespace {

void ReleaseSurface(IDirect3DSurface9*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

// The picture of kind 22 ("bmp\NAME", ".png" or else ".jpg") in a system-memory surface of
// the picture's size in `format`.
HRESULT LoadCursorPicture(IDirect3DDevice9* device, const char* name, D3DFORMAT format, IDirect3DSurface9** out) {
  const char* path = GetResourcePath(22, name);
  if (!*path) return E_FAIL;
  DWORD size = 0;
  void* data = LoadWholeFile(path, &size);
  if (!data) return E_FAIL;
  D3DXIMAGE_INFO info;
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, size, &info);
  if (SUCCEEDED(hr)) hr = device->CreateOffscreenPlainSurface(info.Width, info.Height, format, D3DPOOL_SYSTEMMEM, out);
  if (SUCCEEDED(hr))
    hr = D3DXLoadSurfaceFromFileInMemory(*out, nullptr, nullptr, data, size, nullptr, D3DX_FILTER_NONE, 0, nullptr);
  LocalFree(data);
  return hr;
}

HRESULT CopyIntoSoftwareCursor(IDirect3DSurface9* image, const RECT& cell, D3DFORMAT format) {
  UINT w = static_cast<UINT>(cell.right - cell.left), h = static_cast<UINT>(cell.bottom - cell.top);
  HRESULT hr = S_OK;
  if (!g_softwareCursorTexture) {
    hr = D3D_CreateTexture(&g_softwareCursorTexture, w, h, 0, format, D3DPOOL_DEFAULT);
    if (FAILED(hr)) return hr;
    g_softwareCursorTexture->SetName("SW Cursor");
  }
  IDirect3DSurface9* level = nullptr;
  hr = g_softwareCursorTexture->texture->GetSurfaceLevel(0, &level);
  if (FAILED(hr)) return hr;
  hr = g_d3dApp->device->UpdateSurface(image, &cell, level, nullptr);
  level->Release();
  return hr;
}

HRESULT CopyIntoHardwareCursor(IDirect3DSurface9* image, const RECT& cell, D3DFORMAT format, CursorHotSpot hot) {
  IDirect3DDevice9* device = g_d3dApp->device;
  CursorState& s = Cursor();
  UINT w = static_cast<UINT>(cell.right - cell.left), h = static_cast<UINT>(cell.bottom - cell.top);
  HRESULT hr = S_OK;
  if (!s.hardware) {
    hr = device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_DEFAULT, &s.hardware);
    if (FAILED(hr)) return hr;
  }
  hr = device->UpdateSurface(image, &cell, s.hardware, nullptr);
  if (SUCCEEDED(hr)) hr = device->SetCursorProperties(static_cast<UINT>(hot.x), static_cast<UINT>(hot.y), s.hardware);
  return hr;
}

}  // namespace

bool BuildCursorCell(const CursorRecord& record, int column, int frame, bool* wholeSet) {
  CursorState& s = Cursor();
  bool hardware = HardwareCursorEnabled();
  D3DFORMAT format = hardware ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5;
  HRESULT hr = S_OK;
  if (!s.image) hr = LoadCursorPicture(g_d3dApp->device, record.ImageName(), format, &s.image);
  // A cell that lies outside the picture is refused by the copy.
  long long left = 1LL * column * record.cellWidth, top = 1LL * frame * record.cellHeight;
  RECT cell{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + record.cellWidth),
            static_cast<LONG>(top + record.cellHeight)};
  if (SUCCEEDED(hr) && (record.cellWidth <= 0 || record.cellHeight <= 0 || left + record.cellWidth > 0x7FFFFFFF ||
                        top + record.cellHeight > 0x7FFFFFFF))
    hr = D3DERR_INVALIDCALL;
  *wholeSet = FAILED(hr);
  if (SUCCEEDED(hr))
    hr = hardware ? CopyIntoHardwareCursor(s.image, cell, format, record.hotSpots[column])
                  : CopyIntoSoftwareCursor(s.image, cell, format);
  if (FAILED(hr)) {
    LogPrint("%s: %s \"%s\"", "DrawCursor", ResultName(hr), record.ImageName());
    return false;
  }
  return true;
}

void ReleaseCursorSurfaces() {
  CursorState& s = Cursor();
  ReleaseHeldTexture(g_softwareCursorTexture);
  ReleaseSurface(s.hardware);
  ReleaseSurface(s.image);
}
