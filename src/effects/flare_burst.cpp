/*
 * Builds weapon-hit effects out of shared pieces and, for two of them, returns a measuring quad as
 * the object the requester holds. That quad supplies both the outline and the lifetime, while the
 * slash, lightning, rings and thrust around it are started once by the creator and not touched
 * again. The flame column has no such object: its billboards are timed when they are made, and
 * nothing is returned.
 */
#include "effects/flare_burst.h"

#include <new>

#include "effects/thrust_hits.h"
#include "effects/thunder.h"
#include "effects/weapon_slash.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

CFlareBurst::CFlareBurst(const D3DXVECTOR3& p, double life, double startTime, float direction, float s)
    : CSpellEffect(EffectLayerLogic, startTime, false) {
  position = p;
  SBillboardParam start(0, p, {1.4f * s, 1.2f * s}, 0xFFFFFFFFu, {0, 0, 1, 1});
  // The sign of the direction picks the side: 1 gives a pivot of -0.6 and -1 gives 0.6, in units
  // of the quad's own width, so the offset grows with it.
  start.pivot = {-0.6f * direction, 0};
  quad.reset(new (std::nothrow) CBillboard(life, start, 5));
  // The quad is never drawn: it only measures. It grows to twice its size over its life.
  if (quad) SetSizeTrack(quad.get(), {2.8f * s, 2.4f * s}, EaseSqrt);
}

// There is no end test here: the quad's life, 0.6 s from both creators, decides when the burst is
// over.
bool CFlareBurst::Update(double step) { return quad.Advance(GroupStep(*this, step)); }

void CFlareBurst::GetOutlineRects(std::vector<float>* out) const { quad.AppendOutline(out, 0); }

namespace {

CEffect* CreateFlareSlash(const EffectRequest& r) {
  const float s = r.scale, d = r.direction;
  // A direction of 1 or -1 becomes a quarter turn either way, mirroring the slash.
  CreateWeaponSlash(r.position, s, d * 1.5707964f, 1.0f, {1.4f, 1.5f * s, false, true});
  SpawnSparkRing(r);
  NoteEffect(new (std::nothrow) CHitThrust2(r.position, {d, 0, 0}, false, s / 2));
  // The thrust above goes through NoteEffect, but the burst is returned without it, because the
  // requester drives and deletes it.
  return new (std::nothrow) CFlareBurst(r.position, 0.6, r.time, d, s);
}

CEffect* CreateFlareLightning(const EffectRequest& r) {
  const float s = r.scale, d = r.direction;
  for (int i = 0; i < 2; ++i)
    if (CEffectModel* m = SpawnFacingRingModel(r.position, 0x506464C8u, 0x64969632u, 2 * s, 1.0f, 0.4))
      m->time = i == 0 ? -0.1 : -0.17;
  // The request is const, so the lightning gets a changed copy: s = 3 gives a scale of 1.5 and a
  // param1 of 10. The spark ring below still takes the original at full scale.
  EffectRequest burst = r;
  burst.scale = s / 2;
  burst.param1 = burst.scale * 20 / 3;
  SpawnLightningBurst(burst, true);
  SpawnSparkRing(r);
  NoteEffect(new (std::nothrow) CHitThrust2(r.position, {d, 0, 0}, true, s / 2));
  return new (std::nothrow) CFlareBurst(r.position, 0.6, r.time, d, s);
}

// Twenty flames rising from below the point, turning either way, and two glows.
CEffect* CreateFlameColumn(const EffectRequest& r) {
  const float s = r.scale;
  const D3DXVECTOR3 p = r.position;
  for (int k = 0; k < 20; ++k) {
    // Later flames are wider: with s = 1 the base goes from 1 to 1.95. The 0.05 step is not scaled
    // by s, so it counts for more in a small column.
    const float w = (0.9f + 0.2f * RandomUnitF()) * (s + 0.05f * k);
    const double life = 0.4 + 0.1 * Uniform52();
    CBillboard* q = NewBillboard(p - D3DXVECTOR3(0, s, 0), {w / 2, 0}, 0, 0xC86464C8u, life);
    if (!q) continue;
    // Both the start and the current pivot are set, since the billboard is already built by now.
    q->start.pivot = q->pivot = {0, -1};
    q->depthTest = false;
    // The last flame starts 0.95 s late and lives at most 0.5 s, so the column is over by about
    // 1.45 s, within the glows' 1.5 s.
    q->time = -0.05 * k;
    SetSizeTrack(q, {1.25f * w, 5 * w}, EaseLinear);
    SetRotationTrack(q, k % 2 == 1 ? D3DX_PI : -D3DX_PI, EaseSqrt);
    SetAlphaEnvelope(q, 0.4f, 0.9f);
    EnterPiece(q, "ball_02");
  }
  for (int j = 0; j < 2; ++j) {
    const float g = (j == 0 ? 2.5f : 5.0f) * s;
    CBillboard* q = NewBillboard(p, {0, 0}, 0, 0xFF6464C8u, 1.5);
    if (!q) continue;
    q->depthTest = false;
    SetSizeTrack(q, {g, 2 * g}, EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.8f);
    EnterPiece(q, "ball_03");
  }
  PlaySoundCue("ef104", 100, 0);
  return nullptr;
}

}  // namespace

void RegisterFlareBurstEffects() {
  // The flag is true for the two creators that return a burst and false for the column, which
  // returns null.
  static const EffectRegistration kEntries[] = {
      {13767, &CreateFlareSlash, true}, {13814, &CreateFlareLightning, true}, {13764, &CreateFlameColumn, false}};
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
