#include "dungeon/field_tween.h"

#include <algorithm>
#include <cmath>

using namespace velmora::easing;
const easing_t TweenEaseTable[kNumberedCount] = {
    nullptr,  t_lerp,   t_sin,    t_cos,   t_sqrt, t_sqrt2, t_sqrt3, t_sqrt4, t_one,  t_pow2,  t_pow3, t_pow4,
    t_rlerp,  t_rsin,   t_rcos,   t_rsqrt, t_rsqrt2, t_rsqrt3, t_rsqrt4, t_one, t_rpow2, t_rpow3, t_rpow4,
};

velmora::easing::easing_t FieldTweenCurve(int number) {
  if (number < 0 || number >= velmora::easing::kNumberedCount) return nullptr;
  return TweenEaseTable[number];
}

namespace {

constexpr double kApproachEnd = 0.01;

// The iterated step, for the few counts the closed form lands next to.
bool ReachedAfter(double d, double ratio, std::int32_t n) { return d * std::pow(ratio, n) <= kApproachEnd; }

}  // namespace

std::int32_t CountApproachFrames(double distance, double speed) {
  const double d = std::fabs(distance);
  if (!(d > kApproachEnd)) return 0;  // also a NaN distance: nothing to approach
  if (!(speed > 0.0)) return 1;
  if (!std::isfinite(d) || !std::isfinite(speed)) return kMaxApproachFrames;
  const double ratio = speed / (speed + 1.0);  // what each step leaves of the way
  if (!(ratio < 1.0)) return kMaxApproachFrames;
  const double estimate = std::ceil(std::log(kApproachEnd / d) / std::log(ratio));
  if (!(estimate < kMaxApproachFrames)) return kMaxApproachFrames;
  auto n = static_cast<std::int32_t>(std::max(1.0, estimate));
  // The logarithms may land one step beside the count of the iteration itself.
  while (n > 1 && ReachedAfter(d, ratio, n - 1)) --n;
  while (n < kMaxApproachFrames && !ReachedAfter(d, ratio, n)) ++n;
  return n;
}

double ApproachFactor(double speed, double budget) {
  if (!(speed > 0.0)) return 1.0;
  if (!(budget > 0.0)) return 0.0;
  const double k = 1.0 / (speed / (budget * 60.0) + 1.0);
  if (!(k > 0.0)) return 0.0;
  return k < 1.0 ? k : 1.0;
}

std::uint32_t FogChannel(float value) {
  if (value >= 1.0f) return 255;
  if (!(value > 0.0f)) return 0;
  return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
}

D3DCOLOR PackFogColor(float red, float green, float blue, float alpha) {
  return FogChannel(alpha) << 24 | FogChannel(red) << 16 | FogChannel(green) << 8 | FogChannel(blue);
}
