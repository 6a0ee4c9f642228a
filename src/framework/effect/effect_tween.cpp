/*
 * Computes animated values from a start value and an age, and runs the shared keyed camera tween.
 * The channel tweens keep no state: each writes its result through out and reads its untyped
 * parameters as the type it expects, so a channel must pass matching pointers. For the camera,
 * advancing adds to the elapsed time, eases it and samples the keys into the shared record, where
 * the effect view picks the result up. User counting empties the keys when the last user leaves.
 * The list of effect lights also lives here and holds plain pointers.
 */
#include "framework/effect/effect_tween.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Rounded to float first and then widened, so the double calculations use the float value of pi.
constexpr double kPi = static_cast<double>(3.14159265358979323846f);

// Without a curve a channel runs linearly.
float Ease(easing_t ease, double x) { return ease ? ease(x) : static_cast<float>(x); }

// A channel without a life time stands at its end.
double Normalised(double time, double duration) { return duration > 0 ? time / duration : 1.0; }

template <class T>
T Lerp(const T& a, const T& b, float e) {
  // Not clamped: a curve that gives more than 1 carries the value past b.
  return a + (b - a) * e;
}

// The quadratic Bezier curve from a to b with control point c, multiplied out in powers of r: r =
// 0 gives a and r = 1 gives b.
D3DXVECTOR3 Bezier(const D3DXVECTOR3& a, const D3DXVECTOR3& c, const D3DXVECTOR3& b, float r) {
  return a + (c - a) * (2 * r) + (a - c * 2 + b) * (r * r);
}

}  // namespace

bool TweenFloat(float* out, const float* start, double time, double duration, easing_t ease, const void* p1,
                const void*) {
  *out = Lerp(*start, *static_cast<const float*>(p1), Ease(ease, Normalised(time, duration)));
  return true;
}

// The curve receives the raw age, not a fraction of the life, so p1 is a change per unit of time
// when there is no curve.
bool TweenFloatRate(float* out, const float* start, double time, double, easing_t ease, const void* p1,
                    const void*) {
  *out = *start + Ease(ease, time) * *static_cast<const float*>(p1);
  return true;
}

// Scales the start value by a trapezoid. With p1 = 0.2 and p2 = 0.8, u = 0.1 gives w = 0.5, u =
// 0.5 gives 1 and u = 0.9 gives 0.5 again. The curve shapes both flanks.
bool TweenFloatEnvelope(float* out, const float* start, double time, double duration, easing_t ease, const void* p1,
                        const void* p2) {
  const double u = Normalised(time, duration);
  const double rise = *static_cast<const float*>(p1), fall = *static_cast<const float*>(p2);
  double w;
  // With a rise of 0 this branch is not taken for any u from 0 up, which also avoids the division
  // by 0.
  if (u < rise)
    w = u / rise;
  else if (u < fall)
    w = 1;
  else if (fall < 1)
    w = (1 - u) / (1 - fall);
  else
    w = 0;  // a fall that starts at the end has no length: the value ends at 0
  *out = *start * Ease(ease, w);
  return true;
}

bool TweenVec2(D3DXVECTOR2* out, const D3DXVECTOR2* start, double time, double duration, easing_t ease,
               const void* p1, const void*) {
  *out = Lerp(*start, *static_cast<const D3DXVECTOR2*>(p1), Ease(ease, Normalised(time, duration)));
  return true;
}

bool TweenVec3(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
               const void* p1, const void*) {
  *out = Lerp(*start, *static_cast<const D3DXVECTOR3*>(p1), Ease(ease, Normalised(time, duration)));
  return true;
}

bool TweenVec3Ballistic(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double, easing_t ease,
                        const void* p1, const void* p2) {
  // The eased age replaces time in both terms, so a curve bends the speed along the path but not
  // the path itself.
  const float s = Ease(ease, time);
  *out = *start + *static_cast<const D3DXVECTOR3*>(p1) * s + *static_cast<const D3DXVECTOR3*>(p2) * (0.5f * s * s);
  return true;
}

bool TweenVec3Rate(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double, easing_t ease, const void* p1,
                   const void*) {
  *out = *start + *static_cast<const D3DXVECTOR3*>(p1) * Ease(ease, time);
  return true;
}

// From (0,0,0) to (8,0,0) with offset (0,3,0), m is (4,3,0) and d is (2,0,0), so the control
// points are (2,3,0) and (6,3,0). At s = 0.25 the point is (2,2.25,0). The easing curve is
// ignored.
bool TweenVec3Arc(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t,
                  const void* p1, const void* p2) {
  const float s = static_cast<float>(Normalised(time, duration));
  const D3DXVECTOR3& p = *start;
  const D3DXVECTOR3& e = *static_cast<const D3DXVECTOR3*>(p1);
  const D3DXVECTOR3 m = (p + e) * 0.5f + *static_cast<const D3DXVECTOR3*>(p2);
  // Both control points lie a quarter of the way from m along the same line, so the two pieces
  // join without a kink.
  const D3DXVECTOR3 d = (e - p) * 0.25f;
  *out = s < 0.5f ? Bezier(p, m - d, m, 2 * s) : Bezier(m, m + d, e, 2 * s - 1);
  // A start on the ground is not yet the landing.
  return out->y > 0 || s <= 0;
}

// Here p1 is an offset from the start, not an end point. Halfway through the first hop, v = 0.25,
// the point has covered 35 % of the way at full height; at v = 0.75 it has covered 85 % at half
// height.
bool TweenVec3Hop(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
                  const void* p1, const void*) {
  const double v = Ease(ease, Normalised(time, duration));
  const D3DXVECTOR3& to = *static_cast<const D3DXVECTOR3*>(p1);
  if (v < 0.5) {
    const double s = 2 * v;
    out->x = static_cast<float>(start->x + 0.7 * s * to.x);
    out->z = static_cast<float>(start->z + 0.7 * s * to.z);
    out->y = static_cast<float>(start->y + std::sin(kPi * s) * to.y);
  } else {
    const double s = 2 * (v - 0.5);
    // Continues at the 0.7 where the first hop ended, so x and z do not jump.
    const double f = 0.7 + 0.3 * s;
    out->x = static_cast<float>(start->x + f * to.x);
    out->z = static_cast<float>(start->z + f * to.z);
    out->y = static_cast<float>(start->y + std::sin(kPi * s) * 0.5 * to.y);
  }
  return true;
}

bool TweenVec4(D3DXVECTOR4* out, const D3DXVECTOR4* start, double time, double duration, easing_t ease,
               const void* p1, const void*) {
  const float e = Ease(ease, Normalised(time, duration));
  const auto& to = *static_cast<const D3DXVECTOR4*>(p1);
  *out = D3DXVECTOR4(start->x + e * (to.x - start->x), start->y + e * (to.y - start->y),
                     start->z + e * (to.z - start->z), start->w + e * (to.w - start->w));
  return true;
}

bool TweenVec4Rate(D3DXVECTOR4* out, const D3DXVECTOR4* start, double time, double, easing_t ease, const void* p1,
                   const void*) {
  const float e = Ease(ease, time);
  const auto& rate = *static_cast<const D3DXVECTOR4*>(p1);
  *out = D3DXVECTOR4(start->x + e * rate.x, start->y + e * rate.y, start->z + e * rate.z, start->w + e * rate.w);
  return true;
}

EffectCameraTween g_effectCameraTween;
std::vector<CEffect*> g_effectLights;

namespace {
// Blends all 14 values linearly, in double precision before narrowing.
EffectCameraKey Mix(const EffectCameraKey& a, const EffectCameraKey& b, double f) {
  EffectCameraKey r;
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<float>(a[i] + (b[i] - a[i]) * f);
  return r;
}
}  // namespace

// Leaves out untouched when there are no keys, so the previous sample stays in place.
void SampleEffectCameraKeys(EffectCameraKey* out, double t) {
  const auto& c = g_effectCameraTween;
  const auto& keys = c.keys;
  if (keys.empty()) return;
  // A total of 0 jumps straight to the last key, whatever t is.
  if (t >= 1 || c.total == 0) {
    *out = keys.back();
  } else if (t <= 0) {
    *out = keys.front();
  } else if (keys.size() == 1) {
    *out = keys.front();
  } else if (keys.size() == 2) {
    *out = Mix(keys[0], keys[1], t);
  } else {
    // The shorter of the two lists sets the limit, so a missing time cannot cause a read past the
    // end.
    const std::size_t n = std::min(keys.size(), c.times.size());
    for (std::size_t i = 0; i + 1 < n; ++i) {
      // With times 0, 0.25 and 1, t = 0.5 falls in the second span and blends keys 1 and 2 by 0.25
      // / 0.75 = 1/3. The half-open test can never pick a span of zero length, so the division is
      // defined.
      if (c.times[i] <= t && t < c.times[i + 1]) {
        *out = Mix(keys[i], keys[i + 1], (t - c.times[i]) / (c.times[i + 1] - c.times[i]));
        return;
      }
    }
    *out = keys.back();
  }
}

// Sampling comes before the stop test, so the final key is stored before the duration drops to 0.
// The test looks at the eased value, so the curve decides when the tween ends.
void AdvanceEffectCameraTween(double step) {
  auto& c = g_effectCameraTween;
  if (c.duration == 0) return;
  c.elapsed += step;
  double t = c.elapsed / c.duration;
  if (c.ease) t = c.ease(t);
  SampleEffectCameraKeys(&c.sampled, t);
  if (t >= 1) c.duration = 0;
}

// Drops the users as well, so releases that come later find a count of 0 and do nothing.
void ResetEffectCameraTween() {
  auto& c = g_effectCameraTween;
  c.keys.clear();
  c.times.clear();
  c.duration = c.elapsed = c.total = 0;
  c.users = 0;
}

void AddEffectCameraUser() { ++g_effectCameraTween.users; }

void ReleaseEffectCameraUser() {
  auto& c = g_effectCameraTween;
  // The count never goes below 0, and the keys are cleared only on the step from 1 to 0.
  if (c.users > 0 && --c.users == 0) {
    c.keys.clear();
    c.times.clear();
    c.total = 0;
  }
}

// Compares pointers without following them, so a light can call this from its own destructor.
void RemoveEffectLight(CEffect* light) { std::erase(g_effectLights, light); }
