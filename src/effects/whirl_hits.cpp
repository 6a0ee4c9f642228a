/*
 * Turns effect requests into whirling hits made of many short-lived pieces.
 * RegisterWhirlHitEffects ties request ids to creators; a creator spawns its one-off pieces, plays
 * its cues and hands a new attack or blow to NoteEffect. The constructors of those two spawn the
 * lasting pieces, and their Update methods then emit streaks, swirls and needles around the stored
 * position until 0.3 s before the life ends. Creators return null whether or not an allocation
 * worked, so the result tells a caller nothing.
 */
#include "effects/whirl_hits.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/rail_gun.h"
#include "effects/rotate_hit.h"
#include "effects/thunder.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/lightning.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kWhirlStreakPeriod = 0.1;
constexpr double kWhirlSwirlPeriod = 0.025;
constexpr double kNeedlePeriod = 0.01;
constexpr double kTailTime = 0.3;  // the attack and the blow end this long before their life

// Two flat "circle_11" rings of `size` (the second 0.08 s late) and a flat "circle_04" ring
// twice as wide.
void SpawnGroundRings(const D3DXVECTOR3& at, float size, D3DCOLOR colour) {
  SpawnOrientedRing("circle_11", at, size, colour, nullptr, 0.4);
  SpawnOrientedRing("circle_11", at, size, colour, nullptr, 0.4, 0.08);
  SpawnOrientedRing("circle_04", at, 2 * size, 0x64FFFFFFu, nullptr, 0.4);
}

// Wall colours the two turning cones, inner and outer the ring models, and needle the sparks.
// Needle carries no alpha byte, since Update gives each spark a random one.
struct BlowColours {
  D3DCOLOR wall, inner, outer, needle;
};
constexpr BlowColours kRedBlow{0xC8C83232u, 0x64DC4B4Bu, 0x64964B64u, 0xC84146u};
constexpr BlowColours kBlueBlow{0xC83232C8u, 0x644B4BDCu, 0x64644B96u, 0x4641C8u};

}  // namespace

CEffectModel* SpawnSpinCone(const D3DXVECTOR3& p, D3DCOLOR colour, float width, float height, float endAngle,
                            double life) {
  SEffectModelParam start;
  start.position = p;
  start.scale = {width, height, width};
  start.top = WithAlpha(colour, 0);  // clear at the rim
  start.bottom = colour;
  start.window = {0, 0, 3, 1};
  auto* m = new (std::nothrow) CEffectModel(start, 5, life);
  if (!m) return nullptr;
  // The && skips the gradient when the cylinder could not be built. KeepModel's answer replaces m,
  // so use only the new pointer from here on.
  m = KeepModel(m, m->model.CreateCylinder(12, 1.0f, 0.1f) &&
                       m->model.SetColorGradient(EaseLinear, D3DXCOLOR(colour), D3DXCOLOR(colour)));
  if (!m) return nullptr;
  GiveTexture(m, "effect09");
  m->cull = 0;  // seen from inside as well
  m->axisMode = 0;
  SetChannel(m->scaleChannel, TweenVec3, EaseLinear, start.scale);
  SetChannel(m->angleChannel, TweenFloat, EaseLinear, endAngle);
  SetChannel(m->alphaChannel, TweenFloatEnvelope, EaseLinear, 0.1f, 0.9f);
  NoteEffect(m, "effect09");
  return m;
}

CRotateAttack::CRotateAttack(const D3DXVECTOR3& p, D3DCOLOR streak, D3DCOLOR cone, D3DCOLOR hit, double L, float r,
                             float h)
    : CSpellEffect(EffectLayerLogic, 0.0), life(L), size(r), streakColour(streak) {
  position = p;
  // A turn is 2 pi, so a life of 1.3 s gives 5.2 pi, or 2.6 turns. The total grows with the life,
  // which keeps the speed the same for any life.
  const auto turns = static_cast<float>(4 * D3DX_PI * L);  // two turns a second
  SpawnSpinCone(p, cone, r, 1.5f * r, turns, L);
  SpawnSpinCone(p, cone, 1.5f * r, r, -turns, L);
  // Its life is cut by the tail so that it ends along with this logic object, while the funnels
  // run for the full L. L must exceed 0.3 s to leave it any life.
  SpawnRotateHit(p, h, L - kTailTime, hit);
}

bool CRotateAttack::Update(double step) {
  // A long step can yield several ticks, so the loop spawns a burst for each.
  for (int n = EmitTicks(*this, kWhirlStreakPeriod, step); n > 0; --n)
    SpawnHitStreaks(position, streakColour, size / 50, 1.5f * size, 0.8, 0);
  // A life of 1.3 s ends the emission at 1.0 s. The test follows the loop, so the step that
  // reaches the limit still emits.
  return time < life - kTailTime;
}

CRotateBlow::CRotateBlow(const D3DXVECTOR3& p, bool blue_, double L, float a, float b)
    : CSpellEffect(EffectLayerLogic, 0.0), life(L), size(a), height(b), blue(blue_) {
  position = p;
  const BlowColours& k = blue ? kBlueBlow : kRedBlow;
  colour = k.wall;
  constexpr float turn = 0.3f * D3DX_PI;
  SpawnRotateCone(p, colour, b, 1.2f, turn);
  SpawnRotateCone(p, colour, b, 1.2f, -turn);
  const D3DXVECTOR3 ring = p + D3DXVECTOR3(0, 0.1f, 0);
  SpawnRingModel(ring, k.inner, k.outer, 8 * a, 0.3f, 0.5);
  // The same ring again with its clock set back, so it starts 0.05 s after the first.
  if (CEffectModel* m = SpawnRingModel(ring, k.inner, k.outer, 8 * a, 0.3f, 0.5)) m->time = -0.05;
  auto* smoke = new (std::nothrow)
      CSmoke(p + D3DXVECTOR3(0, 0.8f * a, 0), 4 * a, 0x50DCDCDCu, nullptr, 0.012, 1.0f, 0.0f);
  // Starting the clock at 0.2 s enters the smoke partway through its course instead of at its
  // beginning.
  if (smoke) smoke->time = 0.2;
  NoteEffect(smoke, "smoke");
}

bool CRotateBlow::Update(double step) {
  const BlowColours& k = blue ? kBlueBlow : kRedBlow;
  const double t = time, dt = GroupStep(*this, step), before = t - dt;
  if (t != 0) {
    const int n = EmitTicks(*this, kWhirlSwirlPeriod, step);
    for (int i = 0; i < n; ++i) {
      // Ticks within one step are spread along the climb rather than stacked at one height. With
      // life 0.9, before 0.3 and i = 1, f is 0.325 / 0.9 = 0.36, so at height 1 the swirl sits
      // 1.72 above the position. The clamp covers ticks that fall outside the life.
      const auto f = static_cast<float>(std::clamp((before + kWhirlSwirlPeriod * i) / life, 0.0, 1.0));
      const float rotation = RandomAngle();
      const D3DCOLOR white = WithAlpha(0xFFFFFFu, static_cast<int>(RandomRangeU(100, 150)));
      const double swirlLife = 0.35 + 0.15 * Uniform52();
      const float end = (0.8f + 0.9f * RandomUnitF()) * height;
      const D3DXVECTOR3 up(0, 1, 0);
      SpawnWindQuad(rotation, white, &up, swirlLife, position + D3DXVECTOR3(0, 1 + 2 * height * f, 0), 1.0f, end);
    }
  }
  // Testing the start of the step lets the one that crosses the halfway point, 0.45 s for a life
  // of 0.9 s, still throw needles.
  if (before < life / 2) {
    for (int n = EmitTicks(*this, kNeedlePeriod, step); n > 0; --n) {
      const float z = RandomUnitF();
      const float sign = RandomBit() ? -1.0f : 1.0f;
      const float pivot = 2.7f + 0.5f * RandomUnitF();
      const double needleLife = 0.3 + 0.05 * Uniform52();
      const auto alpha = static_cast<int>(RandomRangeU(160, 240));
      // Squaring z favours needles that are near upright and long; the more one leans, the shorter
      // it is. At z = 0.5 the angle is 9 degrees and the height factor 0.9; at z = 1 they are 36
      // degrees and 0.6.
      const float h = 1.6f * (1.6f + RandomUnitF()) * 0.7f * size * (1 - 0.4f * z * z);
      const float width = 0.002f + 0.018f * RandomUnitF();
      SpawnStreakSpark(position, WithAlpha(k.needle, alpha), sign * D3DX_PI / 5 * z * z, pivot, needleLife, h, width,
                       0);
    }
  }
  return t < life - kTailTime;
}

CEffect* CreateRotateAttack(const EffectRequest& r) {
  const float s = r.scale;
  SpawnGroundRings(r.position, 2 * s, 0x64C86432u);
  NoteEffect(new (std::nothrow) CRotateAttack(r.position, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, s / 3, s));
  Cues({"ef060", "ef073", "ef704", "ef810"});
  Cues({"ef810"}, 0.3);
  return nullptr;
}

namespace {

// Runs the single attack first and adds one about twice as large on the same centre, so a change
// to CreateRotateAttack shows here too. The cue at 0.6 s continues those at 0 and 0.3 s.
CEffect* CreateRotateAttackDouble(const EffectRequest& r) {
  CreateRotateAttack(r);
  const float s = r.scale;
  NoteEffect(
      new (std::nothrow) CRotateAttack(r.position, 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, 1.3, 0.7f * s, 1.5f * s));
  Cues({"ef810"}, 0.6);
  Cues({"ef933"});
  return nullptr;
}

CEffect* CreateRotateAttackBeam(const EffectRequest& r) {
  CreateRotateAttackDouble(r);
  // The blue beam (its bolts keep their own texture) spirals out over 20/14 of the scale.
  NoteEffect(new (std::nothrow) CThunderBeam(r.position, 0, 1, true, 1.0, 0.35f, 20 * r.scale / 14), "beam_00");
  Cues({"ef146b", "ef153", "ef931", "ef803"});
  return nullptr;
}

// The blue whirl with a thunder ball and thirty short bolts running out from the centre,
// starting at random within the first 0.8 s.
CEffect* CreateLightningSlash(const EffectRequest& r) {
  const D3DXVECTOR3 A = r.position;
  const float s = r.scale;
  SpawnGroundRings(A, 2 * s, 0x646464C8u);
  NoteEffect(new (std::nothrow) CRotateAttack(A, 0xC83232C8u, 0xC83241C8u, 0xC83232C8u, 1.3, s / 3, s));
  NoteEffect(new (std::nothrow) CThunderBall(A, true, 1.5, 0.9f * s, 0.7f));
  for (int i = 0; i < 30; ++i) {
    RunningBolt bolt;
    bolt.life = 0.2 + 0.15 * RandomUnitF();
    bolt.jitter = (0.1f + 0.1f * RandomUnitF()) * s;
    bolt.width = (0.03f + 0.03f * RandomUnitF()) * s;
    bolt.segments = 20;
    bolt.tail = 0.4f;
    bolt.texture = "thunder_00";
    bolt.depthTest = false;
    // Each bolt ends at twice the scale from the centre, and C shifts its midpoint off the
    // straight line. At scale 3 the end is 6 away and the shift 0.75 to 1.
    const D3DXVECTOR3 B = A + RandomDirection() * (2 * s);
    const D3DXVECTOR3 C = (A + B) * 0.5f + RandomInShell(s / 4, s / 3);
    bolt.delay = 0.8 * Uniform52();
    SpawnRunningBolt(A, C, B, bolt);
  }
  Cues({"ef060", "ef073", "ef704", "ef810"});
  Cues({"ef810"}, 0.3);
  Cues({"ef810"}, 0.6);
  Cues({"ef933", "ef153", "ef930b"});
  return nullptr;
}

CEffect* CreateRotateBlow(const EffectRequest& r) {
  const float s = r.scale;
  SpawnGroundRings(r.position, 3.75f * s, 0x646464C8u);
  NoteEffect(new (std::nothrow) CRotateBlow(r.position, true, 0.9, s / 3, s));
  Cues({"se909", "ef933", "ef044", "ef703", "ef061", "ef810"});
  Cues({"ef810"}, 0.3);
  return nullptr;
}

// An upright streak at `at` turned to face the camera, not yet entered.
CPrimitive* RisingStreak(const D3DXVECTOR3& at, const D3DXVECTOR2& size, D3DCOLOR colour, double life) {
  return new (std::nothrow)
      CPrimitive(life, SBillboardParam(0, at, size, colour, {0, 0, 1, 1}), 5, D3DXVECTOR3(0, 1, 0), true, true);
}

// A red rotate blow throwing two rings of streaks upwards over its first 0.8 s.
CEffect* CreateRisingBlow(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float s = r.scale;
  SpawnGroundRings(P, 3.75f * s, 0x64C86432u);
  NoteEffect(new (std::nothrow) CRotateBlow(P, false, 0.9, s / 3, s));
  for (int i = 0; i < 40; ++i) {
    const float a = RandomUnitF() * 2 * D3DX_PI;
    const float radius = s - 0.5f * s * RandomUnitF();
    const D3DXVECTOR3 q = P + D3DXVECTOR3(std::cos(a) * radius, 0, std::sin(a) * radius);
    CPrimitive* streak = RisingStreak(q, {0.03f * s, 0.25f * s}, 0xC8C83232u, 0.5);
    const double delay = 0.8 * Uniform52();
    if (!streak) continue;
    streak->depthTest = false;
    SetSizeTrack(streak, {0.03f * s, 0.5f * s}, EaseLinear);
    SetPositionTrack(streak, q + D3DXVECTOR3(0, 6 * s, 0), EaseLinear);
    SetAlphaEnvelope(streak, 0.2f, 0.7f);
    // A negative clock holds the streak back for its delay, which spreads the starts over 0.8 s.
    streak->time = -delay;
    EnterPiece(streak, "ball_03");
  }
  for (int i = 0; i < 40; ++i) {
    const double life = 0.3 + 0.15 * Uniform52();
    const float w = (0.02f + 0.04f * RandomUnitF()) * 0.5f * s;
    const float h = (0.8f + 0.8f * RandomUnitF()) * 0.5f * s;
    const float a = RandomUnitF() * 2 * D3DX_PI;
    // This ring is wider than the first but rises less: radius 0.7 to 1.4 scales against 0.5 to 1,
    // climb 3 to 4.5 against 6.
    const float radius = 1.4f * s - 0.7f * s * RandomUnitF();
    const D3DXVECTOR3 q = P + D3DXVECTOR3(std::cos(a) * radius, 0, std::sin(a) * radius);
    const float k = 0.6f + 0.4f * RandomUnitF();
    // Adding 0.5 rounds to the nearest step: 0.75 gives 191.75, cut to 191. The first branch caps
    // a k of 1 or more at 255.
    const int alpha = k >= 1 ? 255 : static_cast<int>(k * 255 + 0.5f);
    CPrimitive* streak = RisingStreak(q, {w, h}, WithAlpha(0xC85032u, alpha), life);
    const float rise = (3 + 1.5f * RandomUnitF()) * s;
    const double delay = 0.8 * Uniform52();
    if (!streak) continue;
    SetPositionTrack(streak, q + D3DXVECTOR3(0, rise, 0), EaseLinear);
    SetAlphaEnvelope(streak, 0.2f, 0.8f);
    streak->time = -delay;
    EnterPiece(streak, "effect06");
  }
  Cues({"se909", "ef933", "ef044", "ef703", "ef061", "ef810"});
  Cues({"ef810"}, 0.3);
  Cues({"ef931", "ef077"});
  return nullptr;
}

}  // namespace

// Several ids share a creator, so a change to CreateRotateBlow reaches 13809, 20440 and 20441
// together.
void RegisterWhirlHitEffects() {
  static const EffectRegistration kEntries[] = {
      {13786, &CreateRotateAttack, false},     {20070, &CreateRotateAttack, false},
      {20071, &CreateRotateAttackDouble, false}, {20072, &CreateRotateAttackBeam, false},
      {13806, &CreateLightningSlash, false},   {13809, &CreateRotateBlow, false},
      {20440, &CreateRotateBlow, false},       {20441, &CreateRotateBlow, false},
      {13792, &CreateRisingBlow, false},       {20442, &CreateRisingBlow, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
