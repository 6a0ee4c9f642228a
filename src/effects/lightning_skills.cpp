/*
 * Draws the sword skill and the lightning pillar out of funnels, flat discs, beams, streaks and
 * bolts. Both are logic effects whose Update counts ticks to release further pieces and compares
 * the clock before and after the step to fire single events. The sword skill makes all its pieces
 * that way, whereas the pillar builds beam, glows and bolts in its constructor, each already
 * delayed, and leaves only rings and funnels to Update. A delayed pillar therefore needs the same
 * delay twice: in the constructor and on its own clock.
 */
#include "effects/lightning_skills.h"

#include <cmath>
#include <new>

#include "effects/cone_hits.h"
#include "effects/effect_shared.h"
#include "effects/thrust_hits.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/lightning.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// An upright funnel (top radius 1.5, base 1.0, "effect09"), double-sided, every vertex in
// `colour` with the top alpha 0; null when it cannot be made (a failed mesh removes it).
CEffectModel* MakeFunnel(const D3DXVECTOR3& at, const D3DXVECTOR3& scale, float angle, D3DCOLOR colour,
                         const D3DXVECTOR4& window) {
  bool failed = false;
  CEffectModel* m = MakeCylinder({at, scale, angle, WithAlpha(0xFFFFFFu, 0), WithAlpha(0xFFFFFFu, (colour >> 24) & 0xFF),
                                  window, 0.4, 1.5f, 12, 1.0f, "effect09"},
                                 kUp, &failed);
  if (!m) return nullptr;
  // The transparency already sits in the two end colours of the cylinder, so the gradient carries
  // only the tint, with its alpha forced to full.
  const D3DXCOLOR c(colour | 0xFF000000u);
  m->model.SetColorGradient(EaseLinear, c, c);
  m->axisMode = 0;
  m->cull = 0;
  FadeModel(m, 0.2f, 0.8f);
  return m;
}

}  // namespace

// Expects x from 0 to 1 and is 0 at both ends, so a size track driven by it returns to its start
// value: 0.025 and 0.85 both give 0.5. Outside that range the result is negative.
float EaseFlash(double x) {
  if (x < 0.05) return static_cast<float>(x / 0.05);
  if (x <= 0.7) return 1.0f;
  return static_cast<float>((1 - x) / 0.3);
}

void SpawnLightPillar(const D3DXVECTOR3& p, float w, const char* beamTexture, D3DCOLOR discs, double life,
                      double delay, bool depthTest) {
  // The beam stands on the point and turns to face the camera about the vertical.
  SBillboardParam beam(0, p, {0, 40}, 0xA0FFFFFFu, {0.25f, 0, 0.5f, 20 / w});
  beam.pivot = {0, 1};
  if (auto* q = new (std::nothrow) CPrimitive(life, beam, 5, kUp, true, true)) {
    // The height is 40 at both ends of the track, so only the width flashes open and shut.
    SetSizeTrack(q, {w / 4, 40}, &EaseFlash);
    SetChannel(q->rectChannel, TweenVec4Rate, EaseLinear, D3DXVECTOR4(0, -5, 0, -5));
    q->depthTest = depthTest;
    q->time = -delay;
    EnterPiece(q, beamTexture);
  }
  for (int i = 0; i < 3; ++i) {
    if (CPrimitive* q = NewFlatQuad(p, {0, 0}, 0, discs, life)) {
      // Each disc is 1.2 times the one before: w = 2 gives 2, 2.4 and 2.88. Stacked on one point,
      // they make the glow brightest in the middle.
      const float z = w * static_cast<float>(std::pow(1.2, i));
      SetSizeTrack(q, {z, z}, &EaseFlash);
      q->depthTest = depthTest;
      q->time = -delay;
      EnterPiece(q, "ball_02");
    }
  }
}

void SpawnPillarFunnel(const D3DXVECTOR3& p, float w, D3DCOLOR colour, bool depthTest) {
  // Drawn once and kept, because the turn below must end relative to the same angle it starts
  // from.
  const float a = RandomAngle();
  if (CEffectModel* m = MakeFunnel(p, {0.3f * w, 1.2f * w, 0.3f * w}, a, colour, {0, 0, 2, 1})) {
    SetChannel(m->angleChannel, TweenFloat, EaseLinear, a + D3DX_PI / 10);
    SetChannel(m->scaleChannel, TweenVec3, EaseLinear, D3DXVECTOR3(w, 0.3f * w, w));
    m->depthTest = depthTest;
    NoteEffect(m, "effect09");
  }
}

// ---- Sword skill ----

CSwordSkill::CSwordSkill(const D3DXVECTOR3& p, float d, bool l, float a, float b)
    : CSpellEffect(EffectLayerLogic, 0.0), size(a), height(b), angle(d), lightning(l) {
  position = p;
  PlaySkillCues({"se908", "ef933", "ef060"});
}

bool CSwordSkill::Update(double step) {
  // `t - e` serves below as the clock before this step.
  const double t = time, e = GroupStep(*this, step);
  const float a = size, b = height, d = angle;
  const D3DXVECTOR3 H = DirectionVector(d), C = position + a * H;
  constexpr D3DCOLOR kFunnel = 0x786464C8u;
  // 1. Three funnel pulses, at 0.1, 0.2 and 0.3 s.
  for (int n = EmitTicks(*this, 0.1, step); n > 0 && pulses < 3; --n) {
    // Counted before anything is made, so a pulse whose pieces fail still uses up one of the
    // three.
    ++pulses;
    if (CEffectModel* m = MakeFunnel(C, {1.0f, 0.1f * a, a - 2}, d, kFunnel, {0, 0, 3, 1})) {
      SetChannel(m->scaleChannel, TweenVec3, EaseSinArch, D3DXVECTOR3(0.1f, b, a - 2));
      SetChannel(m->windowChannel, TweenVec4Rate, EaseLinear, D3DXVECTOR4(0.5f, 0, 0.5f, 0));
      NoteEffect(m, "effect09");
    }
    // The pulse's length is 2 less than the size, so the size has to exceed 2. At size 5 this glow
    // is 1.5 by 4.5, and the ring after it opens from 0 by 3 to 1.4 by 3.6.
    if (CPrimitive* q = NewFlatQuad(C, {1.5f, 1.5f * (a - 2)}, d, kFunnel, 0.4)) {
      SetAlphaEnvelope(q, 0.2f, 0.8f);
      EnterPiece(q, "ball_02");
    }
    if (CPrimitive* q = NewFlatQuad(C, {0, a - 2}, d, kFunnel, 0.4)) {
      SetSizeTrack(q, {1.4f, 1.2f * (a - 2)}, EaseSqrt);
      SetAlphaEnvelope(q, 0.0f, 0.8f);
      EnterPiece(q, "circle_11");
    }
  }
  // 2. Streaks rising along the blade line.
  if (t >= 0.1) {
    // Streaks have no cap of their own; they stop when the effect ends at 0.6 s.
    for (int n = EmitTicks(*this, 0.02, step); n > 0; --n) {
      const double life = 0.2 + 0.1 * Uniform();
      const float w1 = (0.02f + 0.04f * RandomUnitF()) * b / 2.5f;
      const float w2 = (0.4f + 0.4f * RandomUnitF()) * b / 2.5f;
      const float h = (0.7f + 0.2f * RandomUnitF()) * a;
      // From -1 to 1: the sign picks the side of the centre, the amount how far out the streak
      // starts.
      const float x = 2 * RandomUnitF() - 1;
      const float up = RandomUnitF();
      const D3DXVECTOR3 P = C + h * D3DXVECTOR3(w1, 0, w2) * x;
      // The end lies 1.2 times as far out as the start and 0.6 to 0.9 of the height up, so the
      // streaks fan out slightly as they climb.
      const D3DXVECTOR3 E(C.x + 1.2f * h * w1 * x, C.y + (0.6f + 0.3f * up) * b, C.z + 1.2f * h * w2 * x);
      D3DXVECTOR3 axis = E - P;
      // The flight direction doubles as the axis the streak turns about to face the camera, so it
      // stays aligned with its path. It has a length to normalise as long as the height is not 0.
      D3DXVec3Normalize(&axis, &axis);
      auto* q = new (std::nothrow) CPrimitive(life, SBillboardParam(0, P, {w1, w2}, 0x646464C8u, {0, 0, 1, 1}), 5,
                                              axis, true, true);
      if (!q) continue;
      SetPositionTrack(q, E, EaseLinear);
      SetAlphaEnvelope(q, 0.2f, 0.8f);
      EnterPiece(q, "effect06");
    }
  }
  // 3. The lightning, struck in the step that crosses 0.1 s.
  if (lightning && t >= 0.1 && t - e < 0.1) {
    // The feet lie evenly round the blade centre: for size 4 at 1.2 and 6.8 ahead, with M at 4.
    // The three arcs share them and differ only in their peak, at 0.3, 0.6 and 0.9 of the height.
    const D3DXVECTOR3 S = position + 0.3f * a * H, E = position + 1.7f * a * H, M = (S + E) / 2;
    for (int k = 1; k <= 3; ++k) {
      const D3DXVECTOR3 top = M + D3DXVECTOR3(0, 0.3f * k * b, 0);
      auto* bolt = new (std::nothrow) ::CLightningVolt(S, top, E, 0.1f * a, 0.4f * a, 0.03f);
      if (!bolt) continue;
      const D3DXVECTOR3 s1 = top - S, s2 = E - top;
      // The length of the path over the peak, not the straight distance between the feet, so
      // higher arcs get more segments.
      const float L = D3DXVec3Length(&s1) + D3DXVec3Length(&s2);
      bolt->life = 0.5;
      // Fills in a jitter only where the constructor left it at 0.
      if (bolt->jitter == 0) bolt->jitter = 0.1f * a * L / 10;
      // Works out as 2 L / a, rounded down: size 4 and height 10 give the lowest arc L of about
      // 8.2 and 4 segments. The test for 0 keeps a division by zero out of the integer conversion.
      bolt->segments = a != 0 ? static_cast<int>(L / (0.1f * a) / 5) : 0;
      bolt->last = bolt->segments;
      bolt->Generate();
      bolt->taperedTips = 1;
      bolt->glowPass = 1;
      NoteEffect(bolt);
    }
    PlaySkillCues({"ef153", "ef931"});
  }
  return t < 0.6;
}

// ---- Lightning pillar ----

namespace {

// The two palettes of the pillar. A null `bolt` means no texture is loaded and the bolt keeps the
// one it has.
struct PillarColours {
  const char* beam;
  D3DCOLOR glows, leadIn, ringPair, funnels;
  const char* bolt;
};
constexpr PillarColours kWarm{"beam_02", 0xA0C86432u, 0xFFC86432u, 0x64C86432u, 0x78C86432u, "thunder_04"};
constexpr PillarColours kCool{"beam_00", 0xA06464C8u, 0xFF6464C8u, 0x646464C8u, 0x786464C8u, nullptr};

}  // namespace

// `life` and `depthTest` already hold their defaults when this body runs. Changing `depthTest` on
// the finished object reaches only the funnels, which Update makes later.
CVodizSkill7::CVodizSkill7(const D3DXVECTOR3& p, bool c, double delay, float w)
    : CSpellEffect(EffectLayerLogic, 0.0), size(w), cool(c) {
  position = p;
  const PillarColours& k = cool ? kCool : kWarm;
  SpawnLightPillar(p, w, k.beam, k.glows, life, delay, depthTest);
  // The bolts stand in a cross, a quarter of the width from the centre: 0.5 away for w = 2.
  const D3DXVECTOR3 feet[4] = {{w / 4, 0, 0}, {-w / 4, 0, 0}, {0, 0, w / 4}, {0, 0, -w / 4}};
  for (const D3DXVECTOR3& foot : feet) {
    ::CLightningVolt* bolt = CreateLightningVolt(life, p + foot, 40, 0.35f * w / 4);
    if (!bolt) continue;
    bolt->taperedTips = 1;
    bolt->glowPass = 1;
    bolt->depthTest = depthTest;
    bolt->time = -delay;
    if (k.bolt) LoadEffectTexture(&bolt->texture, k.bolt);
    NoteEffect(bolt, k.bolt);
  }
  if (delay > 0) {
    // The lead-in disc is the one piece that starts at once, to mark the spot during the wait. A
    // delay of 1 gives L = 2 and envelope points 0.5 and 0.75: full at 1 s, just as the pillar
    // opens, held to 1.5 s and gone at 2 s.
    const double L = delay + 1.0;
    if (CPrimitive* q = NewFlatQuad(p, {w, w}, 0, k.leadIn, L)) {
      SetAlphaEnvelope(q, static_cast<float>(delay / L), static_cast<float>((L - 0.5) / L));
      q->depthTest = depthTest;
      EnterPiece(q, "ball_02");
    }
  }
  PlaySkillCues({"se909", "ef153", "ef933", "ef931", "ef930b", "ef803"}, delay);
}

bool CVodizSkill7::Update(double step) {
  const PillarColours& k = cool ? kCool : kWarm;
  const double t = time, e = GroupStep(*this, step);
  const float w = size;
  // Passes once, in the step that crosses 0.01 s, so a delayed pillar throws its rings only after
  // its clock has left the negative range.
  if (t >= 0.01 && t - e < 0.01) {
    SpawnFlashBillboard("circle_11", position, 2 * w, k.ringPair, 5, 0.4);
    SpawnFlashBillboard("circle_11", position, 2 * w, k.ringPair, 5, 0.4, 0.08);
    SpawnFlashBillboard("circle_04", position, 4 * w, 0x64FFFFFFu, 5, 0.4);
  }
  for (int n = EmitTicks(*this, 0.1, step); n > 0; --n) {
    // A funnel whose mesh cannot be built is still counted.
    SpawnPillarFunnel(position, w, k.funnels, depthTest);
    // Leaves in the middle of the loop, so leftover ticks of a long step add no tenth funnel. That
    // is at about 0.9 s, before the pieces' 1.3 s are over.
    if (++funnels >= 9) return false;
  }
  return true;
}

namespace {

CEffect* SwordSkill(const EffectRequest& r) {
  // The plain form is 1.5 times as high as its size; the lightning form uses 2.5, which also lifts
  // its arcs and streaks.
  NoteEffect(new (std::nothrow) CSwordSkill(r.position, r.direction, false, r.scale, 1.5f * r.scale));
  return nullptr;
}
CEffect* SwordSkillLightning(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CSwordSkill(r.position, r.direction, true, r.scale, 2.5f * r.scale));
  return nullptr;
}
CEffect* PillarWarm(const EffectRequest& r) {
  const double delay = r.param1;
  if (auto* pillar = new (std::nothrow) CVodizSkill7(r.position, false, delay, 1.75f * r.scale)) {
    // Must match the delay given to the constructor, or rings and funnels drift apart from the
    // beam and bolts.
    pillar->time = -delay;
    NoteEffect(pillar);
  }
  return nullptr;
}
CEffect* PillarCool(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CVodizSkill7(r.position, true, 0, r.scale));
  return nullptr;
}

}  // namespace

void RegisterLightningSkillEffects() {
  static const EffectRegistration kEntries[] = {
      {13798, &SwordSkill, false}, {13799, &SwordSkillLightning, false},
      {1402, &PillarWarm, false},  {13800, &PillarCool, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
