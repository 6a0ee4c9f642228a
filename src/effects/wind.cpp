/*
 * Builds wind effects from textured quads whose channels move, size, turn and fade them once they
 * are entered. The tornado spawns its whole column in its constructor and then only advances a
 * hidden carrier, which sets how long the effect lasts and its outline. The sonic strike works
 * over time instead: its Update sends in converging streaks, fires the hit bursts once, then
 * counts ring pulses in `phase` until it ends. The creators pass the new effect to NoteEffect and
 * return null.
 */
#include "effects/wind.h"

#include <cmath>
#include <new>

#include "core/random.h"
#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// The texture rectangle of a quad mirrored on each axis by one random bit.
D3DXVECTOR4 MirroredRect() {
  // A set bit gives the plain 0 to 1 span and a clear one the reversed span; each axis draws its
  // own bit.
  const bool mu = (g_Random.Next() & 1u) != 0;
  const bool mv = (g_Random.Next() & 1u) != 0;
  return {mu ? 0.0f : 1.0f, mv ? 0.0f : 1.0f, mu ? 1.0f : 0.0f, mv ? 1.0f : 0.0f};
}

void SetAngleTrack(CBillboard* q, float to) {
  q->angleChannel.tween = TweenFloat;
  q->angleChannel.ease = EaseLinear;
  q->angleChannel.p1 = to;
}

}  // namespace

bool SpawnTornadoPiece(const D3DXVECTOR3& p, float s0, float s1, float radius, float startAngle, float drift,
                       double life) {
  const float theta = kTwoPi * RandomUnitF();
  const D3DXVECTOR4 rect = MirroredRect();
  D3DXVECTOR3 axis(0, 1, -0.2f);
  // The axis leans about 11 degrees from vertical; normalising brings its raw length of 1.02 back
  // to 1.
  D3DXVec3Normalize(&axis, &axis);
  auto* q = new (std::nothrow)
      CPrimitive(life, SBillboardParam(theta, p, {s0, s0}, 0xA0FFFFFFu, rect), 2, axis, true, false);
  if (!q) return false;
  q->colour &= 0x00FFFFFFu;
  q->depthTest = false;
  q->positionChannel.tween = CylinderTrack;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = {startAngle, 0, radius};
  // One orbit for each second of life, so the speed is the same for every piece: a life of 3 s
  // ends three turns past startAngle.
  q->positionChannel.p2 = {startAngle + kTwoPi * static_cast<float>(life), drift, radius};
  SetSizeTrack(q, {s1, s1}, EaseSquare);
  SetAngleTrack(q, theta + 2 * kTwoPi * static_cast<float>(life));
  SetAlphaEnvelope(q, 0.2f, 0.8f);
  return EnterPiece(q, "wind_00") != nullptr;
}

CBillboard* SpawnSonicStreak(const D3DXVECTOR3& p, float s0, float s1, double life) {
  const float theta = kTwoPi * RandomUnitF();
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(theta, p, {s0, s0}, 0xC86464C8u, {0, 0, 1, 1}), 5);
  if (!q) return nullptr;
  q->depthTest = false;
  // The ease follows the direction of change: growth is quick at first, shrinking quick at the
  // end, which makes converging streaks snap shut.
  SetSizeTrack(q, {s1, s1}, s1 > s0 ? EaseSqrt : EaseSquare);
  SetAngleTrack(q, theta + kTwoPi * static_cast<float>(life));
  SetAlphaEnvelope(q, 0.3f, 0.7f);
  return EnterPiece(q, "wind_03");
}

bool SpawnWindArc(const D3DXVECTOR3& p, D3DCOLOR colour, float s0, float s1, float radius, float startAngle,
                  double life) {
  const float theta = kTwoPi * RandomUnitF();
  const D3DXVECTOR4 rect = MirroredRect();
  auto* q = new (std::nothrow)
      CPrimitive(life, SBillboardParam(theta, p, {s0, s0}, colour, rect), 5, {0, 1, 0}, false, false);
  if (!q) return false;
  q->colour &= 0x00FFFFFFu;
  q->positionChannel.tween = TweenVec3Orbit;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = {startAngle, 0, radius};
  q->positionChannel.p2 = {startAngle + kPi * static_cast<float>(life), 0, radius};
  SetSizeTrack(q, {s1, s1}, EaseSquare);
  SetAngleTrack(q, theta + kTwoPi * static_cast<float>(life));
  SetAlphaEnvelope(q, 0.2f, 0.8f);
  return EnterPiece(q, "wind_00") != nullptr;
}

CBillboard* SpawnWindSwirl(const D3DXVECTOR3& p, D3DCOLOR colour, float s0, float s1, int layer, double life) {
  const float theta = kTwoPi * RandomUnitF();
  auto* q = new (std::nothrow)
      CPrimitive(life, SBillboardParam(theta, p, {s0, s0}, colour, {0, 0, 1, 1}), layer, {0, 1, 0}, true, false);
  if (!q) return nullptr;
  SetSizeTrack(q, {s1, s1}, EaseSqrt);
  const float speed = 0.5f + 0.5f * RandomUnitF();
  const bool positive = (g_Random.Next() & 1u) != 0;
  q->angleChannel.tween = TweenFloatRate;
  q->angleChannel.ease = nullptr;  // seconds, not a share of the life
  q->angleChannel.p1 = positive ? speed : -speed;
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  return EnterPiece(q, "wind_00");
}

// ---- CTornado ----

CTornado::CTornado(const D3DXVECTOR3& P, float rate, double startTime, float driftSpeed, float radius_)
    : CSpellEffect(5, startTime), radius(radius_) {
  position = P;
  const float R = radius;
  const double life = 15.0 / rate;
  const D3DXVECTOR3 foot(P.x, P.y, P.z - 1);
  SBillboardParam start(0, foot, {1.2f * R, 2.4f * R}, colour, {0, 0, 1, 1});
  start.pivot = {0, 0.5f};
  carrier.reset(new (std::nothrow) CBillboard(life, start, 5));
  if (carrier) {
    carrier->positionChannel.tween = TweenVec3;
    carrier->positionChannel.ease = EaseLinear;
    carrier->positionChannel.p1 = {P.x + 15 * driftSpeed, P.y, P.z - 1};
    SetSizeTrack(carrier.get(), {0.5f * R, 2.4f * R}, EaseSquare);
  }
  // Pieces climb from the foot to just under 2.4 R. The arch s is 0 at the foot and 1 halfway, so
  // there the quads are half as large but orbit widest: at i = 60, f is 0.5, s0 about 0.6 R and
  // the radius 0.2 R.
  for (int i = 0; i < 120; ++i) {
    const float f = static_cast<float>(i) / 120.0f;
    const float s = EaseSinArch(f);
    const float s0 = (0.9f + 0.2f * RandomUnitF()) * 1.2f * R * (2 - s) * 0.5f;
    // Lives vary by 10 % either way, so a carrier life of 3 s gives pieces of 2.7 to 3.3 s that do
    // not all vanish at once.
    const double pieceLife = (0.9 + 0.2 * RandomUnitF()) * life;
    SpawnTornadoPiece({P.x, P.y + 2.4f * R * f, P.z - 1}, s0, s0 / 2, 0.2f * R * s, 2 * kTwoPi * f, 15 * driftSpeed,
                      pieceLife);
  }
  for (const char* cue : {"ef940", "ef077b", "ef048", "ef064"}) PlaySoundCue(cue, 100, 0.0);
}

bool CTornado::Update(double step) {
  if (!carrier) return false;
  return carrier.Advance(step);
}

void CTornado::GetOutlineRects(std::vector<float>* out) const { carrier.AppendOutline(out, 0.2f); }

// ---- CWindSonic ----

CWindSonic::CWindSonic(const D3DXVECTOR3& p, int hits, bool cue, float size_)
    : CSpellEffect(16, 0.0), size(size_), hitCount(hits), extraCue(cue ? 1 : 0) {
  position = p;
  for (double delay : {0.01, 0.21, 0.41}) PlaySoundCue("ef075b", 100, delay);
}

bool CWindSonic::Update(double step) {
  const double t = time;
  const float S = size;
  if (streaks < kStreaks) {
    // One streak each 0.015 s makes about 20 by 0.3 s; the block is not tied to the converge time,
    // so the last few arrive while the bursts play, up to the cap of 24.
    for (int n = CountTicks(kConvergeTime / 20, t, step); n > 0 && streaks < kStreaks; --n, ++streaks)
      SpawnSonicStreak(position, 1.5f * S, 0, kConvergeTime);
  }
  if (t < kConvergeTime) return true;
  if (phase == 0) {
    // Leaving phase 0 makes this block run once. With three hits the bursts start 0, 0.18 and 0.36
    // s from now.
    phase = 1;
    for (int i = 0; i < hitCount; ++i) {
      const double d = 0.18 * i;
      SpawnHitFlash(position, 0xC832C832u, 2 * S, d);
      SpawnHitSparks(position, 0x7864F064u, 0.15f, 2.2f * S, 0.6, d);
      SpawnHitRings(position, 0xC864F064u, 1.6f * S, d);
    }
    if (hitCount >= 2) SpawnCircleBillboard(position, 3 * S, 0x966464C8u, 0.7);
  }
  for (int n = CountTicks(0.2, t, step); n > 0; --n) {
    SpawnFacingRingModel(position, 0x7864C832u, 0x966464C8u, 3 * S, 1.0f, 0.6);
    SpawnCircleBillboard(position, 1.8f * S, 0x966464C8u, 0.7);
    PlaySoundCue("ef810", 100, 0.0);
    PlaySoundCue("ef061", 100, 0.0);
    if (extraCue) PlaySoundCue("ef044", 100, 0.0);
    // phase goes from 1 to 2 to 3, so the second pulse ends the effect, even with ticks left in
    // this step.
    if (++phase >= 3) return false;
  }
  return true;
}

CEffect* CreateWindSonic(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CWindSonic(r.position, 1, false, 1.3f * r.scale));
  return nullptr;
}

CEffect* CreateWindSonicTriple(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CWindSonic(r.position, 3, true, 1.3f * r.scale));
  PlaySoundCue("ef933", 100, 0.0);
  PlaySoundCue("ef810", 100, 0.0);
  return nullptr;
}

CEffect* CreateTornado(const EffectRequest& r) {
  // Rate 5 gives a life of 3 s and zero drift keeps the column in place; at scale 1 the radius is
  // 2.25 and the column 5.4 high.
  NoteEffect(new (std::nothrow) CTornado(r.position, 5.0f, r.time, 0.0f, 2.25f * r.scale));
  return nullptr;
}

}  // namespace efEffect
