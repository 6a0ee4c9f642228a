/*
 * Keeps 3D effects in one global slot table and runs their update, draw and reset passes over it.
 * An effect takes a slot through Register, gets its time step from UpdateEffect, and is deleted or
 * taken out once its Update returns false. A freed slot holds null until it is reused, so the
 * indices of the other effects stay valid in the middle of a pass. The draw pass hands its layer
 * and mask to DrawEffect through globals, and a reset requested during an update waits for the
 * outermost pass to end.
 */
#include "framework/effect/effect.h"

#include <algorithm>

#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"

CEffectList g_effectList;
double g_effectStep = 0;
unsigned g_effectUpdateMask = 0xFFFFFFFFu;
int g_effectDrawLayer = 16;
unsigned g_effectDrawMask = 0xFFFFFFFFu;
bool g_effectSpawnGroup2 = false;
int g_effectCueVolume = 100;
EffectViewHooks g_effectViewHooks;

namespace {
bool g_updating = false;
bool g_resetPending = false;
bool g_resetting = false;
}  // namespace

CEffect::CEffect(int layer_, double startTime, int mode)
    : layer(layer_),
      updateMask(g_effectSpawnGroup2 ? kUpdateGroup2 : kUpdateNormal),
      cueVolume(g_effectCueVolume),
      time(startTime) {
  // Mode 0 leaves the effect outside the table: it is neither updated nor drawn by the passes
  // until Register is called.
  if (mode != 0) Register(mode);
}

CEffect::~CEffect() {
  Unregister();
  if (holder_) holder_->Forget(this);
}

void CEffect::Register(int mode) {
  if (flags & kEntered) return;
  flags |= kEntered;
  const bool front_layers = layer == 1 || layer == 2;
  switch (mode) {
    case 1: slot = g_effectList.Add(this); break;
    case 2:
    case 3: slot = g_effectList.Append(this); break;
    case 4:
    case 5: slot = front_layers ? g_effectList.Append(this) : g_effectList.Add(this); break;
    default: slot = -1; return;
  }
  g_effectList.AddToLayer(layer, 1);
}

void CEffect::Unregister() {
  // The flag guards against a second removal: `slot` keeps its old index, which may belong to
  // another effect by now.
  if (!(flags & kEntered)) return;
  flags &= ~kEntered;
  if (slot < 0) return;
  g_effectList.Release(slot, nullptr);
  // The count is lowered for the current `layer`, so `layer` must not change while the effect is
  // in the table.
  g_effectList.AddToLayer(layer, -1);
}

int CEffectList::Add(CEffect* effect) {
  if (!free_.empty()) {
    const int slot = free_.back();
    free_.pop_back();
    slots_[static_cast<std::size_t>(slot)] = effect;
    return slot;
  }
  return Append(effect);
}

int CEffectList::Append(CEffect* effect) {
  slots_.push_back(effect);
  return static_cast<int>(slots_.size()) - 1;
}

void CEffectList::Release(int slot, CEffect* value) {
  if (slot < 0 || slot >= Count()) return;
  slots_[static_cast<std::size_t>(slot)] = value;
  free_.push_back(slot);
}

void CEffectList::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  free_.clear();
  std::fill(std::begin(layers_), std::end(layers_), 0);
}

CEffectHolder::~CEffectHolder() { DeleteAll(); }

void CEffectHolder::Hold(CEffect* effect) {
  if (!effect || effect->holder_ == this) return;
  if (effect->holder_) effect->holder_->Forget(effect);
  effect->flags |= CEffect::kHeld;
  effect->holder_ = this;
  effects_.push_back(effect);
}

void CEffectHolder::DeleteAll() {
  while (!effects_.empty()) {
    CEffect* e = effects_.back();
    effects_.pop_back();
    // Cleared before the delete, so that the destructor does not call Forget on this holder.
    e->holder_ = nullptr;
    delete e;
  }
}

void CEffectHolder::Forget(CEffect* effect) {
  effect->holder_ = nullptr;
  std::erase(effects_, effect);
}

bool UpdateEffect(CEffect* e) {
  if (!e) return false;
  double d = (e->updateMask & g_effectUpdateMask) ? g_effectStep : 0.0;
  if (e->time < 0) {
    e->time += d;
    // While the delay lasts, Update is not called. With time -0.01 and a step of 0.016 the sum is
    // 0.006, which the next line cuts back to 0.
    if (e->time < 0) return true;
    e->time = 0;
    d = 0;  // the first update after the delay has step 0
  }
  // Until an Update has returned true the step is 0, so an effect without a delay also begins with
  // a zero step.
  if (!(e->flags & CEffect::kRunning)) d = 0;
  const int savedCueVolume = g_effectCueVolume;
  // Effects constructed inside this Update inherit its update group and cue volume, because the
  // CEffect constructor reads both globals.
  g_effectSpawnGroup2 = (e->updateMask & CEffect::kUpdateGroup2) != 0;
  g_effectCueVolume = e->cueVolume;
  e->time += d;
  const bool result = e->Update(d);
  if (result) {
    e->flags |= CEffect::kRunning;
  } else if (e->flags & CEffect::kHeld) {
    e->Unregister();
    // A finished held effect still counts as running, so its owner can pass it to DrawEffect.
    e->flags |= CEffect::kRunning;
  } else {
    delete e;
  }
  g_effectSpawnGroup2 = false;
  g_effectCueVolume = savedCueVolume;
  return result;
}

bool UpdateEffects(double step) {
  AdvanceEffectCameraTween(step);
  if (g_effectViewHooks.refresh) g_effectViewHooks.refresh();
  const bool outer = !g_updating;
  g_updating = true;
  g_effectStep = step;
  // Effects appended during the pass wait for the next one. One that reuses a freed slot further
  // on is still updated in this pass.
  const int count = g_effectList.Count();
  for (int i = 0; i < count && i < g_effectList.Count(); ++i) UpdateEffect(g_effectList.At(i));
  if (step != 0) {
    UpdateSoundCueHolds(step);
    UpdateSoundFades(step);
  }
  g_effectStep = 0;
  if (outer) {
    g_updating = false;
    if (g_resetPending) {
      g_resetPending = false;
      ResetEffects();
    }
  }
  return true;
}

void DrawEffect(CEffect* e) {
  if (!e || e->time < 0) return;
  if ((e->drawMask & g_effectDrawMask) && e->layer == g_effectDrawLayer && (e->flags & CEffect::kRunning)) e->Draw();
}

namespace {

void DrawAll() {
  for (int i = 0; i < g_effectList.Count(); ++i) DrawEffect(g_effectList.At(i));
}

// The layer's own states, then its effects.
void DrawLayer(int layer) {
  using velmora::graphic::render_state_guard_t;
  switch (layer) {
    case 0: {
      render_state_guard_t test(D3DRS_ALPHATESTENABLE, DWORD{TRUE});
      render_state_guard_t ref(D3DRS_ALPHAREF, DWORD{8});
      // With the reference at 8, pixels whose alpha is below 8 of 255 are rejected.
      render_state_guard_t func(D3DRS_ALPHAFUNC, DWORD{D3DCMP_GREATEREQUAL});
      render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, DWORD{TRUE});
      render_state_guard_t src(D3DRS_SRCBLEND, DWORD{D3DBLEND_SRCALPHA});
      render_state_guard_t dest(D3DRS_DESTBLEND, DWORD{D3DBLEND_INVSRCALPHA});
      DrawAll();
      break;
    }
    case 4:
    case 5: {
      // Multiplies the two colour arguments and doubles the product: 0.5 x 0.5 x 2 = 0.5.
      CTextureStageStateGuard modulate(D3DTSS_COLOROP, D3DTOP_MODULATE2X);
      DrawAll();
      break;
    }
    case 7: {
      render_state_guard_t specular(D3DRS_SPECULARENABLE, DWORD{FALSE});
      render_state_guard_t fog(D3DRS_FOGENABLE, DWORD{FALSE});
      render_state_guard_t lighting(D3DRS_LIGHTING, DWORD{FALSE});
      DrawAll();
      break;
    }
    default: DrawAll(); break;
  }
}

}  // namespace

bool DrawEffects(int layer, unsigned mask) {
  if (layer < 0 || layer >= kEffectLayerCount) return true;
  // Layer 3 is drawn along with layers 2 and 5, so an empty layer 5 still goes on when layer 3 has
  // effects.
  const bool withLayer3 = layer == 2 || layer == 5;
  if (g_effectList.LayerCount(layer) == 0 && (!withLayer3 || g_effectList.LayerCount(3) == 0)) return true;
  if (g_effectList.Count() == 0 || static_cast<std::size_t>(g_effectList.Count()) == g_effectList.FreeCount())
    return true;
  if (g_effectViewHooks.refresh) g_effectViewHooks.refresh();
  IDirect3DDevice9* device = velmora::graphic::device();
  D3DMATRIX world;
  // The world matrix is saved because effects may replace it while drawing; it is written back
  // only if it could be read.
  const bool haveWorld = device && SUCCEEDED(device->GetTransform(D3DTS_WORLD, &world));
  g_effectDrawLayer = layer;
  g_effectDrawMask = mask;
  DrawLayer(layer);
  if (withLayer3) {
    g_effectDrawLayer = 3;
    DrawAll();
    g_effectDrawLayer = layer;
  }
  if (haveWorld) velmora::graphic::write_transform(D3DTS_WORLD, world);
  if (g_effectViewHooks.endDrawPass) g_effectViewHooks.endDrawPass();
  return true;
}

void ResetEffects() {
  if (g_updating) {
    g_resetPending = true;  // an effect asked from inside its update: after the pass
    return;
  }
  // Stops a reset started by a hook or a destructor while this one is still deleting.
  if (g_resetting) return;
  g_resetting = true;
  if (g_effectViewHooks.beforeReset) g_effectViewHooks.beforeReset();
  // Count is read again on each turn, so an effect appended by a destructor is deleted as well.
  for (int i = 0; i < g_effectList.Count(); ++i)
    if (CEffect* e = g_effectList.At(i)) delete e;
  g_effectList.Clear();
  if (g_effectViewHooks.releaseResources) g_effectViewHooks.releaseResources();
  ClearSoundCueHolds();
  ClearSoundFades();
  g_effectCueVolume = 100;
  ResetEffectCameraTween();
  g_resetting = false;
}
