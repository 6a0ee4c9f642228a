/*
 * Composes fire, blast and water hits from shared flash, spark, ring and smoke helpers. The four
 * fire and blast creators differ only in the parts they ask of FireHit and in their cues, while
 * water assembles its own set. Each creator launches its pieces and returns null, leaving the
 * caller nothing to hold.
 */
#include "effects/element_hits.h"

#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/molotov.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

// The start time is shifted back by 0.4, so the 0.3 that FireHit passes reaches the smoke pieces
// as -0.1.
void SpawnEmberRing(const D3DXVECTOR3& q, float a, double startTime, double life) {
  for (int i = 0; i < 20; ++i)
    SpawnSmokePiece(nullptr, false, life, startTime - 0.4, q, 0xA0C85032u, (0.8f + 0.4f * RandomUnitF()) * a);
}

void SpawnEmberSparks(const D3DXVECTOR3& p, float reach, const char* texture, D3DCOLOR colour) {
  for (int i = 0; i < 20; ++i) {
    float s = (1.4f + 0.7f * RandomUnitF()) * 0.4f * 0.5f;
    // The first ten sparks measure 0.28 to 0.42 and the rest half that; reach scales only the
    // distance flown, not the size.
    if (i >= 10) s /= 2;
    CBillboard* q = NewBillboard(p, {s, s}, 0, colour, 0.49);
    // The target and delay are drawn before the null check, so a failed spark uses up the same
    // random numbers as a made one. The minus sign merely flips a random direction.
    const D3DXVECTOR3 to = p + RandomDirection() * ((-1.2f - 0.6f * RandomUnitF()) * reach);
    const double delay = 0.07 * Uniform52();
    if (!q) continue;
    SetPositionTrack(q, to, EaseSqrt);
    SetAlphaEnvelope(q, 0.0f, 0.9f);
    q->depthTest = false;
    q->time = -delay;
    EnterPiece(q, texture);
  }
}

namespace {

// Bit flags, so each new part needs the next power of two.
enum : unsigned { kStreaks = 1, kEmbers = 2, kExplosion = 4 };

// Parts outside the mask are common to all four hits; sizes and distances follow the request's
// scale, apart from fixed values such as the spark size.
void FireHit(const EffectRequest& r, unsigned parts) {
  const D3DXVECTOR3 p = r.position;
  const float S = r.scale;
  SpawnHitFlash(p, 0xDCC83232u, S, 0);
  SpawnHitSparks(p, 0x8CC85032u, 0.15f, 1.1f * S, 0.6, 0);
  if (parts & kStreaks) SpawnStreakBurst(12, p, 0xF0C83232u, 1.2f * S, 0.5f, 0.8, 0);
  SpawnHitRings(p, 0xC8C85032u, 0.8f * S, 0);
  if (parts & kEmbers) SpawnEmberRing(p - D3DXVECTOR3(0, 0.15f * S, 0), 0.3f * S, 0.3, 0.5);
  // The reach is 0.84 S, which sends sparks about 1.0 S to 1.5 S out.
  SpawnEmberSparks(p, 0.6f * S * 1.4f);
  // Each puff of the cloud sets its own alpha.
  if (parts & kExplosion)
    NoteEffect(new (std::nothrow) CExplode(p, 0.8f * S, true, 0x00C85032u, 0xFFFFFFFFu, true, 0.4, 0.3f * S, 0.3f * S),
               "explo_00");
}

CEffect* CreateFireHit(const EffectRequest& r) {
  FireHit(r, kEmbers);
  Cues({"sb002", "sb005", "ef064"});
  return nullptr;
}

CEffect* CreateFireHitStrong(const EffectRequest& r) {
  FireHit(r, kEmbers | kStreaks);
  Cues({"sb002", "sb005", "ef064", "ef060"});
  return nullptr;
}

CEffect* CreateBlastHit(const EffectRequest& r) {
  FireHit(r, kExplosion);
  Cues({"sb002", "sb005", "ef061"});
  return nullptr;
}

CEffect* CreateBlastHitStrong(const EffectRequest& r) {
  FireHit(r, kExplosion | kStreaks);
  Cues({"sb002", "sb005", "ef061", "ef060"});
  return nullptr;
}

CEffect* CreateWaterHit(const EffectRequest& r) {
  const D3DXVECTOR3 p = r.position;
  const float S = r.scale;
  SpawnHitFlash(p, 0xDC3232C8u, S, 0);
  SpawnHitSparks(p, 0x8C6464C8u, 0.15f, 1.1f * S, 0.6, 0);
  SpawnFlashBillboard("circle_11", p, 1.5f * S, 0x646464C8u, 5, 0.4);
  SpawnFlashBillboard("circle_11", p, 1.5f * S, 0x646464C8u, 5, 0.4, 0.05);
  // Reuses the fire sparks with a bubble texture and the longer reach of 1.4 S.
  SpawnEmberSparks(p, 1.4f * S, "Bubble_add", 0xA0FFFFFFu);
  Cues({"sb002", "sb005"});
  return nullptr;
}

}  // namespace

void RegisterElementHitEffects() {
  static const EffectRegistration kEntries[] = {
      {13706, &CreateFireHit, false},  {13707, &CreateFireHitStrong, false}, {13708, &CreateWaterHit, false},
      {13709, &CreateBlastHit, false}, {13710, &CreateBlastHitStrong, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
