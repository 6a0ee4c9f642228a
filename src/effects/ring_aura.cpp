/*
 * Builds a column of flat rings with streaks climbing round it, out of pieces that run on their
 * own tracks. The Create functions combine the same two spawners in different numbers and then
 * issue their sound cues, and the registered creators pass on only the request's position and
 * scale. Nothing remains to drive the pieces afterwards, so the staggering lives wholly in their
 * negative start times.
 */
#include "effects/ring_aura.h"

#include <cmath>

#include "effects/effect_shared.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr float kColumnHeight = 9.0f;
constexpr int kWaves = 10;

void Waves(const D3DXVECTOR3& P, float S, int perWave) {
  for (int i = 0; i < kWaves; ++i)
    for (int j = 0; j < perWave; ++j) SpawnRisingStreak(0.05 * i, P, S, kColumnHeight, S / 6);
}

}  // namespace

void SpawnRingColumn(const D3DXVECTOR3& P, const char* texture, float s, float h) {
  for (int i = 0; i < 10; ++i) {
    // For i = 5 and h = 9 the ring sits 4.5 above P, starts 0.3 s late and turns from 0.3 to 0.7
    // radians.
    const float turn = i * 0.06f;
    CPrimitive* ring = NewFlatQuad(P + D3DXVECTOR3(0, i / 10.0f * h, 0), {s, s}, turn, 0x502828C8u, 1.4);
    if (!ring) continue;
    ring->time = -(i * 0.06);  // bottom first
    SetRotationTrack(ring, turn + 0.4f, EaseLinear);
    SetAlphaEnvelope(ring, 0.1f, 0.7f);
    EnterPiece(ring, texture);
  }
}

void SpawnRisingStreak(double delay, const D3DXVECTOR3& P, float R, float h, float w) {
  const double life = 0.8 + 0.4 * Uniform52();
  const float u1 = RandomUnitF(), u2 = RandomUnitF();
  const float a = RandomAngle();
  // The square root spreads the streaks evenly over the disc's area instead of crowding them at
  // its centre, and the other factor lets them overshoot R. With u2 = 0.25 and u1 = 0.5, r is 0.55
  // R.
  const float r = std::sqrt(u2) * (1 + 0.2f * u1) * R;
  const D3DXVECTOR3 from = P + D3DXVECTOR3(std::cos(a) * r, h / 5, std::sin(a) * r);
  CBillboard* streak = NewBillboard(from, {0, 0}, 0, 0x646464C8u, life);
  if (!streak) return;
  SetSizeTrack(streak, {w, 4 * w}, EaseLinear);  // a thin streak that lengthens
  SetPositionTrack(streak, from + D3DXVECTOR3(0, (0.8f + 0.8f * RandomUnitF()) * h, 0), EaseLinear);
  SetAlphaEnvelope(streak, 0.1f, 0.8f);
  streak->time = -delay;
  EnterPiece(streak, "ball_02");
}

void CreateRingAura(const D3DXVECTOR3& P, float S) {
  SpawnRingColumn(P, "s_ring0", S, kColumnHeight);
  Waves(P, S, 1);
  Cues({"ef805", "ef071", "ef108"});
}

void CreateRingAuraTwin(const D3DXVECTOR3& P, float S) {
  SpawnRingColumn(P, "s_ring0", S, kColumnHeight);
  Waves(P, S, 2);
  Cues({"ef805", "ef071", "ef108"});
}

void CreateRingAuraWide(const D3DXVECTOR3& P, float S) {
  constexpr float kStep = 1.2566371f;  // 2 pi / 5
  // A small column's centre lies 0.6 S out and its half-size is 0.4 S, so together they reach S,
  // the half-size of the large column.
  for (int k = 0; k < 5; ++k)
    SpawnRingColumn(P + D3DXVECTOR3(std::sin(k * kStep) * 0.6f * S, 0, std::cos(k * kStep) * 0.6f * S), "s_ring0",
                    0.4f * S, kColumnHeight);
  SpawnRingColumn(P, "circle_04", S, kColumnHeight);
  Waves(P, S, 3);
  Cues({"ef805", "ef071", "ef108", "ef107"});
}

namespace {

// Adapts a builder to the creator signature. The builder is a template argument, so each use is a
// plain function whose address fits the table; null is returned because there is no controller to
// hand back.
template <void (*Make)(const D3DXVECTOR3&, float)>
CEffect* Aura(const EffectRequest& r) {
  Make(r.position, r.scale);
  return nullptr;
}

}  // namespace

void RegisterRingAuraEffects() {
  static const EffectRegistration kEntries[] = {
      {20050, &Aura<&CreateRingAura>, false},     {20051, &Aura<&CreateRingAuraTwin>, false},
      {20140, &Aura<&CreateRingAuraTwin>, false}, {20300, &Aura<&CreateRingAuraTwin>, false},
      {2505, &Aura<&CreateRingAuraWide>, false},  {20052, &Aura<&CreateRingAuraWide>, false},
      {20141, &Aura<&CreateRingAuraWide>, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
