/*
 * Builds short hit bursts out of textured cylinders, flat quads and billboards, which get their
 * tracks for size, angle and alpha once, when made, and then run by themselves. CSkillHit10 emits
 * such pieces along its direction while its clock runs, whereas CSkillHit1 makes its whole burst
 * in one update. The Create functions place these effects or bare pieces and add the sounds, and
 * the small wrappers near the end fit them to the effect table. CMachineGun differs in keeping its
 * rectangle to itself: Update advances it and GetOutlineRects hands it out. Delays are given as
 * negative clocks, set once the piece has been made.
 */
#include "effects/cone_hits.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/thrust_hits.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kStream = 0.35;  // the hit's stream time

D3DXCOLOR Rgb(int r, int g, int b) { return D3DXCOLOR(r / 255.0f, g / 255.0f, b / 255.0f, 1); }

// Model colours carry only the top and bottom alpha; the gradient gives the vertex colours.
D3DCOLOR AlphaOnly(int alpha) { return WithAlpha(0xFFFFFFu, alpha); }

// A flat quad turned onto `normal`, growing from nothing to `size` along the square root.
void SpawnFacingRing(const char* texture, const D3DXVECTOR3& at, const D3DXVECTOR3& normal, float rotation,
                     D3DCOLOR colour, double life, float size, float in, float out) {
  auto* q = new (std::nothrow) CPrimitive(life, SBillboardParam(rotation, at, {0, 0}, colour, {0, 0, 1, 1}), 5,
                                          normal, true);
  if (!q) return;
  SetSizeTrack(q, {size, size}, EaseSqrt);
  SetAlphaEnvelope(q, in, out);
  EnterPiece(q, texture);
}

// The ring pair and the wide ring the circle and ring creators end with.
void SpawnRingPairAndWide(const D3DXVECTOR3& p, float s) {
  // The second ring repeats the first 0.08 s later, and the white one is twice as large: s = 5
  // asks for 10, 10 and 20.
  SpawnOrientedRing("circle_11", p, 2 * s, 0x64C86432u, nullptr, 0.4);
  SpawnOrientedRing("circle_11", p, 2 * s, 0x64C86432u, nullptr, 0.4, 0.08);
  SpawnOrientedRing("circle_04", p, 4 * s, 0x64FFFFFFu, nullptr, 0.4);
}

}  // namespace

void PlaySkillCues(std::initializer_list<const char*> names, double delay) {
  for (const char* name : names) PlaySoundCue(name, 100, delay);
}

void FadeModel(CEffectModel* m, float in, float out) {
  SetChannel(m->alphaChannel, TweenFloatEnvelope, EaseLinear, in, out);
}

// ---- Skill hit 10 ----

CSkillHit10::CSkillHit10(const D3DXVECTOR3& p, const D3DXVECTOR3& d, float s)
    : CSpellEffect(EffectLayerLogic, 0.0), direction(d), reach(12 * s), size(s) {
  position = p;
  for (int i = 0; i < 2; ++i) {
    bool failed = false;
    // Only x and z open, from 0 to reach, while y stays at -2, so the cone widens without changing
    // its length. A cone that could not be made is skipped and the hit goes on.
    CEffectModel* m = MakeCylinder({p + 0.8f * d, {0, -2, 0}, 0, AlphaOnly(100), AlphaOnly(50), {0, 0, 4, 1}, 0.42,
                                    1.4f, 16, 0.1f, "effect06"},
                                   d, &failed);
    if (!m) continue;
    SetChannel(m->scaleChannel, TweenVec3, EaseSqrt, D3DXVECTOR3(reach, -2, reach));
    // Both cones draw their own random turn of up to 45 degrees; the sign makes them twist against
    // each other.
    const float turn = RandomUnitF() * D3DX_PI / 4;
    SetChannel(m->angleChannel, TweenFloat, EaseLinear, i == 0 ? turn : -turn);
    m->model.SetColorGradient(EaseLinear, Rgb(200, 50, 50), Rgb(255, 255, 255));
    // The two numbers are shares of the life, not seconds: with a life of 0.42 s the cone is fully
    // in at 0.126 s and starts to fade at 0.168 s.
    FadeModel(m, 0.3f, 0.4f);
    NoteEffect(m, "effect06");
  }
  PlaySkillCues({"se910", "se911", "ef060", "ef073", "ef704"});
}

bool CSkillHit10::Update(double step) {
  const double t = time;
  const double e = GroupStep(*this, step);
  const D3DXVECTOR3 d = direction;
  // The k-th piece of an emission: its progress along the stream and its point there.
  auto progress = [&](int k, double offset) {
    // t - e goes back to the start of this step, so several pieces due in one long step are spread
    // along the path instead of piling up at one point. With t - e = 0.1, k = 1 and an offset of
    // 0.08 the result is 0.18 / 0.35, about 0.51. The min keeps it at 1 or below, which the square
    // roots of 1 - f below depend on.
    return static_cast<float>(std::min(kStream, (t - e) + k * offset) / kStream);
  };
  // The stream stops at nine tenths of the reach: size 1 gives a reach of 12 and a last point 10.8
  // from the hit.
  auto point = [&](float f) { return position + d * (0.9f * reach * f); };
  // 1. Cones and rings.
  for (int k = 0, n = EmitTicks(*this, 0.08, step); k < n; ++k) {
    const float f = progress(k, 0.08), g = 1 - f;
    const D3DXVECTOR3 P = point(f);
    bool failed = false;
    CEffectModel* m = MakeCylinder({P, {0, -1, 0}, RandomAngle(), AlphaOnly(100), AlphaOnly(150), {0, 0, 6, 1}, 0.37,
                                    1.0f, 16, 0.4f, "effect06"},
                                   d, &failed);
    // A reported failure ends the whole hit here, unlike in the constructor; a null model without
    // one only loses the cone, and the ring below is still made.
    if (failed) return false;
    if (m) {
      // Later cones open less wide, by the square root of what is left of the stream: at f = 0.75
      // the width is half the reach.
      const float w = reach * std::sqrt(g);
      SetChannel(m->scaleChannel, TweenVec3, EaseSqrt, D3DXVECTOR3(w, -1, w));
      m->model.SetColorGradient(EaseLinear, Rgb(30, 145, 255), Rgb(255, 255, 255));
      FadeModel(m, 0.35f, 0.4f);
      NoteEffect(m, "effect06");
    }
    // The ring sits a little behind its cone, and 7.2 * size is 0.6 of the reach, so it shrinks
    // along the stream in step with the cone.
    SpawnFacingRing("circle_11", P - d * (0.2f * size), d, 0, 0xC83232C8u, 0.37, 7.2f * size * std::sqrt(g), 0.35f,
                    0.4f);
  }
  // 2. Wind swirls.
  for (int k = 0, n = EmitTicks(*this, 0.015, step); k < n; ++k) {
    const float f = progress(k, 0.01), g = 1 - f;
    const float rotation = RandomAngle();
    const unsigned alpha = RandomRangeU(100, 150);
    // Swirls born later also live shorter: 0.3 to 1 s at the start of the stream, 0.15 to 0.5 s at
    // f = 0.75.
    const double life = std::sqrt(g) * (0.3 + 0.7 * Uniform());
    SpawnFacingRing("wind_00", point(f), d, rotation, WithAlpha(0xC83232u, static_cast<int>(alpha)), life,
                    0.75f * reach, 0.2f, 0.45f);
  }
  // 3. The burst pair at the hit point, while the clock is below 0.3 s.
  if (t < 0.3) {
    for (int k = 0, n = EmitTicks(*this, 0.08, step); k < n; ++k) {
      bool failed = false;
      CEffectModel* m = MakeCylinder({position, {0.35f * reach, 0, 0.35f * reach}, RandomAngle(), AlphaOnly(50),
                                      AlphaOnly(100), {0, 0, 3, 0.8f}, 0.29, 1.0f, 16, 1.0f, "effect01"},
                                     d, &failed);
      if (m) {
        // The cylinder starts as a flat disc 0.35 of the reach wide and closes into a spike twice
        // the reach long, while its texture window narrows from three repeats to one.
        SetChannel(m->scaleChannel, TweenVec3, EaseSqrt, D3DXVECTOR3(0, 2 * reach, 0));
        SetChannel(m->windowChannel, TweenVec4, EaseSqrt, D3DXVECTOR4(0, 0, 1, 1));
        m->model.SetColorGradient(EaseLinear, Rgb(135, 205, 235), Rgb(200, 80, 50));
        FadeModel(m, 0.3f, 0.6f);
        NoteEffect(m, "effect01");
      }
      SpawnFacingRing("circle_11", position, d, 0, 0x64C89664u, 0.29, 0.4f * reach, 0.2f, 0.3f);
    }
  }
  // 4. Sparks round the stream point.
  for (int k = 0, n = EmitTicks(*this, 0.045, step); k < n; ++k) {
    // The eight sparks of a tick share one stream point and differ in direction, distance, size
    // and life.
    const D3DXVECTOR3 P = point(progress(k, 0.08));
    for (int i = 0; i < 8; ++i) {
      const float v = RandomUnitF();
      const double u = Uniform();
      SpawnSkillSpark(P, 0xFFC86432u, 0.5f * reach, 0.25f + 0.1f * v, true, 0.2 + 0.15 * u);
    }
  }
  // Tested after the emissions, so the update that passes 0.35 s still emits its pieces, any that
  // fall beyond the end being held there by the clamp in progress.
  return t < kStream;
}

CBillboard* SpawnSkillSpark(const D3DXVECTOR3& centre, D3DCOLOR colour, float distance, float size, bool depthTest,
                            double life) {
  // Whatever alpha the caller's colour carries is replaced here, so a colour given as plain RGB
  // works as well as one with alpha.
  const unsigned alpha = RandomRangeU(128, 255);
  CBillboard* q = NewBillboard(centre, {size, size}, 0, WithAlpha(colour, static_cast<int>(alpha)), life);
  if (!q) return nullptr;
  const char* texture = (RandomMod(2) & 1) == 0 ? "ball_03" : "ball_05";
  const D3DXVECTOR3 D = RandomDirection();
  const float u = RandomUnitF();
  SetPositionTrack(q, centre + D * (distance * (0.8f + 0.4f * u)), EaseSqrt);
  SetAlphaEnvelope(q, 0.4f, 0.65f);
  // The spark starts out transparent, to match an envelope that brings it in over the first 0.4 of
  // its life.
  q->colour = WithAlpha(q->colour, 0);
  q->depthTest = depthTest;
  return EnterPiece(q, texture);
}

// ---- Creators of skill hit 10 and the cone burst ----

void CreateSkillBurst(const D3DXVECTOR3& p, float s) {
  for (int i = 0; i < 3; ++i) {
    const double delay = 0.05 * i;
    bool failed = false;
    CEffectModel* m = MakeCylinder({p, {0, 1.6f * s, 0}, RandomAngle(), AlphaOnly(50), AlphaOnly(100), {0, 0, 3, 0.8f},
                                    0.4, 1.0f, 16, 1.0f, "effect01"},
                                   kUp, &failed);
    if (m) {
      // The column begins as a line of height 1.6 * s and ends 0.4 * s wide and 0.2 * s high: the
      // opposite course to the cylinders at the hit point in CSkillHit10::Update.
      SetChannel(m->scaleChannel, TweenVec3, EaseLinear, D3DXVECTOR3(0.4f * s, 0.2f * s, 0.4f * s));
      SetChannel(m->windowChannel, TweenVec4, EaseSqrt, D3DXVECTOR4(0, 0, 1, 1));
      m->model.SetColorGradient(EaseLinear, Rgb(135, 205, 235), Rgb(200, 80, 50));
      FadeModel(m, 0.3f, 0.6f);
      // The negative clock holds the piece back until it reaches zero, so the three columns start
      // at 0, 0.05 and 0.1 s. The quad below gets the same delay and so starts with its column.
      m->time = -delay;
      NoteEffect(m, "effect01");
    }
    if (CPrimitive* q = NewFlatQuad(p, {0, 0}, 0, 0x64C89664u, 0.29)) {
      SetSizeTrack(q, {0.5f * s, 0.5f * s}, EaseSqrt);
      SetAlphaEnvelope(q, 0.2f, 0.3f);
      q->time = -delay;
      EnterPiece(q, "circle_11");
    }
  }
  for (int i = 0; i < 2; ++i)
    if (CEffectModel* m = SpawnRingModel(p, 0x506464C8u, 0x64C85032u, 1.5f * s, 1.0f, 0.7)) m->time = -0.07 * i;
  for (int i = 0; i < 2; ++i) {
    auto* smoke = new (std::nothrow) CSmoke(p + D3DXVECTOR3(0, s / 16, 0), s / 2, 0x78F0F0F0u, nullptr, 0.012, 1.0f, 0.0f);
    if (smoke) smoke->time = 0.2;  // its first 0.2 s are skipped
    NoteEffect(smoke, "smoke");
  }
  PlaySkillCues({"se910", "ef060", "ef073"});
}

void CreateSkillBurstRings(const D3DXVECTOR3& p, float s) {
  CreateSkillBurst(p, s);
  SpawnRingPairAndWide(p, s);
}

void CreateSkillHit10(const D3DXVECTOR3& p, float s, double delay) {
  for (int i = 0; i < 2; ++i) SpawnOrientedRing("circle_04", p, 2 * s, 0x64FFFFFFu, nullptr, 0.4, 0.08 * i + delay);
  // The size passed is a tenth of s, which makes the reach 1.2 * s.
  if (auto* hit = new (std::nothrow) CSkillHit10(p, kUp, 0.1f * s)) {
    // This holds back the stream, but the constructor has already made the two opening cones and
    // played the five cues, so those do not wait for the delay.
    hit->time = -delay;
    NoteEffect(hit);
  }
}

void CreateSkillHit10Rings(const D3DXVECTOR3& p, float s) {
  CreateSkillHit10(p, s, 0);
  SpawnRingPairAndWide(p, s);
}

void CreateSkillHit10Circle(const D3DXVECTOR3& p, float s) {
  for (int i = 0; i < 6; ++i) {
    // The outer six stand 60 degrees apart on a circle of radius s in the horizontal plane, at 0.7
    // of the size, and their streams start 0.3 s after the one in the middle.
    const float a = static_cast<float>(i * D3DX_PI / 3);
    CreateSkillHit10(p + D3DXVECTOR3(std::cos(a) * s, 0, std::sin(a) * s), 0.7f * s, 0.3);
  }
  CreateSkillHit10(p, s, 0);
  PlaySkillCues({"ef933"});
  // These cues are late by the same 0.3 s as the outer streams; change the two delays together.
  PlaySkillCues({"ef933", "ef073", "ef704"}, 0.3);
  SpawnRingPairAndWide(p, s);
}

// ---- Skill hit 1 ----

CSkillHit1::CSkillHit1(const D3DXVECTOR3& p, float k) : CSpellEffect(EffectLayerLogic, 0.0), radius(7 * k) {
  position = p;
  // CreateSkillHit1 passes k = 0.15 * s, so the ring model appears from an s of about 16.7
  // upwards.
  if (k >= 2.5f) SpawnFacingRingModel(p, 0xA06464C8u, 0xC8C86432u, 30 * k, 1.0f, 0.7);
}

bool CSkillHit1::Update(double) {
  const float R = radius;
  // Two cones opening towards the camera, spinning opposite ways.
  for (int i = 0; i < 2; ++i) {
    bool failed = false;
    // The axis is the view direction at this moment, read when the cones are built. The second
    // colour has zero alpha, so a cone fades out along its length.
    CEffectModel* m = MakeCylinder({position, {0.3f * R, 0, 0.3f * R}, RandomAngle(), colour, WithAlpha(colour, 0),
                                    {0, 0, 5, 0.75f}, 0.25, 1.0f, 16, 0.3f, "effect06"},
                                   g_effectView.direction, &failed);
    // Leaving here also drops the flash, sparks and blades that follow, since the effect ends with
    // its first update.
    if (failed) return false;
    if (!m) continue;
    SetChannel(m->angleChannel, TweenFloatRate, EaseLinear, (i == 0 ? -1 : 1) * D3DX_PI / 10);
    SetChannel(m->scaleChannel, TweenVec3, EaseSqrt, D3DXVECTOR3(R, 0, R));
    FadeModel(m, 0.2f, 0.6f);
    m->depthTest = 0;
    NoteEffect(m, "effect06");
  }
  if (CBillboard* q = NewBillboard(position, {0, 0}, 0, colour, 0.25)) {
    SetSizeTrack(q, {0.6f * R, 0.6f * R}, EaseFourthRoot);
    SetAlphaEnvelope(q, 0.2f, 0.65f);
    q->depthTest = false;
    EnterPiece(q, "circle_18");
  }
  for (int i = 0; i < 10; ++i) {
    const float v = RandomUnitF();
    const double u = Uniform52();
    // sparkColour carries no alpha of its own; SpawnSkillSpark supplies a random one.
    SpawnSkillSpark(position, sparkColour, R, 0.3f + 0.2f * v, false, 0.4 + 0.1 * u);
  }
  const float c = RandomAngle();
  for (int b = 0; b < 5; ++b) {
    // Five blades, 72 degrees apart, from one shared random start angle, so the star keeps its
    // shape but not its orientation.
    CBillboard* q = NewBillboard(position, {0.3f, 0}, c + 2 * D3DX_PI * b / 5, WithAlpha(colour, 255), 0.3);
    if (!q) continue;
    q->pivot = {0, 0.8f};
    SetSizeTrack(q, {0.3f, 1.1f * R}, EaseSquare);
    // The pivot moves on the same square curve as the length, so both reach their end values
    // together; a different easing would pull the blades out of step.
    SetChannel(q->pivotChannel, TweenVec2, EaseSquare, D3DXVECTOR2(0, 1.2f));
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    q->depthTest = false;
    EnterPiece(q, "ball_05");
  }
  return false;
}

void CreateSkillHit1(const D3DXVECTOR3& p, float s) {
  SpawnHitStreaks(p, 0xC8C86432u, 0.2f, s, 1.0, 0);
  NoteEffect(new (std::nothrow) CSkillHit1(p, 0.15f * s));
  PlaySkillCues({"ef044", "ef073"});
}

// ---- Machine gun ----

CMachineGun::CMachineGun(const D3DXVECTOR3& p, float reach, double l, double startTime, float s, float thickness)
    : CSpellEffect(5, startTime, false), life(l), side(s) {
  position = p;
  // The measuring rectangle: never drawn, it only animates and measures.
  SBillboardParam start(0, p, {0, thickness}, 0xC8FFFFFFu, {0, 0, 1, 1});
  // The pivot is set against the shot's side, so that the rectangle grows to that side instead of
  // evenly about the muzzle.
  start.pivot = {-side, 0};
  if (auto* q = new (std::nothrow) CBillboard(life, start, 5)) {
    // The rectangle and the bullet below share the linear easing, the life and the reach, which
    // keeps them level when the start time is 0.
    SetSizeTrack(q, {reach, thickness}, EaseLinear);
    billboard.reset(q);
  }
  // The bullet flies at once, whatever the start time.
  if (CBillboard* q = NewBillboard(p, {thickness, thickness / 4}, 0, 0xC8C86432u, life)) {
    // side multiplies the distance as well as giving its direction, so a value of 1 or -1 moves
    // the bullet exactly by reach.
    SetPositionTrack(q, p + D3DXVECTOR3(side * reach, 0, 0), EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.9f);
    q->depthTest = false;
    EnterPiece(q, "ball_03");
  }
  PlaySkillCues({"ef044"});
}

bool CMachineGun::Update(double step) {
  // Without its rectangle the shot has nothing to measure and ends at once; the bullet is a
  // separate piece and flies on.
  if (!billboard) return false;
  const double e = GroupStep(*this, step);
  if (time >= life) return false;
  return billboard.Advance(e);
}

void CMachineGun::GetOutlineRects(std::vector<float>* out) const {
  if (!billboard || !out) return;
  float r[4];
  billboard->GetRect(r);
  // h may have either sign, and the trimming works both ways: a top of 0 and bottom of 10 give 2
  // and 8, a top of 10 and bottom of 0 give 8 and 2.
  const float top = r[1], bottom = r[3], h = bottom - top;
  const float middle = (r[0] + r[2]) / 2;
  const float left = side < 0 ? middle : r[0], right = side < 0 ? r[2] : middle;
  out->insert(out->end(), {left, top + 0.2f * h, right, bottom - 0.2f * h});
}

CEffect* CreateMachineGun(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float s = r.scale;
  for (const char* texture : {"hit1", "shine_00"}) {
    const float rotation = RandomUnitF() * 2 * D3DX_PI;
    if (CBillboard* q = NewBillboard(P, {0, 0}, rotation, 0xFFFF5032u, 0.25)) {
      SetSizeTrack(q, {s, s}, EaseFourthRoot);
      SetAlphaEnvelope(q, 0.2f, 0.65f);
      q->depthTest = false;
      EnterPiece(q, texture);
    }
  }
  for (int i = 0; i < 5; ++i) {
    const double u = Uniform52();
    const float v = RandomUnitF();
    SpawnSkillSpark(P, 0xC8C85032u, s, 0.1f + 0.1f * v, false, 0.25 + 0.1 * u);
  }
  if (CBillboard* q = NewBillboard(P, {3 * s, 3 * s}, 0, 0x46C85032u, 0.25)) {
    SetAlphaEnvelope(q, 0.05f, 0.7f);
    q->depthTest = false;
    EnterPiece(q, "ball_02");
  }
  // The flash pieces above run on their own; just the shot goes back to the requester, with param1
  // as its reach and a quarter of the scale as its thickness.
  return NoteEffect(new (std::nothrow) CMachineGun(P, r.param1, 0.25, r.time, r.direction, s / 4));
}

namespace {

// The comma runs the creator and then yields null, since these bursts leave the requester no
// effect to hold.
CEffect* Burst(const EffectRequest& r) { return CreateSkillBurst(r.position, r.scale), nullptr; }
CEffect* BurstRings(const EffectRequest& r) { return CreateSkillBurstRings(r.position, r.scale), nullptr; }
CEffect* Hit10(const EffectRequest& r) { return CreateSkillHit10(r.position, r.scale, 0), nullptr; }
CEffect* Hit10Rings(const EffectRequest& r) { return CreateSkillHit10Rings(r.position, r.scale), nullptr; }
CEffect* Hit10Circle(const EffectRequest& r) { return CreateSkillHit10Circle(r.position, r.scale), nullptr; }
CEffect* Hit1(const EffectRequest& r) { return CreateSkillHit1(r.position, r.scale), nullptr; }

}  // namespace

void RegisterConeHitEffects() {
  // The flag is true for the one creator here that returns an effect; the wrappers return null.
  // Two of the numbers share the circle creator.
  static const EffectRegistration kEntries[] = {
      {13784, &Burst, false},       {20010, &BurstRings, false},  {13785, &Hit10, false},
      {20011, &Hit10Rings, false},  {2502, &Hit10Circle, false},  {20012, &Hit10Circle, false},
      {13789, &Hit1, false},        {13815, &CreateMachineGun, true},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
