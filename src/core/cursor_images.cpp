// The cursor's device objects: the set's picture as a system-memory surface plane, and the
// cell of the current kind and frame copied into the hardware cursor plane or the software
// cursor texture.
#include "core/cursor.h"
#include "core/cursor_state.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"

namespace {

// The caller's pointer is cleared through the reference, so a second release finds null and does
// nothing.
void ReleasePlane(D3DPlane*& plane) {
  if (plane) plane->Release();
  plane = nullptr;
}

HRESULT CopyIntoSoftwareCursor(IDirect3DSurface9* image, const RECT& cell, D3DFORMAT format) {
  UINT w = static_cast<UINT>(cell.right - cell.left), h = static_cast<UINT>(cell.bottom - cell.top);
  HRESULT hr = S_OK;
  // The texture takes the size of the first cell and is reused for later ones. A set with another
  // cell size therefore needs the old texture released first, which DrawCursor does when the set
  // changes.
  if (!g_softwareCursorTexture) {
    hr = D3D_CreateTexture(&g_softwareCursorTexture, w, h, 0, format, D3DPOOL_DEFAULT);
    if (FAILED(hr)) return hr;
    g_softwareCursorTexture->SetName("SW Cursor");
  }
  IDirect3DSurface9* level = nullptr;
  hr = g_softwareCursorTexture->texture->GetSurfaceLevel(0, &level);
  if (FAILED(hr)) return hr;
  hr = g_d3dApp->device->UpdateSurface(image, &cell, level, nullptr);
  // GetSurfaceLevel added a reference. It is dropped even when the copy failed, since a reference
  // left over would keep the default-pool texture alive and make a device reset fail.
  level->Release();
  return hr;
}

HRESULT CopyIntoHardwareCursor(IDirect3DSurface9* image, const RECT& cell, D3DFORMAT format, CursorHotSpot hot) {
  UINT w = static_cast<UINT>(cell.right - cell.left), h = static_cast<UINT>(cell.bottom - cell.top);
  HRESULT hr = S_OK;
  if (!g_hardwareCursorPlane) {
    hr = D3D_CreateHardwareCursorPlane(w, h, format);
    if (SUCCEEDED(hr)) g_hardwareCursorPlane->SetName("HW Cursor");
    if (FAILED(hr)) return hr;
  }
  IDirect3DSurface9* cursor = g_hardwareCursorPlane->surface;
  if (!cursor) return D3DERR_INVALIDCALL;
  IDirect3DDevice9* device = g_d3dApp->device;
  // The cell is filled before SetCursorProperties hands the surface to the device, so each new
  // animation frame repeats both calls.
  hr = device->UpdateSurface(image, &cell, cursor, nullptr);
  if (SUCCEEDED(hr)) hr = device->SetCursorProperties(static_cast<UINT>(hot.x), static_cast<UINT>(hot.y), cursor);
  return hr;
}

}  // namespace

bool BuildCursorCell(const CursorRecord& record, int column, int frame, bool* wholeSet) {
  CursorState& s = Cursor();
  bool hardware = HardwareCursorEnabled();
  // A Direct3D 9 hardware cursor has to be A8R8G8B8. The software format has a single alpha bit,
  // so a pixel is either opaque or fully transparent.
  D3DFORMAT format = hardware ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5;
  HRESULT hr = S_OK;
  if (s.image && s.imageForHardware != hardware) ReleaseCursorSurfaces();
  if (!s.image) {
    const char* path = GetResourcePath(22, record.ImageName());
    // UpdateSurface copies only from system memory to the default pool and between equal formats,
    // hence this pool and the format shared with the cell.
    hr = *path ? D3D_LoadPlane(path, &s.image, FALSE, 0, format, D3DPOOL_SYSTEMMEM) : E_FAIL;
    s.imageForHardware = hardware;
  }
  IDirect3DSurface9* image = s.image ? s.image->surface : nullptr;
  if (SUCCEEDED(hr) && !image) hr = E_FAIL;
  // A cell that lies outside the picture is refused by the copy.
  long long left = 1LL * column * record.cellWidth, top = 1LL * frame * record.cellHeight;
  RECT cell{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + record.cellWidth),
            static_cast<LONG>(top + record.cellHeight)};
  // The products are 64-bit: column 15 of a cell 200,000,000 wide starts at 3,000,000,000, which
  // is refused here instead of reaching the copy as a wrapped rectangle.
  if (SUCCEEDED(hr) && (record.cellWidth <= 0 || record.cellHeight <= 0 || left + record.cellWidth > 0x7FFFFFFF ||
                        top + record.cellHeight > 0x7FFFFFFF))
    hr = D3DERR_INVALIDCALL;
  *wholeSet = FAILED(hr);
  // The whole-set flag is already decided, so a failure from here on bars only this column.
  if (SUCCEEDED(hr))
    hr = hardware ? CopyIntoHardwareCursor(image, cell, format, record.hotSpots[column])
                  : CopyIntoSoftwareCursor(image, cell, format);
  if (FAILED(hr)) {
    LogPrint("%s: %s \"%s\"", "DrawCursor", ResultName(hr), record.ImageName());
    return false;
  }
  return true;
}

// Frees the device objects only; the requested kind, the visibility and the animation clock stay,
// unlike in ReleaseCursorImages.
void ReleaseCursorSurfaces() {
  ReleaseHeldTexture(g_softwareCursorTexture);
  ReleasePlane(g_hardwareCursorPlane);
  ReleasePlane(Cursor().image);
}
