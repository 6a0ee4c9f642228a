/*
 * Turns time steps into progress. Set and Reset clear the clock with a negative step, the next
 * step only starts it, and later steps add up to the duration. Set also adds its duration to the
 * shared replay sum.
 */
#include "scenario/interpolated_value.h"

#include <algorithm>
#include <cmath>

#include "scenario/scenario_state.h"

double& ReplayTime() {
  static double seconds = 0.0;
  return seconds;
}

void InterpolatedValue::Reset() {
  flags = a = b = c = 0;
  duration = 0.0;
  curve = 0;
  name.clear();
  started = 0;
  elapsed = 0.0;
  Interpolate(*this, -1.0);
}

void InterpolatedValue::Set(int a_, int curve_, double duration_, int b_, int c_) {
  flags = 1;
  a = a_;
  b = b_;
  c = c_;
  curve = curve_;
  name.clear();
  if (duration_ > 0) flags = 3;
  duration = std::isfinite(duration_) ? std::fabs(duration_) : 0.0;
  Interpolate(*this, -1.0);
  ReplayTime() += duration;
}

float InterpolationCurve(int curve, float t) {
  if (curve == 0) return t;
  // Curve 0 has returned already, since e would be 1 and the division by zero. At t 0.5, curve 1
  // gives e 0.5 and progress 0.33; curve -1 gives e 2 and 0.67.
  const float e = curve < 0 ? 1.0f - static_cast<float>(curve) : 1.0f / (static_cast<float>(curve) + 1.0f);
  return 1.0f - (e / ((e - 1.0f) * t + 1.0f) - 1.0f) / (e - 1.0f);
}

float Interpolate(InterpolatedValue& value, double step) {
  if (value.duration == 0.0 || Scenario().skipNow != 0) return 1.0f;
  if (step < 0) {
    value.started = 0;
    return 0.0f;
  }
  if (!value.started) {
    value.started = 1;
    value.elapsed = 0.0;
    return 0.0f;
  }
  value.elapsed = std::min(value.elapsed + step, value.duration);
  if (value.elapsed == value.duration) return 1.0f;
  const float t = static_cast<float>(value.elapsed / value.duration);
  return InterpolationCurve(value.curve, t);
}
