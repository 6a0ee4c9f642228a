/*
 * Narrows drawing to one rectangle and later gives the device back its former state. Save reads
 * that state, Apply chooses the scissor or the viewport by what Save managed to read, and Restore
 * undoes whichever is in force. Save has to come before Apply, which otherwise returns false, and
 * no clip may be applied while Save runs, because the state it reads is the one put back.
 */
#include "menu2/clip_guard.h"

#include "menu2/render_scopes.h"

namespace menu2 {

void CClipGuard::Save() {
  IDirect3DDevice9* d = ScopeDevice();
  if (!d) return;
  D3DCAPS9 caps{};
  if (SUCCEEDED(d->GetDeviceCaps(&caps)) && (caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) &&
      SUCCEEDED(d->GetRenderState(D3DRS_SCISSORTESTENABLE, &savedEnable)) && SUCCEEDED(d->GetScissorRect(&savedRect)))
    scissorSaved = true;
  viewportSaved = SUCCEEDED(d->GetViewport(&savedViewport));
}

bool CClipGuard::Apply(const RECT& rect) {
  IDirect3DDevice9* d = ScopeDevice();
  if (!d) return false;
  if (scissorSaved) {
    // The two ways are not left on together: a viewport from an earlier Apply would still cut the
    // scissored drawing.
    if (viewportApplied) {
      d->SetViewport(&savedViewport);
      viewportApplied = false;
    }
    d->SetScissorRect(&rect);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    scissorApplied = true;
    return true;
  }
  if (!viewportSaved) return false;
  if (scissorApplied) {
    d->SetScissorRect(&savedRect);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, savedEnable);
    scissorApplied = false;
  }
  // Depth range 0..1: a larger maximum is not a valid viewport and would undo the clip.
  const D3DVIEWPORT9 vp{static_cast<DWORD>(rect.left), static_cast<DWORD>(rect.top),
                        static_cast<DWORD>(rect.right - rect.left), static_cast<DWORD>(rect.bottom - rect.top), 0.0f,
                        1.0f};
  if (FAILED(d->SetViewport(&vp))) return false;
  viewportApplied = true;
  return true;
}

void CClipGuard::Restore() {
  IDirect3DDevice9* d = ScopeDevice();
  if (!d) return;
  // The applied flags make a repeated call do nothing, as when the destructor follows an explicit
  // Restore.
  if (scissorApplied) {
    d->SetScissorRect(&savedRect);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, savedEnable);
    scissorApplied = false;
  }
  if (viewportApplied) {
    d->SetViewport(&savedViewport);
    viewportApplied = false;
  }
}

}  // namespace menu2
