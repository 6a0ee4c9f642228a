/*
 * Builds streaks, rings and light cones, and drives them from two effects. CEffectEnchant throws a
 * rising spark per tick and always asks to go on, so its owner has to stop it. CCombo lays a ring
 * when built, then runs three independent tick counts in Update for streaks, pillars and cones,
 * and ends once its last pillar stands. The creators choose colours and sounds for the combo.
 * Sparks without a colour share one palette index, so each of them changes what the next one gets.
 */
#include "effects/enchant_combo.h"

#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kComboSparkPeriod = 0.05;
constexpr double kComboStreakPeriod = 0.02;
constexpr double kPillarPeriod = 0.1;
constexpr double kConePeriod = 0.07;
// The two counts work with their periods: three cones at 0.07 s are laid before the fourth pillar
// at 0.1 s, which ends the combo. More or slower cones could be cut off by that end.
constexpr std::uint32_t kPillarCount = 4;
constexpr std::uint32_t kConeCount = 3;

// Only the low eight bits of alpha survive, so callers pass 0 to 255; 256 would come out as 0.
D3DCOLOR WithAlpha(D3DCOLOR rgb, unsigned alpha) { return (alpha & 0xFFu) << 24 | (rgb & 0x00FFFFFFu); }

}  // namespace

void SpawnFlyingStreak(const char* texture, const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR2& half,
                       D3DCOLOR colour, double life, float fadeIn, float fadeOut, int layer) {
  // The axis has a direction only if the two ends differ, so callers must not pass the same point
  // twice.
  D3DXVECTOR3 axis = to - from;
  D3DXVec3Normalize(&axis, &axis);
  auto* q = new (std::nothrow)
      CPrimitive(life, SBillboardParam(0, from, half, colour, {0, 0, 1, 1}), layer, axis, true, true);
  if (!q) return;
  q->positionChannel.tween = TweenVec3;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = to;
  SetAlphaEnvelope(q, fadeIn, fadeOut);
  EnterPiece(q, texture);
}

// A light column on the ground: a cut cone whose foot glows and whose top is clear, widening
// to `endScale` while it turns by π/20. Skipped when its mesh cannot be built.
void SpawnLightCone(const D3DXVECTOR3& at, D3DCOLOR rgb, float alphaShare, const D3DXVECTOR3& startScale,
                    const D3DXVECTOR3& endScale, unsigned columns, float topRadius, float repeat, double life,
                    easing_t fadeEase) {
  SEffectModelParam start;
  start.position = at;
  start.scale = startScale;
  start.angle = kTwoPi * Uniform();
  // The share applies to the alpha byte alone: 0x78 is 120, and a share of 0.625 makes the foot's
  // alpha 75.
  const auto alpha = static_cast<unsigned>(static_cast<float>(rgb >> 24) * alphaShare);
  start.top = WithAlpha(rgb, 0);
  start.bottom = WithAlpha(rgb, alpha);
  start.window = {0, 0, repeat, 1};
  auto* m = new (std::nothrow) CEffectModel(start, 5, life);
  if (!m) return;
  // The gradient is tried only once the mesh exists. The model has not been passed on yet at this
  // point, so a failure has to delete it here.
  if (!m->model.CreateCylinder(columns, topRadius, 1.0f) ||
      !m->model.SetColorGradient(EaseLinear, D3DXCOLOR(start.top), D3DXCOLOR(start.bottom))) {
    delete m;
    return;
  }
  GiveTexture(m, "effect09");
  m->scaleChannel.tween = TweenVec3;
  m->scaleChannel.ease = EaseLinear;
  m->scaleChannel.p1 = endScale;
  m->angleChannel.tween = TweenFloat;
  m->angleChannel.ease = EaseLinear;
  m->angleChannel.p1 = start.angle + D3DX_PI / 20;
  m->alphaChannel.tween = TweenFloatEnvelope;
  m->alphaChannel.ease = fadeEase;
  m->alphaChannel.p1 = 0.2f;
  m->alphaChannel.p2 = 0.6f;
  NoteEffect(m, "effect09");
}

int SparkPalette::index = 0;

D3DCOLOR SparkPalette::Next() {
  const D3DCOLOR c = kColours[static_cast<std::size_t>(index)];
  // The step wraps after the last entry, from 6 back to 0, which keeps the lookup above in range.
  index = (index + 1) % static_cast<int>(kColours.size());
  return c;
}

void SpawnRisingSpark(const D3DXVECTOR3& p, D3DCOLOR colour, float a) {
  const float f = 0.5f + 0.3f * Uniform();
  const float w = (0.4f + 0.4f * Uniform()) * a;
  const float m = kTwoPi * Uniform();
  const D3DXVECTOR3 from(p.x + f * a * std::cos(m), p.y + 0.5f * Uniform() * a, p.z + f * a * std::sin(m));
  // Black cannot be asked for, because an RGB of zero means the next palette colour: 0x64000000
  // with 0xC83232 due becomes 0x64C83232.
  if ((colour & 0x00FFFFFFu) == 0) colour = WithAlpha(SparkPalette::Next(), colour >> 24);
  const float reach = 1.25f * f * a;
  const D3DXVECTOR3 q(p.x + reach * std::cos(m), p.y + (1 + 0.5f * Uniform()) * a, p.z + reach * std::sin(m));
  // The spark flies 1.8 times the way from its start to q. With a = 1 and f = 0.6 it starts 0.6
  // from the centre line, q lies at 0.75 and the flight ends at 0.87.
  const D3DXVECTOR3 to = q + 0.8f * (q - from);
  SpawnFlyingStreak("ball_02", from, to, {0.8f * w, 2 * w}, colour, 0.4, 0.3f, 0.7f);
}

// The result is null when the quad cannot be allocated; otherwise it is whatever EnterPiece
// returns.
CBillboard* SpawnGroundRing(D3DCOLOR colour, double life, const D3DXVECTOR3& p, float s0, float s1) {
  auto* q = new (std::nothrow) CPrimitive(life, SBillboardParam(0, p, {s0, s0}, colour, {0, 0, 1, 1}), 5);
  if (!q) return nullptr;
  SetSizeTrack(q, {s1, s1}, EaseLinear);
  SetAlphaEnvelope(q, 0.0f, 0.7f);
  return EnterPiece(q, "circle_18");
}

// ---- CEffectEnchant ----

CEffectEnchant::CEffectEnchant(float size_, const D3DXVECTOR3& p) : CSpellEffect(5, 0.0, false), size(size_) {
  position = p;
}

bool CEffectEnchant::Update(double step) {
  // The position is read afresh at each update, so after SetPosition new sparks rise from the new
  // place. A long step makes several sparks at one spot.
  for (int n = CountTicks(kComboSparkPeriod, time, step); n > 0; --n) SpawnRisingSpark(position, colour, size);
  return true;
}

// ---- CCombo ----

CCombo::CCombo(float k, const D3DXVECTOR3& p, D3DCOLOR a, D3DCOLOR b, bool cue)
    : CSpellEffect(16, 0.0), size(k), colourA(a), colourB(b) {
  // The raised point is stored, so all that Update builds later also stands 0.3 above the
  // requested position.
  position = p + D3DXVECTOR3(0, 0.3f, 0);
  if (auto* ring = new (std::nothrow)
          CPrimitive(0.7, SBillboardParam(0, position, {2 * k, 2 * k}, a | 0xFF000000u, {0, 0, 1, 1}), 5)) {
    // The ring was given full alpha in place of the colour's own, which serves only the waves and
    // pillars.
    SetAlphaEnvelope(ring, 0.1f, 0.7f);
    EnterPiece(ring, "circle_02");
  }
  if (cue) PlaySoundCue("ef802", 100, 0.0);
}

bool CCombo::Update(double step) {
  // Its pieces run with the cut-in too, whoever advances the combo.
  const SpawnGroup2Scope group((updateMask & kUpdateGroup2) != 0);
  const double t = time;
  const float k = size;
  const double L = pieceLife;
  for (int n = CountTicks(kComboStreakPeriod, t, step); n > 0; --n) {
    // With the default pieceLife of 0.35 s a streak lasts 0.14 to 0.21 s.
    const double life = (0.4 + 0.2 * Uniform()) * L;
    const float width = (0.02f + 0.04f * Uniform()) * k;
    const float length = (0.8f + 0.8f * Uniform()) * k;
    const float rho = (0.7f + 0.2f * Uniform()) * k;
    const float a = kTwoPi * Uniform();
    const auto alpha = static_cast<unsigned>((0.6f + 0.4f * Uniform()) * 255);
    const D3DXVECTOR3 from(position.x + rho * std::cos(a), position.y, position.z + rho * std::sin(a));
    const D3DXVECTOR3 to(position.x + 1.25f * rho * std::cos(a), position.y + (2 + Uniform()) * k,
                         position.z + 1.25f * rho * std::sin(a));
    SpawnFlyingStreak("effect06", from, to, {width, length}, WithAlpha(colourB, alpha), life, 0.2f, 0.8f);
  }
  // The count is tested inside the loop as well as at the end, so that one long step cannot lay a
  // fifth pillar.
  for (int n = CountTicks(kPillarPeriod, t, step); n > 0 && pillars < kPillarCount; --n) {
    SpawnRingWave("circle_18", position, 1.6f * k, colourA, L);
    // The height goes from 4 × k to 0 while the foot widens from 0.7 × k to k, so the pillar sinks
    // into the ground.
    SpawnLightCone(position, colourA, 0.8f, {0.7f * k, 4 * k, 0.7f * k}, {k, 0, k}, 12, 1.5f, 3, L);
    ++pillars;
  }
  // The full width of a cone: for k = 1 it opens from 0.78 to 2.6, and its ground ring, 1.6 times
  // as large, from 1.248 to 4.16.
  const float g = 2.6f * k;
  for (int n = CountTicks(kConePeriod, t, step); n > 0 && cones < kConeCount; --n) {
    SpawnGroundRing(colourB, L, position, 0.3f * g * 1.6f, g * 1.6f);
    SpawnLightCone(position, colourB, 0.625f, {0.3f * g, 2 * k, 0.3f * g}, {g, 0.5f * k, g}, 24, 1.3f, 4, L);
    ++cones;
  }
  // This is tested after the cone loop, so cones due in the same step as the last pillar are still
  // laid.
  return pillars < kPillarCount;
}

// ---- the combo numbers ----

namespace {

CCombo* MakeCombo(const EffectRequest& r, D3DCOLOR a, D3DCOLOR b, bool cue) {
  // The combo and everything it makes run with the cut-in.
  const SpawnGroup2Scope group(true);
  // The scope must already be open here, because the constructor itself makes the ground ring.
  return static_cast<CCombo*>(NoteEffect(new (std::nothrow) CCombo(r.scale, r.position, a, b, cue), "circle_02"));
}

}  // namespace

CEffect* CreateCombo(const EffectRequest& r) {
  struct Pair {
    D3DCOLOR a, b;
  };
  static constexpr Pair kPairs[6] = {
      {0x646464C8u, 0x786464C8u}, {0x64C86432u, 0x78C83232u}, {0x646464C8u, 0x783232C8u},
      {0x6464FA14u, 0x78145014u}, {0x64969632u, 0x78502814u}, {0x64643296u, 0x7828143Cu},
  };
  const float v = r.param1;
  // The fraction is cut off, so 2.9 selects pair 2. Values below 1, from 6 upward or not a number
  // select pair 0, which keeps the index inside the table.
  const int variant = v >= 1 && v < 6 ? static_cast<int>(v) : 0;
  MakeCombo(r, kPairs[variant].a, kPairs[variant].b, true);
  PlaySoundCue("ef109", 100, 0.0);
  return nullptr;
}

CEffect* CreateComboWhite(const EffectRequest& r) {
  // Only an exact zero is loud; the flag governs the constructor's cue and the two below alike.
  const bool loud = r.param1 == 0;
  CCombo* combo = MakeCombo(r, 0x64FFFFFFu, 0x78FFFFFFu, loud);
  if (loud) {
    PlaySoundCue("ef082", 100, 0.0);
    PlaySoundCue("ef109", 100, 0.0);
  }
  return combo;
}

}  // namespace efEffect
