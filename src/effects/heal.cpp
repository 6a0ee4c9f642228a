/*
 * Emits the crosses, balls and sparkles of the healing effects. CHeal runs a double spiral for 0.7
 * s; in ball mode it then ends, while in cross mode it throws a burst and, if sparkles were asked
 * for, restarts its clock for a second phase. The emitters build particles with a shared helper,
 * give them their tracks and pass them to EnterPiece, keeping no pointer to them, so moving or
 * stopping an emitter does not touch particles already thrown.
 */
#include "effects/heal.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/glaciation.h"
#include "effects/ice_spells.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kSpiralTime = 0.7;

// The flickering alpha of the crosses: from 0 towards a share of `alpha` along |sin(10 pi t)|.
void FlickerAlpha(CBillboard* q, int alpha) {
  q->alphaChannel.tween = TweenFloat;
  q->alphaChannel.ease = &EaseBlink;
  // Integer division scales the draw by `alpha`: with 200, a draw of 128 gives 100 and a draw of
  // 255 gives 200, so the peak lies between about 0.39 and 0.78.
  q->alphaChannel.p1 = static_cast<float>(RandomRangeU(128, 255) * static_cast<unsigned>(alpha) / 255) / 255.0f;
}

// A healing cross or ball at `at`, not yet entered.
CBillboard* Particle(const D3DXVECTOR3& at, D3DCOLOR colour, float scale, double lifeFactor) {
  // Sizes run from 0.4 to 1 times `scale`, and lives from 0.5 to 0.8 s before the factor; the
  // crosses' factor of 2.2 makes that 1.1 to 1.76 s.
  const float size = (0.4f + 0.6f * RandomUnitF()) * scale;
  const float rotation = kTwoPi * RandomUnitF();
  const double life = (0.5 + 0.3 * RandomUnitF()) * lifeFactor;
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(rotation, at, {size, size}, colour, {0, 0, 1, 1}), 5);
  if (q) q->depthTest = true;
  return q;
}

}  // namespace

void SpawnHealSparkles(const D3DXVECTOR3& centre, float spread, float scale, D3DCOLOR colour) {
  for (int j = 0; j < 2; ++j) {
    const double life = 1 + 0.5 * RandomUnitF();
    const float d = (0.7f + 0.8f * RandomUnitF()) * 3 * spread;
    const D3DXVECTOR3 u = RandomDirection();
    const float size = (0.8f + 0.4f * RandomUnitF()) * (j == 0 ? 2.0f : 4.0f) * scale;
    SpawnCrossSparkle(centre + d * u, colour, size, D3DX_PI / 4, life, 0);
  }
}

CHeal::CHeal(const D3DXVECTOR3& p, float k, float s, D3DCOLOR c, bool cross, int count)
    : CSpellEffect(16, 0.0),
      spread(s),
      scale(k),
      colour(c),
      colourRGB(c & 0x00FFFFFFu),
      alpha(static_cast<int>(c >> 24)),
      sparkleCount(count),
      crossMode(cross) {
  position = p;
  LoadTextures({"cross_00", "cross_01", "circle_01"});
  PlaySoundCue("ef071", 100, 0.0);
}

void CHeal::SpiralPair(double t, double dt, int i) {
  // Places tick `i` at its own moment within the step, so several ticks in a long step spread
  // along the curve. `w` is the share of the spiral done, capped at 1. Halfway, at spread 1, the
  // angle is one full turn, the height 2.5 and the radius 3 * 0.5^0.25, about 2.52; the radius
  // closes to 0 only at the end.
  const double w = std::min(kSpiralTime, t - dt + 0.02 * i) / kSpiralTime;
  const float a = static_cast<float>(4 * D3DX_PI * w);
  const float r = static_cast<float>(3 * spread * std::pow(std::max(0.0, 1 - w), 0.25));
  const float h = static_cast<float>(5 * spread * w);
  const D3DXVECTOR3 offset(r * std::cos(a), h, r * std::sin(a));
  // The second point mirrors x and z at the same height, which gives two strands half a turn
  // apart.
  const D3DXVECTOR3 sides[2] = {position + offset, position + D3DXVECTOR3(-offset.x, h, -offset.z)};
  for (const D3DXVECTOR3& at : sides) {
    CBillboard* q = Particle(at, crossMode ? colourRGB : colour, scale, crossMode ? 2.2 : 1.0);
    if (!q) continue;
    q->positionChannel.tween = TweenVec3Rate;
    q->positionChannel.ease = EaseSquare;
    q->positionChannel.p1 = {0, -(0.5f + 0.5f * RandomUnitF()), 0};
    if (crossMode) {
      // A turn of half to one full revolution, in either sense.
      const float turn = kTwoPi - D3DX_PI * RandomUnitF();
      q->angleChannel.tween = TweenFloat;
      q->angleChannel.ease = EaseLinear;
      q->angleChannel.p1 = q->start.angle + (RandomBit() ? turn : -turn);
      FlickerAlpha(q, alpha);
    } else {
      SetAlphaEnvelope(q, 0.1f, 0.7f);
    }
    EnterPiece(q, crossMode ? "cross_00" : "ball_05");
  }
}

// Starts at the height the spiral reaches at `w` = 1, where its radius is 0, so the burst leaves
// from the point where the strands meet.
void CHeal::Burst() {
  const D3DXVECTOR3 at = position + D3DXVECTOR3(0, 5 * spread, 0);
  for (int i = 0; i < 32; ++i) {
    CBillboard* q = Particle(at, colourRGB, scale, 2.2);
    if (!q) continue;
    D3DXVECTOR3 velocity = RandomInDisc(3);
    // Replaces whatever height the disc draw had: the crosses leave upwards at 5 to 8 and are
    // pulled back by the -10 below.
    velocity.y = 5 + 3 * RandomUnitF();
    q->positionChannel.tween = TweenVec3Ballistic;
    q->positionChannel.ease = EaseLinear;
    q->positionChannel.p1 = velocity;
    q->positionChannel.p2 = {0, -10, 0};
    FlickerAlpha(q, alpha);
    EnterPiece(q, "cross_00");
  }
}

bool CHeal::Update(double dt) {
  if (stopped) return false;
  if (phase == 0) {
    const double t = time;
    const int ticks = CountTicks(0.02, t, dt);
    for (int i = 0; i < ticks; ++i) SpiralPair(t, dt, i);
    if (t < kSpiralTime) return true;
    if (!crossMode) return false;
    Burst();
    if (sparkleCount <= 0) return false;
    phase = 1;
    // The sparkle ticks are counted from the start of their own phase, so the spiral's time must
    // not carry over.
    time = 0;
    if (cue) PlaySoundCue("ef108", 100, 0.0);
    return true;
  }
  if (sparklesMade < sparkleCount) {
    const D3DXVECTOR3 centre = position + D3DXVECTOR3(0, 2.5f * spread, 0);
    for (int n = CountTicks(0.05, time, dt); n > 0; --n) {
      SpawnHealSparkles(centre, spread, scale, colourRGB | 0xFF000000u);
      // Ends the effect as soon as the last sparkle pair is out, dropping any ticks left in this
      // step.
      if (++sparklesMade >= sparkleCount) return false;
    }
  }
  return true;
}

CSimpleHeal::CSimpleHeal(const D3DXVECTOR3& p, float k) : CEffect(16, 0.0, 0), scale(k) { position = p; }

// Crosses start 1.5 to 3.6 times a random direction away from a point 4.5 above the current
// position, so each new one follows the latest SetPosition. The sparkle pairs stop at
// `sparkleCount` even if ticks remain.
bool CSimpleHeal::Update(double dt) {
  if (stopped) return false;
  const double t = time;
  for (int n = CountTicks(0.01, t, dt); n > 0; --n) {
    const float d = (0.5f + 0.7f * RandomUnitF()) * 3;
    const D3DXVECTOR3 start = position + D3DXVECTOR3(0, 4.5f, 0) + d * RandomDirection();
    CBillboard* q = Particle(start, colourRGB, scale, 2.2);
    if (!q) continue;
    q->positionChannel.tween = TweenVec3;
    q->positionChannel.ease = EaseSquare;
    // This track takes an end point, not a velocity: the cross sinks to 3 to 5 below its own
    // start.
    q->positionChannel.p1 = start - D3DXVECTOR3(0, 3 + 2 * RandomUnitF(), 0);
    FlickerAlpha(q, alpha);
    EnterPiece(q, "cross_00");
  }
  if (sparklesMade < sparkleCount) {
    for (int n = CountTicks(0.1, t, dt); n > 0 && sparklesMade < sparkleCount; --n) {
      SpawnHealSparkles(position + D3DXVECTOR3(0, 2.5f, 0), 1.0f, scale, 0xFF000000u | colourRGB);
      ++sparklesMade;
    }
  }
  return t < 0.4;
}

namespace {

// A `param2` of zero counts as not given and means a spread of 1.
float Spread(const EffectRequest& r) { return r.param2 != 0 ? r.param2 : 1.0f; }

// Returns null even when the heal was made, so a caller cannot read null as failure. Ball mode
// ends before the sparkles, hence its count of 0.
CEffect* MakeHeal(const EffectRequest& r, D3DCOLOR colour, bool cross) {
  const int count = cross ? static_cast<int>(r.param1) : 0;
  NoteEffect(new (std::nothrow) CHeal(r.position, r.scale, Spread(r), colour, cross, count), "cross_00");
  return nullptr;
}

}  // namespace

CEffect* CreateHeal(const EffectRequest& r) { return MakeHeal(r, 0xC85050F0u, true); }
CEffect* CreateHeal2(const EffectRequest& r) { return MakeHeal(r, 0xC89664F0u, true); }
CEffect* CreateHealSpiral(const EffectRequest& r) { return MakeHeal(r, 0xC828C828u, false); }
CEffect* CreateHealSpiral2(const EffectRequest& r) { return MakeHeal(r, 0xC85014F0u, false); }
CEffect* CreateSimpleHeal(const EffectRequest& r) {
  return NoteEffect(new (std::nothrow) CSimpleHeal(r.position, r.scale), "cross_00");
}

}  // namespace efEffect
