/*
 * Gives spell pieces their textures and enters them in their batchers, and advances the quads and
 * sub-effects that an effect drives itself. EnterPiece and NoteEffect report to the observer when
 * one is set. OwnedEffects passes its step through GroupStep for each sub-effect, so paused ones
 * get 0.
 */
#include "effects/spell_effect.h"

#include <algorithm>

#include "core/random.h"
#include "framework/effect/vertex_mgr.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

SpawnObserver* g_spawnObserver = nullptr;

namespace {

template <class Holder>
void GiveSharedTexture(Holder* holder, const char* name) {
  if (!holder || !name || !*name) return;
  D3DTexture* shared = nullptr;
  if (LoadEffectTexture(&shared, name)) {
    holder->SetTexture(shared);
    ReleaseHeldTexture(shared);
  }
}

}  // namespace

void GiveTexture(CBillboard* piece, const char* texture) { GiveSharedTexture(piece, texture); }
void GiveTexture(CEffectModel* model, const char* texture) { GiveSharedTexture(model, texture); }

CBillboard* EnterPiece(CBillboard* piece, const char* texture, bool lowest) {
  if (!piece) return nullptr;
  GiveTexture(piece, texture);
  // From here on only `entered` may be used: when entering fails, the quad is already gone.
  CBillboard* entered = CBillboard::AddToVertexMgr(piece, lowest);
  if (entered && g_spawnObserver) g_spawnObserver->OnPiece(*entered, texture ? texture : "");
  return entered;
}

CEffect* NoteEffect(CEffect* effect, const char* texture) {
  if (effect && g_spawnObserver) g_spawnObserver->OnEffect(*effect, texture ? texture : "");
  return effect;
}

float Uniform() { return g_Random.NextFloat(); }

// The factor is 2^-52, so the largest draw, 2^52 - 1, still comes out below 1.
double Uniform52() { return Random52() * (1.0 / 4503599627370496.0); }

double GroupStep(const CEffect& effect, double step) {
  return (effect.updateMask & g_effectUpdateMask) ? step : 0.0;
}

bool Carrier::Advance(double step) {
  if (!quad_) return false;
  quad_->time += step;
  return quad_->Update(step);
}

void Carrier::AppendOutline(std::vector<float>* out, float shrink) const {
  if (!quad_ || !out) return;
  float r[4];
  quad_->GetRect(r);
  const float w = r[2] - r[0], h = r[3] - r[1];
  out->insert(out->end(), {r[0] + shrink * w, r[1] + shrink * h, r[2] - shrink * w, r[3] - shrink * h});
}

void OwnedEffects::Add(CEffect* effect) {
  if (!effect) return;
  // Left in the table, it would be advanced there as well as here.
  effect->Unregister();
  effects_.emplace_back(effect);
}

bool OwnedEffects::Advance(double step) {
  for (auto& owned : effects_) {
    CEffect* e = owned.get();
    double s = GroupStep(*e, step);
    // A wait of -0.1 stepped by 0.06 becomes -0.04 and is skipped; the next step reaches 0.02,
    // which is cut back to 0 so that the first update starts exactly there.
    if (e->time < 0) {
      e->time += s;
      if (e->time < 0) continue;
      e->time = 0;
      s = 0;
    }
    e->time += s;
    // Only emptied here and erased after the loop, so the vector being walked keeps its shape.
    if (!e->Update(s)) owned.reset();
  }
  std::erase_if(effects_, [](const auto& p) { return !p; });
  return !effects_.empty();
}

void CSpellEffect::LoadTextures(std::initializer_list<const char*> names) {
  for (const char* name : names) resources.AddTexture(name, 1);
}

}  // namespace efEffect
