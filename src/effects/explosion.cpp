/*
 * Builds an explosion in two stages. The creator lays a ring wave and two glows, and the
 * controller's constructor then makes the domes, ground circle, flame pillars, flash and facing
 * ring in one go. After that the controller only emits pairs of wind swirls from its own clock
 * until its time is up. Domes and pillars have 1.5 s of life, so they outlast the controller and
 * must not depend on it.
 */
#include "effects/explosion.h"

#include <new>

#include "effects/cone_hits.h"
#include "effects/wind.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

namespace {

constexpr double kExplosionSwirlPeriod = 0.1;
constexpr double kSwirlTime = 0.75;

struct Dome {
  D3DCOLOR colour;
  int layer;
  float scroll;  // the texture's upward rate
};
// The dark domes behind scroll the other way from the bright ones.
constexpr Dome kDomes[] = {
    {0x7D000000u, 2, -0.4f}, {0x64000000u, 2, -0.8f}, {0x64643296u, 5, 1.0f},
    {0xC8C86432u, 5, 1.2f},  {0xFAC85032u, 5, 1.4f},  {0x7DC83232u, 5, 1.6f},
};

// A twisting flame pillar: the i-th of three, k high at first and half that at the end,
// turning by (i - 1) pi / 10 over its life; skipped when its mesh cannot be built.
void SpawnFlamePillar(const D3DXVECTOR3& P, float S, int i) {
  const float a = RandomUnitF() * 2 * D3DX_PI;
  // The pillars get lower from one to the next: S, 0.8 × S and 0.6 × S for i = 0, 1 and 2.
  const float k = S * static_cast<float>(5 - i) / 5;
  SEffectModelParam start;
  start.position = P;
  // The width starts at zero and opens to S, so the pillar unfolds from a line while it sinks.
  start.scale = {0, k, 0};
  start.angle = a;
  start.top = WithAlpha(0x78C85032u, 0);  // fades towards its top
  start.bottom = 0x78C85032u;
  start.window = {0, 0, 4, 1};
  auto* m = new (std::nothrow) CEffectModel(start, 5, 1.5);
  if (!m) return;
  // KeepModel's result replaces m, so the old pointer must not be used after a failed build. The
  // later pillars flare slightly more at the top, from 1.3 to about 1.43.
  m = KeepModel(m, m->model.CreateCylinder(12, 1.3f + static_cast<float>(i) / 15, 1.0f) &&
                       m->model.SetColorGradient(EaseLinear, D3DXCOLOR(start.top), D3DXCOLOR(start.bottom)));
  if (!m) return;
  GiveTexture(m, "effect09");
  SetChannel(m->scaleChannel, TweenVec3, EaseSqrt, D3DXVECTOR3(S, 0.5f * k, S));
  // Pillar 0 turns one way, pillar 2 the other, and pillar 1 keeps its angle.
  SetChannel(m->angleChannel, TweenFloat, EaseLinear, a + static_cast<float>(i - 1) * 0.31415927f);
  FadeModel(m, 0.2f, 0.6f);
  NoteEffect(m, "effect09");
}

}  // namespace

// The dome is not announced here: the caller adjusts its channels first and then passes it to
// NoteEffect, as the controller's constructor does.
CEffectModel* SpawnExplosionDome(const D3DXVECTOR3& P, D3DCOLOR colour, float S, int layer, double life) {
  SEffectModelParam start;
  start.position = P;
  start.scale = {0, 0, 0};
  start.top = colour;
  start.bottom = WithAlpha(colour, 0);  // fades towards its lower edge
  start.window = {0, 0, 1, 3};
  auto* m = new (std::nothrow) CEffectModel(start, layer, life);
  if (!m) return nullptr;
  m = KeepModel(m, m->model.CreateSphere(16, 16, 0.0f, 1.8849558f) &&
                       m->model.SetColorGradient(EaseLinear, D3DXCOLOR(start.top), D3DXCOLOR(start.bottom)));
  if (!m) return nullptr;
  GiveTexture(m, "effect06");
  SetChannel(m->scaleChannel, TweenVec3, EaseSqrt, D3DXVECTOR3(S, S, S));
  SetChannel(m->windowChannel, TweenVec4Rate, EaseLinear, D3DXVECTOR4(0.1f, 1.0f, 0.1f, 1.0f));
  FadeModel(m, 0.0f, 0.6f);
  return m;
}

CExplosion::CExplosion(float S, const D3DXVECTOR3& P) : CSpellEffect(EffectLayerLogic, 0.0), point(P), size(S) {
  position = P;
  for (const Dome& d : kDomes)
    if (CEffectModel* m = SpawnExplosionDome(P, d.colour, S, d.layer, 1.5)) {
      // Replaces the default upward rate of 1 with the dome's own; negative rates make the two
      // dark domes scroll the other way.
      m->windowChannel.p1 = {0.1f, d.scroll, 0.1f, d.scroll};
      NoteEffect(m, "effect06");
    }
  if (CPrimitive* q = NewFlatQuad(P, {0, 0}, 0, 0xC8C86432u, 1.5)) {
    SetSizeTrack(q, {1.6f * S, 1.6f * S}, EaseSqrt);
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    EnterPiece(q, "circle_18");
  }
  for (int i = 0; i < 3; ++i) SpawnFlamePillar(P, S, i);
  SpawnFlashBillboard("circle_11", P, 1.65f * S, 0xFFC86432u, 5, 1.05);
  SpawnFacingRingModel(P, 0xFFC86432u, 0x3C6464C8u, 3.3f * S, 1.0f, 0.9);
  if (playCues) PlaySkillCues({"ef929b", "ef078b", "ef079"});
}

bool CExplosion::Update(double step) {
  for (int n = EmitTicks(*this, kExplosionSwirlPeriod, step); n > 0; --n) {
    const double L = 1.4 + 0.4 * Uniform52();
    // The radius is 1.35 to 1.8 times the size, for example 2.7 to 3.6 at size 2. Both swirls of a
    // pair share this draw and the one for L, so they stay matched, the layer 2 one reaching 1.2
    // times as far.
    const float r = (0.9f + 0.3f * RandomUnitF()) * 1.5f * size;
    SpawnWindSwirl(point, 0x64C85032u, 0.2f * r, r, 5, L);
    SpawnWindSwirl(point, 0x64C89664u, 0.2f * r, 1.2f * r, 2, L);
  }
  return time < kSwirlTime;
}

CEffect* CreateExplosion(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float S = r.scale;
  SpawnRingWave("circle_11", P, 2 * S, 0xC8C85032u, 0.7);
  // Two equal quads lie on the same spot, each with a half size of 0.28 × S.
  for (int i = 0; i < 2; ++i)
    if (CPrimitive* q = NewFlatQuad(P, {1.4f * 0.2f * S, 1.4f * 0.2f * S}, 0, 0xFFC86432u, 0.66)) {
      SetAlphaEnvelope(q, 0.1f, 0.8f);
      EnterPiece(q, "ball_03");
    }
  return NoteEffect(new (std::nothrow) CExplosion(S, P));
}

void RegisterExplosionEffects() {
  // Both numbers lead to the same creator, which never looks at the number, so they give the same
  // explosion.
  static const EffectRegistration kEntries[] = {
      {2512, &CreateExplosion, false},
      {20142, &CreateExplosion, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
