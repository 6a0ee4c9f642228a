/*
 * Turns an attribute's keys and a frame number into a value. FindKeys picks the neighbouring keys
 * and the rate between them; EvalFloat and EvalBool convert both key values and pass them to
 * Interpolate, which applies the left key's mode and curve. A KeyPair points into the attribute's
 * own key list, so it must not outlive that list.
 */
#include "graphics/articulated/key_frames.h"

#include <algorithm>

namespace articulated {
namespace {

float Bezier(float p0, float p1, float p2, float p3, float u) {
  const float v = 1 - u;
  return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

// Solves the time curve for the parameter that lands on the wanted frame, then evaluates the value
// curve at that parameter. The handles are offsets from their own key: the start handle from the
// left key, the end handle from the right. The search relies on x rising with u.
float BezierValue(const SsKeyframe& left, const SsKeyframe& right, float t, float s, float e) {
  const SsCurve& c = left.curve;
  const float x0 = static_cast<float>(left.time);
  const float x3 = static_cast<float>(right.time);
  const float x1 = x0 + c.startTime;
  const float x2 = x3 + c.endTime;
  const float target = x0 + (x3 - x0) * t;
  // Seven halvings find the curve parameter whose x is the target to within 1/512.
  float u = 0.125f * x0 + 0.375f * x1 + 0.375f * x2 + 0.125f * x3 > target ? 0.25f : 0.75f;
  for (float step = 0.125f; step >= 1.0f / 512; step *= 0.5f) u += Bezier(x0, x1, x2, x3, u) > target ? -step : step;
  return Bezier(s, s + c.startValue, e + c.endValue, e, u);
}

}  // namespace

std::optional<KeyPair> FindKeys(const SsAttribute& attribute, int frame) {
  const auto& keys = attribute.keys;
  if (keys.empty()) return std::nullopt;
  // Needs keys sorted by time. A key exactly on the frame counts as the left one: with keys at 0,
  // 10 and 20, frame 10 gives left 10, right 20 and rate 0.
  const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                      [](int f, const SsKeyframe& key) { return f < key.time; });
  KeyPair pair;
  if (after == keys.begin()) {
    pair.left = &keys.front();
    return pair;
  }
  pair.left = &*(after - 1);
  pair.right = after == keys.end() ? nullptr : &*after;
  // Without interpolation the rate stays 0, so the evaluators return the left value and never read
  // the right one.
  if (pair.right && pair.left->ipType != SsInterpolation::none) {
    const double l = pair.left->time, r = pair.right->time;
    // Frame 13 between keys at 10 and 20 gives 0.3; the comparison keeps the divisor from being
    // zero.
    pair.rate = l >= r ? 1.0f : static_cast<float>((frame - l) / (r - l));
  }
  return pair;
}

float Interpolate(const SsKeyframe& left, const SsKeyframe& right, float t, float s, float e) {
  const SsCurve& c = left.curve;
  switch (left.ipType) {
    case SsInterpolation::none: return s;
    case SsInterpolation::linear: return s + (e - s) * t;
    case SsInterpolation::acceleration: return s + (e - s) * t * t;
    // Halfway from 0 to 8 this gives 6, where acceleration gives 2.
    case SsInterpolation::deceleration: return s + (e - s) * (1 - (1 - t) * (1 - t));
    case SsInterpolation::hermite: {
      // The curve values are absolute here, and their distance from the key value is the tangent.
      // From 0 to 10 at t 0.5, a start value of 8 and an end value of 10 give 5 + 0.125 * 8 = 6.
      const float t2 = t * t, t3 = t2 * t;
      return (2 * t3 - 3 * t2 + 1) * s + (3 * t2 - 2 * t3) * e + (t3 - 2 * t2 + t) * (c.startValue - s) +
             (t3 - t2) * (c.endValue - e);
    }
    case SsInterpolation::bezier: return BezierValue(left, right, t, s, e);
  }
  return s;
}

std::optional<float> FloatOf(const any::value_t& value) {
  if (value.tag() == any::value_t::tag_float) return value.float_value();
  const any::value_t converted = value.to_float();
  if (converted.tag() == any::value_t::tag_float) return converted.float_value();
  return std::nullopt;
}

std::optional<bool> BoolOf(const any::value_t& value) {
  if (value.tag() == any::value_t::tag_bool) return value.bool_value();
  const any::value_t converted = value.to_bool();
  if (converted.tag() == any::value_t::tag_bool) return converted.bool_value();
  return std::nullopt;
}

std::optional<float> EvalFloat(const SsKeyframe& left, float rate, const SsKeyframe* right) {
  const std::optional<float> s = FloatOf(left.value);
  if (!right || rate == 0) return s;
  const std::optional<float> e = FloatOf(right->value);
  // With one side unusable the other is returned as it is; with both unusable the result is empty.
  if (!s || !e) return s ? s : e;
  return Interpolate(left, *right, rate, *s, *e);
}

std::optional<bool> EvalBool(const SsKeyframe& left, float rate, const SsKeyframe* right) {
  const std::optional<bool> s = BoolOf(left.value);
  if (!right || rate == 0) return s;
  const std::optional<bool> e = BoolOf(right->value);
  if (!s || !e) return s ? s : e;
  // Booleans are interpolated as 0 and 1 and must exceed one half, so at a linear rate of exactly
  // 0.5 the result is false in both directions.
  return Interpolate(left, *right, rate, *s ? 1.0f : 0.0f, *e ? 1.0f : 0.0f) > 0.5f;
}

// The reference points into the value itself unless the name is empty, so the value must outlive
// its use.
const std::string& CellNameOf(const any::value_t& value) {
  static const std::string kEmpty;
  if (const std::string* text = value.string_value()) return *text;
  if (const auto* members = value.object()) {
    const auto it = members->find("name");
    if (it != members->end() && it->second.string_value()) return *it->second.string_value();
  }
  return kEmpty;
}

}  // namespace articulated
