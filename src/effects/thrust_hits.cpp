/*
 * Builds the flashes of thrust hits from textured cylinders, oriented quads, chips and streak
 * sparks. Creators read a request, scatter one-shot pieces and start controllers on the logic
 * layer, whose Update releases further pieces as the clock passes set times. Both controllers
 * subtract GroupStep from the clock to find where the step began, and that interval drives one-off
 * stages and tick counts alike. A negative clock serves as a start delay, and cues get the same
 * delay where sound and picture must meet. Pieces carry their own tracks and lives, so they can
 * run on after their controller has ended.
 */
#include "effects/thrust_hits.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/thunder.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

// `cone` and `ring` serve as RGB sources, since WithAlpha sets their alpha at each use; `ring` is
// stored with alpha 0. `tailQuad` is used as it stands, with alpha 100. D3DXCOLOR channels run
// from 0 to 1, hence the divisions by 255.
struct ThrustPalette {
  D3DCOLOR cone;         // opening cones and tail cylinders
  D3DCOLOR ring;         // running rings (RGB)
  D3DXCOLOR coneEnd;     // end of the opening cones' gradient
  D3DXCOLOR tail;        // the tail cylinders
  D3DCOLOR tailQuad;     // the tail's ring quad
};
// The cool cone and tail are the same blue, 135, 205, 235, once packed and once as fractions;
// change both to keep them matched.
const ThrustPalette kThrustCool{0xFF87CDEBu, 0x6464C8u, D3DXCOLOR(50 / 255.0f, 50 / 255.0f, 200 / 255.0f, 0),
                    D3DXCOLOR(135 / 255.0f, 205 / 255.0f, 235 / 255.0f, 1), 0x646464C8u};
const ThrustPalette kThrustWarm{0xFFFF6446u, 0xC86432u, D3DXCOLOR(200 / 255.0f, 50 / 255.0f, 50 / 255.0f, 0),
                    D3DXCOLOR(200 / 255.0f, 80 / 255.0f, 50 / 255.0f, 1), 0x64C89664u};

void SetScaleTrack(CEffectModel* m, const D3DXVECTOR3& to, easing_t ease) {
  SetChannel(m->scaleChannel, TweenVec3, ease, to);
}

void SetModelFade(CEffectModel* m, float fadeIn, float fadeOut) {
  SetChannel(m->alphaChannel, TweenFloatEnvelope, EaseLinear, fadeIn, fadeOut);
}

}  // namespace

// Null has two causes: a failed allocation leaves `failed` untouched, a geometry failure sets it.
// The flag is never cleared here, so callers must start it at false. A texture that does not load
// is tolerated and the cylinder is returned without it.
CEffectModel* MakeCylinder(const Cylinder& c, const D3DXVECTOR3& axis, bool* failed) {
  SEffectModelParam start;
  start.position = c.position;
  start.scale = c.scale;
  start.angle = c.angle;
  start.top = c.top;
  start.bottom = c.bottom;
  start.window = c.window;
  auto* m = new (std::nothrow) CEffectModel(start, 5, c.life);
  if (!m) return nullptr;
  // Cylinder lists top radius, columns, base radius, but CreateCylinder takes the columns first.
  // In the brace lists below, "0.3, 0.1f, 16, 1.4f" is life, top radius, columns, base radius.
  if (!KeepModel(m, m->model.CreateCylinder(c.columns, c.topRadius, c.bottomRadius))) {
    *failed = true;
    return nullptr;
  }
  D3DTexture* texture = nullptr;
  if (LoadEffectTexture(&texture, c.texture)) {
    m->SetTexture(texture);
    ReleaseHeldTexture(texture);
  }
  m->axisMode = 1;
  m->axis = axis;
  return m;
}

CHitThrust2::CHitThrust2(const D3DXVECTOR3& p, const D3DXVECTOR3& a, bool c, float s)
    : CHitThrust2(p, a, c, s, true) {}

// The cue flag is all that separates CHitThrust2 from CHitThrust3; both run the same Update.
CHitThrust2::CHitThrust2(const D3DXVECTOR3& p, const D3DXVECTOR3& a, bool c, float s, bool cues)
    : CSpellEffect(EffectLayerLogic, 0.0), axis(a), size(s), cool(c) {
  position = p;
  LoadTextures({"ball_02", "explo_00", "circle_11", "effect06", "effect09"});
  if (cues) Cues({"ef704", "ef933"});
}

bool CHitThrust2::Update(double step) {
  const ThrustPalette& k = cool ? kThrustCool : kThrustWarm;
  // The step covers previous to t. A step from 0 to 0.0167 crosses 0.005 and makes the cones; the
  // next begins at 0.0167 and cannot, so they appear once at any frame rate.
  const double t = time, previous = t - GroupStep(*this, step);
  const float L = size;
  const D3DXVECTOR3 S = position, D = axis;
  bool failed = false;
  // Opening cones, in the call in which the clock first reaches 0.005 s.
  if (t >= 0.005 && previous < 0.005) {
    for (int i = 0; i < 2; ++i) {
      const D3DCOLOR cone = WithAlpha(k.cone, 100);
      CEffectModel* m = MakeCylinder(
          {S - 2.25f * D, {0, 3, 0}, 0, cone, cone, {0, 0.01f, 2, 1}, 0.3, 0.1f, 16, 1.4f, "effect06"}, D, &failed);
      // A geometry failure ends the whole hit, while a null without it costs just this cone.
      if (failed) return false;
      if (!m) continue;
      SetScaleTrack(m, {2 * L, 3, 2 * L}, EaseSqrt);
      // The two cones twist in opposite directions, each by its own random part of 45 degrees.
      SetChannel(m->angleChannel, TweenFloat, EaseLinear, (i == 0 ? 1 : -1) * RandomUnitF() * 45 * kDegree);
      SetModelFade(m, 0.3f, 0.4f);
      m->model.SetColorGradient(EaseLinear, D3DXCOLOR(1, 1, 1, 0), k.coneEnd);
      NoteEffect(m, "effect06");
    }
  }
  // Rings running along the axis, narrowing as they go.
  for (int n = CountTicks(0.045, t, t - previous); n > 0; --n) {
    // The clamp matters in the last step: past 0.35 s, 1 - h would be negative and the square root
    // below not a number.
    const float h = static_cast<float>(std::min(t / 0.35, 1.0));
    CEffectModel* m = MakeCylinder({S + D * (3 * L * h), {0, 2, 0}, RandomAngle(), WithAlpha(k.ring, 150),
                                    WithAlpha(k.ring, 100), {0, 0.01f, 6, 1}, 0.225, 0.4f, 20, 1.0f, "effect06"},
                                   D, &failed);
    if (failed) return false;
    if (!m) continue;
    // Halfway, at t = 0.175, h is 0.5: the ring starts 1.5 L along the axis and opens to about
    // 1.41 L. Rings made in one step share h and so the same place.
    const float B = 2 * L * std::sqrt(1 - h);
    SetScaleTrack(m, {B, 2, B}, EaseSqrt);
    SetModelFade(m, 0.35f, 0.4f);
    m->model.SetColorGradient(EaseLinear, D3DXCOLOR(1, 1, 1, 0), D3DXCOLOR(30 / 255.0f, 145 / 255.0f, 1, 0));
    NoteEffect(m, "effect06");
  }
  // Tail pieces; the limit is tested once per step.
  if (pieces < 4) {
    for (int n = CountTicks(0.035, t, t - previous); n > 0; --n) {
      // Counts ticks, whether or not a piece can be made. Entering with 3 and two ticks due leaves
      // 5.
      ++pieces;
      CEffectModel* m = MakeCylinder({S, {L, 0, L}, RandomAngle(), WithAlpha(k.cone, 50), WithAlpha(k.cone, 100),
                                      {0, 0.01f, 3, 0.8f}, 0.2, 1.0f, 16, 1.0f, "effect01"},
                                     D, &failed);
      if (failed) return false;
      if (m) {
        // The tail starts as a flat disc of width L and is drawn out to 6 L while its width
        // shrinks to nothing, which makes it a streak along the axis.
        SetScaleTrack(m, {0, 6 * L, 0}, EaseSqrt);
        SetChannel(m->windowChannel, TweenVec4, EaseSqrt, D3DXVECTOR4(0, 0, 1, 1));
        SetModelFade(m, 0.3f, 0.6f);
        m->model.SetColorGradient(EaseLinear, k.tail, k.tail);
        NoteEffect(m, "effect01");
      }
      // The quad does not depend on the cylinder: it is made even when `m` is null.
      auto* q = new (std::nothrow) CPrimitive(static_cast<double>(0.4f),
                                              SBillboardParam(0, S, {0, 0}, k.tailQuad, {0, 0, 1, 1}), 5, D, true);
      if (!q) continue;
      SetSizeTrack(q, {1.3f * L, 1.3f * L}, EaseSqrt);
      SetAlphaEnvelope(q, 0.2f, 0.3f);
      EnterPiece(q, "circle_11");
    }
  }
  // The step that passes 0.35 s still emits its pieces before it ends the hit.
  return t < 0.35;
}

void SpawnSparkRing(const EffectRequest& r) {
  for (int i = 0; i < 24; ++i) {
    // Each draw has its own statement, which fixes the order of the random numbers; as arguments
    // of one call their order would be unspecified.
    const float rotation = RandomAngle();
    const float pivot = 2.7f + 0.5f * RandomUnitF();
    const double life = 0.4 + 0.1 * Uniform52();
    const unsigned alpha = RandomRangeU(160, 240);
    // The factors 1.5 and 0.35 make 0.525, so at scale 1 a draw of 0.5 gives 2.1 * 0.525, about
    // 1.10.
    const float h = (1.6f + 0.9999999f * RandomUnitF()) * 1.5f * 0.35f * r.scale;
    const float width = 0.002f + 0.018f * RandomUnitF();
    SpawnStreakSpark(r.position, WithAlpha(0xFFFFFFu, static_cast<int>(alpha)), rotation, pivot, life, h, width,
                     0.2 * Uniform52());
  }
  Cues({"ef061", "sb006"});
}

// Uses the ranges of SpawnSparkRing but draws the length first and plays no cues, so callers add
// their own.
void SpawnSparkNeedles(const D3DXVECTOR3& point, float s) {
  for (int i = 0; i < 24; ++i) {
    const float l = (1.6f + RandomUnitF()) * 1.5f * 0.35f * s;
    const float rotation = RandomUnitF() * 2 * D3DX_PI;
    const float pivot = 2.7f + 0.5f * RandomUnitF();
    const double life = 0.4 + 0.1 * Uniform52();
    const unsigned alpha = RandomRangeU(160, 240);
    const float width = 0.002f + 0.018f * RandomUnitF();
    SpawnStreakSpark(point, WithAlpha(0xFFFFFFu, static_cast<int>(alpha)), rotation, pivot, life, l, width,
                     0.2 * Uniform52());
  }
}

namespace {

// The thrust direction of the stab creators: −(sin d, 0, cos d).
D3DXVECTOR3 StabDirection(float d) { return -DirectionVector(d); }

}  // namespace

void SpawnChipBurst(const char* texture, const D3DXVECTOR3& position, float scale, bool upright) {
  for (int i = 0; i < 12; ++i) {
    const float z = (0.1f + 0.1f * RandomUnitF()) * scale;
    const float rotation = RandomAngle();
    const double life = 0.4 + 0.1 * Uniform52();
    CBillboard* q = NewBillboard(position, {z, z}, rotation, 0xC86464C8u, life);
    const double delay = 0.2 * Uniform52();
    const float b = RandomAngle(), c = (0.8f + 0.4f * RandomUnitF()) * scale;
    // Tested after the draws, so a chip that cannot be made does not shift the random numbers of
    // the later ones.
    if (!q) continue;
    q->depthTest = false;
    q->time = -delay;
    // The upright targets form a circle of radius c whose lowest point is the start: b = 0 rises
    // by 2c, b = pi stays put. None ends below the start.
    const D3DXVECTOR3 out = upright ? D3DXVECTOR3(std::sin(b) * c, (std::cos(b) + 1) * c, 0)
                                    : D3DXVECTOR3(std::sin(b) * c, 0, std::cos(b) * c);
    SetPositionTrack(q, position + out, EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, texture);
  }
}

void CreateThrustHit(const D3DXVECTOR3& point, float scale, float d, double delay) {
  // Takes the silent variant, because the cues below must carry the same delay as the hit.
  if (auto* hit = new (std::nothrow) CHitThrust3(point, StabDirection(d), false, 0.5f * scale)) {
    hit->time = -delay;
    NoteEffect(hit);
  }
  Cues({"ef704", "ef044"}, delay);
}

namespace {

CEffect* Create13760(const EffectRequest& r) {
  SpawnSparkRing(r);
  // The axis lies along x with the sign from DirectionSign. The hit plays its own cues and is
  // returned to the requester.
  return NoteEffect(new (std::nothrow) CHitThrust2(r.position, {DirectionSign(r.direction), 0, 0}, false, r.scale / 2));
}

// Ice shards thrown out flat, then the spark ring and a cool thrust.
CEffect* Create13761(const EffectRequest& r) {
  SpawnChipBurst("ice_01", r.position, r.scale, false);
  Cues({"ef703", "ef095"});
  SpawnSparkRing(r);
  return NoteEffect(new (std::nothrow) CHitThrust2(r.position, {DirectionSign(r.direction), 0, 0}, true, r.scale / 2));
}

CEffect* CreateThrust(const EffectRequest& r) {
  CreateThrustHit(r.position, r.scale, r.direction, 0);
  return nullptr;
}

// Ten thrusts around the position, one every tenth of a second.
CEffect* CreateThrustFlurry(const EffectRequest& r) {
  // Hit and cues share the delay, so the sounds are spread too; the last thrust starts at 0.9 s.
  for (int i = 0; i < 10; ++i) CreateThrustHit(r.position + RandomDirection() * (0.5f * r.scale), r.scale, r.direction, 0.1 * i);
  return nullptr;
}

CEffect* CreateThrustHitRings(const EffectRequest& r) {
  const D3DXVECTOR3 t = StabDirection(r.direction);
  for (int i = 0; i < 2; ++i)
    if (CBillboard* q = SpawnOrientedRing("circle_11", r.position, 2 * r.scale, 0x646464C8u, &t, 0.4)) q->time = -0.08 * i;
  SpawnOrientedRing("circle_04", r.position, 4 * r.scale, 0x64FFFFFFu, &t, 0.4);
  SpawnSparkNeedles(r.position, r.scale);
  // The silent variant keeps "ef704" and "ef933" from sounding twice, as both are in the list
  // below.
  NoteEffect(new (std::nothrow) CHitThrust3(r.position, t, true, 0.5f * r.scale));
  Cues({"ef704", "ef933", "ef061", "ef806"});
  return nullptr;
}

// A lightning burst along the thrust (its volt in the effect table), then the rings.
CEffect* CreateThrustHitLightning(const EffectRequest& r) {
  EffectRequest burst{};
  burst.position = r.position;
  burst.direction = r.direction;
  burst.scale = 0.3f * r.scale;
  // This comes to twice the request's scale: at scale 1, burst.scale is 0.3 and param1 is 2.
  burst.param1 = 0.3f * r.scale * 20 / 3;
  SpawnLightningBurst(burst, true);
  return CreateThrustHitRings(r);
}

// Stone chips standing across the thrust and driven along it, chips bursting from the point,
// rings facing along the thrust, a needle flash and a warm thrust hit.
CEffect* CreateStoneThrust(const EffectRequest& r) {
  // DirectionVector is used unnegated here, so `t` is opposite to what StabDirection gives for the
  // same angle.
  const D3DXVECTOR3 p = r.position, t = DirectionVector(r.direction);
  const float s = r.scale;
  const D3DXMATRIX M = TurnYOnto(t);  // +y onto the thrust
  for (int i = 0; i < 12; ++i) {
    const float z = (0.05f - 0.03f * RandomUnitF()) * s;
    const double life = 0.4 + 0.1 * Uniform52();
    const float a = RandomUnitF() * 2 * D3DX_PI;
    const D3DXVECTOR3 ring(0.6f * s * std::cos(a), 0, 0.6f * s * std::sin(a));
    D3DXVECTOR3 o;
    // The circle is laid out flat, square to +y, and the turn makes it square to the thrust. Only
    // the rotation part of M applies to a normal, so the offset stays relative to p.
    D3DXVec3TransformNormal(&o, &ring, &M);
    const float rotation = RandomUnitF() * 2 * D3DX_PI;
    CBillboard* q = NewBillboard(p + o, {z, z}, rotation, 0xC8F08C46u, life);
    const float push = (1.2f + 1.2f * RandomUnitF()) * s;
    const double delay = 0.2 * Uniform52();
    if (!q) continue;
    q->depthTest = false;
    q->time = -delay;
    // Keeping `o` in the target makes the chips fly parallel to the thrust instead of converging
    // on its line.
    SetPositionTrack(q, p + o + push * t, EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "stone_01");
  }
  for (int i = 0; i < 12; ++i) {
    const float z = (0.07f + 0.13f * RandomUnitF()) * s;
    const double life = 0.4 + 0.1 * Uniform52();
    const float rotation = RandomUnitF() * 2 * D3DX_PI;
    CBillboard* q = NewBillboard(p, {z, z}, rotation, 0xC8F08C46u, life);
    const float b = RandomUnitF() * 2 * D3DX_PI, k = 0.8f + 0.4f * RandomUnitF();
    const double delay = 0.2 * Uniform52();
    if (!q) continue;
    q->depthTest = false;
    q->time = -delay;
    // These chips spread in the x-y plane whatever the thrust's direction.
    SetPositionTrack(q, p + D3DXVECTOR3(std::sin(b) * s * k, std::cos(b) * s * k, 0), EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "stone_01");
  }
  for (int i = 0; i < 2; ++i)
    if (CBillboard* q = SpawnOrientedRing("circle_11", p, 2 * s, 0x64C86432u, &t, 0.4)) q->time = -0.08 * i;
  SpawnOrientedRing("circle_04", p, 4 * s, 0x64FFFFFFu, &t, 0.4);
  SpawnSparkNeedles(p, s);
  NoteEffect(new (std::nothrow) CHitThrust2(p, t, false, 0.5f * s));
  Cues({"ef703", "ef095", "ef704", "ef933", "ef061", "ef806", "ef060", "ef073", "ef803"});
  return nullptr;
}

CEffect* CreateGodPower(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CGodPower(r.scale, r.position, DirectionVector(r.direction)));
  return nullptr;
}

// All entries have alpha 100. The 24 balls run through the table twice, and as it begins and ends
// with white, balls 11 and 12 (counted from 0) are both white.
constexpr D3DCOLOR kRainbow[12] = {0x64FFFFFFu, 0x6464FA14u, 0x6432C832u, 0x646464C8u, 0x643232C8u, 0x64643296u,
                                   0x64969632u, 0x64C86432u, 0x64C85032u, 0x64C83232u, 0x64C86496u, 0x64FFFFFFu};

// A shock cone opening against the direction; null when it cannot be made.
CEffectModel* ShockCone(const D3DXVECTOR3& at, const D3DXVECTOR3& scale, const D3DXVECTOR3& direction, double life) {
  // The flag is dropped here: a geometry failure costs the strike one cone and does not end it,
  // unlike in CHitThrust2.
  bool failed = false;
  CEffectModel* m = MakeCylinder(
      {at, scale, 0, 0x00FFFFFFu, 0x96FFFFFFu, {0, 0, 3, 1}, life, 1.2f, 32, 0.6f, "effect06"}, direction, &failed);
  if (!m) return nullptr;
  SetModelFade(m, 0.1f, 0.7f);
  return m;
}

}  // namespace

CGodPower::CGodPower(float s, const D3DXVECTOR3& point, const D3DXVECTOR3& d)
    : CSpellEffect(EffectLayerLogic, 0.0), size(s) {
  position = point;
  direction = d;
  // Distances below are multiples of this vector, and CHitThrust2 does not normalise its axis, so
  // the length must be 1.
  D3DXVec3Normalize(&direction, &direction);
  for (int i = 0; i < 2; ++i) {
    CEffectModel* m = ShockCone(point, {3.6f * s, -2, 3.6f * s}, direction, 0.3);
    if (!m) continue;
    SetChannel(m->positionChannel, TweenVec3, EaseSqrt, point + 0.6f * s * direction);
    // Both heights are negative, so the cone stays flipped and never passes through zero as it
    // narrows and lengthens.
    SetScaleTrack(m, {0.6f * s, -8, 0.6f * s}, EaseSqrt);
    m->time = -0.15 * i;
    NoteEffect(m, "effect06");
    // Sounds with the second cone, 0.15 s in, and is left out when that cone cannot be made.
    if (i == 1) Cues({"ef109", "ef70z"}, 0.15);
  }
}

bool CGodPower::Update(double step) {
  const double t = time, previous = t - GroupStep(*this, step);
  const float s = size;
  if (t < strikeTime) return true;
  // True just in the step that reaches strikeTime, so the strike lands once however long the step
  // is.
  if (previous < strikeTime) {
    SpawnSparkNeedles(position, s);
    NoteEffect(new (std::nothrow) CHitThrust2(position, direction, true, 0.5f * s));
    Cues({"ef044", "ef048", "ef082", "ef703", "ef931", "ef933"});
  }
  // The limit is part of the loop condition, so a long step cannot exceed 24. At 0.02 s apiece the
  // balls take about 0.48 s.
  for (int n = CountTicks(0.02, t, t - previous); n > 0 && ballsDone < 24; --n) {
    CBillboard* q = NewBillboard(position, {s, s}, 0, kRainbow[ballsDone % 12], 0.4);
    // Counted before the null test; otherwise failed allocations would keep the effect from
    // reaching its end.
    ++ballsDone;
    if (!q) continue;
    q->depthTest = false;
    SetPositionTrack(q, position + 5 * s * direction, EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "ball_02");
  }
  for (int n = CountTicks(0.1, t, t - previous); n > 0 && wavesDone < 3; --n) {
    ++wavesDone;
    // The cone starts 0.8 s ahead and is drawn back to the position as it widens. With a direction
    // of exactly +y it starts at the position and stays there.
    const D3DXVECTOR3 q = direction.y == 1 ? position : position + 0.8f * s * direction;
    CEffectModel* m = ShockCone(q, {0.8f * s, -8, 0.8f * s}, direction, 0.4);
    if (!m) continue;
    SetChannel(m->positionChannel, TweenVec3, EaseSquare, position);
    SetScaleTrack(m, {4.8f * s, -2, 4.8f * s}, EaseSquare);
    NoteEffect(m, "effect06");
  }
  // Both counts must be full; the balls normally finish last, since three waves need about 0.3 s.
  return !(ballsDone >= 24 && wavesDone >= 3);
}

void RegisterThrustHitEffects() {
  // The third field is true for the two creators that return their hit and false for those that
  // return null. Several numbers share a creator.
  static const EffectRegistration kEntries[] = {
      {13760, &Create13760, true},          {13761, &Create13761, true},
      {13793, &CreateThrust, false},        {20040, &CreateThrust, false},
      {20120, &CreateThrust, false},        {20320, &CreateThrustFlurry, false},
      {13795, &CreateThrustHitRings, false}, {20041, &CreateThrustHitRings, false},
      {20121, &CreateThrustHitRings, false}, {13796, &CreateStoneThrust, false},
      {13797, &CreateGodPower, false},
      {20042, &CreateThrustHitLightning, false}, {20122, &CreateThrustHitLightning, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
