/*
 * Three timed emitters make a few billboards for each tick of their local clock, and a helper
 * makes a pair of smoke puffs at once. An Update asks CountTicks how many period marks the step
 * crossed, draws random sizes, lives and directions, sets the channels of each new piece and
 * passes it on through EnterPiece. The constructors load the textures that the pieces name later.
 * Pieces are placed from origin, not position, so a later change to position leaves the point of
 * emission where it was.
 */
#include "effects/emitters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

namespace {

constexpr double kSmokeLife = 0.6;

}  // namespace

// ---- CSmoke ----

CSmoke::CSmoke(const D3DXVECTOR3& p, float R, D3DCOLOR c, const D3DXVECTOR3* v, double period_, float factor,
               float r0)
    : CSpellEffect(16, 0.0),
      origin(p),
      sizeFactor(factor),
      period(period_),
      startRadius(r0),
      endRadius(R),
      colour(c),
      alpha(static_cast<std::uint8_t>(c >> 24)),
      hasVelocity(v ? 1 : 0) {
  position = p;
  if (v) velocity = *v;
  LoadTextures({"smoke"});
}

bool CSmoke::Update(double step) {
  const double t = time;
  const int n = CountTicks(period, t, step);
  if (n > 0) {
    // Progress is capped at 1 because the last step can carry the clock past 0.6 s; without the
    // cap the ring would run beyond endRadius.
    const float p = static_cast<float>(std::min(t, kSmokeLife) / kSmokeLife);
    const float R = endRadius;
    const float r = startRadius + p * (R - startRadius);
    // Later pieces leave more slowly: the outward speed falls from R at p = 0 to 0.3 × R at p = 1.
    // The inward pull a and the lift b both grow from 0 to R / 4, the lift much later: at p = 0.5,
    // a is about 0.35 × q and b about 0.06 × q.
    const float s = (0.3f + 0.7f * std::sqrt(std::max(0.0f, 1 - p * p))) * R;
    const float q = R / 4;
    const float a = std::pow(p, 1.5f) * q, b = std::pow(p, 4.0f) * q;
    for (int i = 0; i < n; ++i) {
      const float theta = Uniform() * kTwoPi;
      const float u1 = Uniform(), u2 = Uniform();
      const float size = (0.2f + 0.1f * u1) * (0.6f + 0.4f * u2) * (1.2f * R + 0.25f * r) * sizeFactor;
      // A full alpha times 1.2 gives 306, and shifting that into the top byte would leave 50, so
      // the product is capped at 255.
      const float pieceAlpha = std::min(255.0f, std::round((0.8f + 0.4f * Uniform()) * static_cast<float>(alpha)));
      const double life = 0.7 + 0.2 * Uniform();
      const float c = std::cos(theta), sn = std::sin(theta);
      const D3DCOLOR start = (static_cast<D3DCOLOR>(pieceAlpha) << 24) | (colour & 0x00FFFFFFu);
      const D3DXVECTOR3 at = origin + D3DXVECTOR3(r * c, 0, r * sn);
      auto* q2 = new (std::nothrow) CBillboard(life, SBillboardParam(0, at, {size, size}, start, {0, 0, 1, 1}), 2);
      if (!q2) continue;
      D3DXVECTOR3 v(s * c, 0, s * sn);
      if (hasVelocity) v += velocity;
      q2->positionChannel.tween = TweenVec3Ballistic;
      q2->positionChannel.ease = EaseLinear;
      q2->positionChannel.p1 = v;
      q2->positionChannel.p2 = {-a * c, b, -a * sn};
      SetSizeTrack(q2, {2 * size, 2 * size}, EaseLinear);
      SetAlphaEnvelope(q2, 0.15f, 0.7f);
      const float k = 0.5f + 0.3f * Uniform();
      q2->colourChannel.tween = TweenVec4;
      q2->colourChannel.ease = EaseSquare;
      // The RGB darkens to between 0.5 and 0.8 of the emitter's colour, while the fourth component
      // repeats the starting alpha so that this channel changes the RGB alone.
      q2->colourChannel.p1 = {((colour >> 16) & 0xFF) / 255.0f * k, ((colour >> 8) & 0xFF) / 255.0f * k,
                              (colour & 0xFF) / 255.0f * k, pieceAlpha / 255.0f};
      EnterPiece(q2, "smoke");
    }
  }
  return t < kSmokeLife;
}

// ---- CExplode ----

CExplode::CExplode(const D3DXVECTOR3& p, float R, bool sphere, D3DCOLOR c, unsigned masks, bool depth, double d,
                   float size, float r0)
    : CSpellEffect(16, 0.0),
      duration(d),
      origin(p),
      pieceSize(size),
      startRadius(r0),
      endRadius(R),
      spherical(sphere ? 1 : 0),
      colour(c),
      pieceMasks(masks),
      period(sphere ? 0.05 : 0.1),
      depthTest(depth ? 1 : 0) {
  position = p;
  LoadTextures({"explo_00"});
}

void CExplode::SpawnFlame(const D3DXVECTOR3& at) {
  const double life = 0.6 + 0.3 * Uniform();
  const float rotation = Uniform() * kTwoPi;
  const D3DCOLOR a = RandomRangeU(100, 200);
  const D3DCOLOR start = (a << 24) | (colour & 0x00FFFFFFu);
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(rotation, at, {0, 0}, start, {0, 0, 1, 1}), 5);
  if (!q) return;
  q->colour &= 0x00FFFFFFu;
  q->updateMask = q->drawMask = pieceMasks;
  q->depthTest = depthTest != 0;
  q->positionChannel.tween = TweenVec3Rate;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = {0, 0.4f * Uniform() * pieceSize, 0};
  const float grown = (0.7f + 0.7f * Uniform()) * pieceSize;
  SetSizeTrack(q, {grown, grown}, EaseFourthRoot);
  SetAlphaEnvelope(q, 0.0f, 0.6f);
  if (EnterPiece(q, "explo_00")) ++spawned;
}

bool CExplode::Update(double step) {
  // The ring mode divides by the duration, so zero has to end the effect here, before any flame is
  // made.
  if (duration == 0) return false;
  const double t = time;
  const int n = CountTicks(period, t, step);
  if (endRadius != FLT_MAX) {
    for (int k = 0; k < n; ++k) {
      // Each tick uses its own moment inside the step. With a duration of 1, a period of 0.1, a
      // clock at 0.5 and a step of 0.2, ticks 0 and 1 stand at 0.3 and 0.4 of the way, so a ring
      // growing from 1 to 3 is placed at 1.6 and 1.8.
      const float radius =
          startRadius + static_cast<float>((k * period + t - step) / duration) * (endRadius - startRadius);
      for (int i = 0; i < 4; ++i) {
        D3DXVECTOR3 dir;
        if (spherical) {
          dir = RandomInShell(0.8f, 1.2f);
        } else {
          const float phi = Uniform() * kTwoPi;
          dir = D3DXVECTOR3(std::cos(phi), 0, std::sin(phi)) * (1.2f - 0.4f * Uniform());
        }
        SpawnFlame(origin + dir * radius);
      }
    }
  } else {
    for (int i = 0; i < 4 * n; ++i) {
      D3DXVECTOR3 dir;
      if (spherical) {
        dir = RandomDirection();
      } else {
        const float phi = Uniform() * kTwoPi;
        dir = D3DXVECTOR3(std::cos(phi), 0, std::sin(phi));
      }
      // The square root spreads flames evenly over the disc's area: a draw of 0.25 lands at half
      // the radius, which encloses a quarter of the disc.
      SpawnFlame(origin + dir * (std::sqrt(Uniform()) * startRadius));
    }
  }
  // spawned counts the flames that EnterPiece accepted. Until there is one, the emitter outlives
  // its duration, so a duration shorter than the first period still shows something.
  return spawned == 0 || t < duration;
}

// ---- CConcentrate ----

CConcentrate::CConcentrate(const D3DXVECTOR3& p, double d, double period_, float length, float width)
    : CSpellEffect(16, 0.0), duration(d), period(period_), origin(p), lengthFactor(length), widthFactor(width) {
  position = p;
  LoadTextures({"ball_03", "ball_05"});
}

bool CConcentrate::Update(double step) {
  const int n = CountTicks(period, time, step);
  for (int i = 0; i < n; ++i) {
    const char* texture = RandomMod(2) ? "ball_05" : "ball_03";
    const double life = 0.5 + 0.4 * Uniform();
    const float rotation = Uniform() * kTwoPi;
    const float anchor = 1.1f + 0.7f * Uniform();
    // The draw scales the colour's own alpha: the default 0x78, which is 120, gives from 94 up to
    // at most 120.
    const D3DCOLOR a = ((colour >> 24) * RandomRangeU(200, 255)) / 255;
    const float w = (0.5f + 0.5f * Uniform()) * widthFactor;
    const float w0 = Uniform() * w;
    const float length = (0.5f + 0.5f * Uniform()) * lengthFactor;
    SBillboardParam start(rotation, origin, {w0, 0}, (a << 24) | (colour & 0x00FFFFFFu), {0, 0, 1, 1});
    // The streak starts with no length and grows to its full one, turned about a pivot set off by
    // 1.1 to 1.8, so that it shoots out beside the point.
    start.pivot = {0, anchor};
    auto* q = new (std::nothrow) CBillboard(life, start, 5);
    if (!q) continue;
    q->depthTest = false;
    SetSizeTrack(q, {w, length}, EaseSqrt);
    SetAlphaEnvelope(q, 0.0f, 0.6f);
    EnterPiece(q, texture);
  }
  return time < duration;
}

// ---- smoke puffs ----

CEffect* SpawnSmokePuffs(const D3DXVECTOR3& point, D3DCOLOR colour, float size, float drift) {
  const D3DXVECTOR3 velocity(drift, 0, 0);
  const D3DXVECTOR3 first = point + D3DXVECTOR3(0, size / 4, -size);
  SpawnSmokePuff(first, colour, size, &velocity);
  D3DXVECTOR3 offset = RandomInRingXY(0.7f * size, 0.5f * size);
  // Folding the offset upward keeps the second puff from sitting lower than the first.
  offset.y = std::fabs(offset.y);
  SpawnSmokePuff(first + offset, colour, (0.5f + 0.2f * Uniform()) * size, &velocity);
  return nullptr;
}

}  // namespace efEffect
