#include "effects/twinkle_bomb.h"

#include <algorithm>
#include <cmath>

#include "framework/effect/effect_random.h"

namespace efEffect {

namespace {

// The burst's fractions of its duration are single-precision values.
constexpr double kWavesFrom = static_cast<double>(0.6f);
constexpr double kWavePeriod = static_cast<double>(0.15f);
constexpr double kEnd = static_cast<double>(0.9f);

}  // namespace

CTwinkleBom::CTwinkleBom(const D3DXVECTOR3& p, D3DCOLOR c, float spread_, double duration_, float size_)
    : CSpellEffect(EffectLayerLogic, 0.0), duration(duration_), size(size_), colour(c), spread(spread_) {
  position = p;
}

bool CTwinkleBom::Update(double step) {
  const double d = duration;
  if (!started) {
    started = true;
    for (int i = 0; i < 2; ++i) {
      CBillboard* q = NewBillboard(position, {size / 2, size / 2}, RandomAngle(), colour, d);
      if (!q) continue;
      q->depthTest = false;
      SetSizeTrack(q, {size, size}, EaseSqrt);
      SetAlphaEnvelope(q, 0.2f, 0.7f);
      EnterPiece(q, "explo_00");
    }
  }
  const double t = time;
  const bool last = !(t < kEnd * d);
  if (t >= kWavesFrom * d) {
    // The last wave is due at six periods, a hair past the end (0.15f x 6 > 0.9f): the last
    // call counts up to it, or a frame ending just past 0.9 D would lose that wave.
    const double period = kWavePeriod * d;
    const double upTo = last ? std::max(t, 6 * period) : t;
    const double from = t - GroupStep(*this, step);
    for (int n = CountTicks(period, upTo, upTo - from) * 20; n > 0; --n) {
      const D3DXVECTOR3 dir = RandomDirection();
      const float dist = std::sqrt(RandomUnitF()) * spread;
      const float s = (0.05f + 0.35f * RandomUnitF()) * size;
      CBillboard* q = NewBillboard(position + dir * (dist * 0.5f), {s / 2, s / 2}, 0, colour, 0.6 * d);
      if (!q) continue;
      q->depthTest = false;
      SetPositionTrack(q, position + dir * (dist * 0.9f), EaseLinear);
      SetSizeTrack(q, {s, s}, EaseSqrt);
      SetAlphaEnvelope(q, 0.1f, 0.7f);
      EnterPiece(q, "ball_02");
    }
  }
  return !last;
}

}  // namespace efEffect
