/*
 * Loads shader effects, tracks the one currently begun and carries them through device resets.
 * Each D3DEffect joins a shared registry when constructed, and the reset hooks walk that registry
 * to release and restore device resources. Begin and End move `g_currentEffect` under the graphics
 * lock, so at most one effect is current. D3D_LoadEffect does not look for an effect already
 * loaded from the same path; that is what D3D_FindEffect is for.
 */
#include "graphics/d3d_effect.h"

#include "core/files/file_access.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_object_name.h"
#include "graphics/d3d_object_registry.h"
#include "graphics/d3d_texture.h"
#include "graphics/mb_text.h"
#include "platform/local_memory.h"

namespace {

using Effects = D3DObjectRegistry<D3DEffect>;

// Holds no reference. The destructor clears it through End, so it does not outlive the effect it
// points to.
D3DEffect* g_currentEffect = nullptr;

const char* NameOf(const D3DEffect* e) { return e->name ? e->name : "(no name)"; }

void LoseEffects() {
  for (D3DEffect* e : Effects::Items())
    if (e->effect) e->effect->OnLostDevice();
}

HRESULT RestoreEffects() {
  // Stops at the first failure and hands that result back, leaving the effects after it
  // unrestored. Records with nothing loaded count as restored.
  for (D3DEffect* e : Effects::Items()) {
    HRESULT hr = e->effect ? e->effect->OnResetDevice() : S_OK;
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

D3DEffect::D3DEffect() {
  D3D_RegisterObjectHooks(D3DObjectKind::Effects, {LoseEffects, RestoreEffects, Effects::ReleaseAll});
  Effects::Add(this);
}

D3DEffect::~D3DEffect() {
  std::lock_guard lock(D3D_GraphicsLock());
  if (g_currentEffect == this) {
    LogPrint("%s: %s", "D3DEffect::destructor", NameOf(this));
    // Has to come before the Release below, because End still calls into the effect. It takes the
    // graphics lock again, which works because the mutex is recursive.
    End();
  }
  if (effect) effect->Release();
  delete[] name;
  delete[] sourcePath;
  Effects::Remove(this);
}

int D3DEffect::Release() { return D3D_ReleaseReference(this); }

HRESULT D3DEffect::SetName(const char* newName) { return D3D_ReplaceName(name, newName); }

HRESULT D3DEffect::Load(const char* path) {
  if (effect) effect->Release();
  effect = nullptr;
  DWORD size = 0;
  void* data = path ? LoadWholeFile(path, &size) : nullptr;
  // Stays in force when the path is null or the file cannot be read, so both are reported as out
  // of memory.
  HRESULT hr = E_OUTOFMEMORY;
  if (data) {
    ID3DXBuffer* errors = nullptr;
    IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
    hr = D3DXCreateEffect(device, data, size, nullptr, nullptr, D3DXFX_NOT_CLONEABLE | D3DXSHADER_SKIPVALIDATION,
                          nullptr, &effect, &errors);
    if (errors) {
      LogPrint("%s", static_cast<const char*>(errors->GetBufferPointer()));
      errors->Release();
    }
    LocalFree(data);
  }
  if (SUCCEEDED(hr)) {
    char* copy = D3D_DuplicateString(path);
    if (copy) {
      delete[] sourcePath;
      sourcePath = copy;
      // A name given earlier through SetName is kept; otherwise the file name part of the path
      // becomes the name.
      if (!name) SetName(MbFileNamePart(path));
    } else {
      hr = E_OUTOFMEMORY;
    }
  }
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DEffect::Load", ResultName(hr), path ? path : "(NULL)");
  return hr;
}

HRESULT D3DEffect::Begin() {
  std::lock_guard lock(D3D_GraphicsLock());
  if (D3DEffect* current = g_currentEffect) {
    LogPrint("%s: %s", "D3DEffect::Begin", NameOf(current));
    // Also runs when this effect is itself the current one, so a second Begin ends the first.
    current->End();
  }
  if (!effect) return E_FAIL;
  g_currentEffect = this;
  return effect->Begin(nullptr, 0);
}

HRESULT D3DEffect::End() {
  std::lock_guard lock(D3D_GraphicsLock());
  if (g_currentEffect == this) g_currentEffect = nullptr;
  return effect ? effect->End() : E_FAIL;
}

HRESULT D3D_LoadEffect(D3DEffect** out, const char* path) {
  *out = nullptr;
  auto* e = new (std::nothrow) D3DEffect();
  if (!e) return E_OUTOFMEMORY;
  HRESULT hr = e->Load(path);
  if (FAILED(hr)) {
    e->Release();
    return hr;
  }
  *out = e;
  return hr;
}

D3DEffect* D3D_FindEffect(const char* path) {
  std::lock_guard lock(D3D_GraphicsLock());
  if (!path) return nullptr;
  for (D3DEffect* e : Effects::Items())
    if (e->sourcePath && MbEqualIgnoringCase(e->sourcePath, path)) return e;
  return nullptr;
}

D3DEffect* D3D_CurrentEffect() {
  std::lock_guard lock(D3D_GraphicsLock());
  return g_currentEffect;
}

std::vector<D3DEffect*> D3D_EffectList() { return Effects::Snapshot(); }
