#include "framework/effect/easing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora::easing {

namespace {

// The single-precision values of the constants, held as doubles.
constexpr double kHalfPi = static_cast<double>(1.57079632679489661923f);
constexpr double kPi = static_cast<double>(3.14159265358979323846f);
constexpr double k2Pi = static_cast<double>(6.28318530717958647692f);
constexpr double k3Pi = static_cast<double>(9.42477796076937971538f);
constexpr double k4Pi = static_cast<double>(12.56637061435917295384f);

float out(double v) { return static_cast<float>(v); }

}  // namespace

float triangle(double t) {
  const double back = 1.0 - t;
  return static_cast<float>(2.0 * (back <= t ? back : t));
}

float t_lerp(double t) { return out(t); }
float t_sin(double t) { return out(std::sin(kHalfPi * t)); }
float t_cos(double t) { return out((std::cos(kPi * (1.0 - t)) + 1.0) * 0.5); }
float t_sqrt(double t) { return out(std::sqrt(t)); }
float t_sqrt2(double t) { return out(std::sqrt(std::sqrt(t))); }
float t_sqrt3(double t) { return out(std::sqrt(std::sqrt(std::sqrt(t)))); }
float t_sqrt4(double t) { return out(std::sqrt(std::sqrt(std::sqrt(std::sqrt(t))))); }
// The family's first member: t to the power 1.5, between "t_lerp" and "t_pow2".
float t_pow(double t) { return out(t * std::sqrt(t)); }
float t_pow2(double t) { return out(t * t); }
float t_pow3(double t) { return out(t * t * t); }
float t_pow4(double t) { return out((t * t) * (t * t)); }
float t_rlerp(double t) { return triangle(t); }
float t_rsin(double t) { return out(std::sin(kPi * t)); }
float t_rcos(double t) { return out((std::cos(kPi * (2.0 * t - 1.0)) + 1.0) * 0.5); }
float t_rsqrt(double t) { return t_sqrt(triangle(t)); }
float t_rsqrt2(double t) { return t_sqrt2(triangle(t)); }
float t_rsqrt3(double t) { return t_sqrt3(triangle(t)); }
float t_rsqrt4(double t) { return t_sqrt4(triangle(t)); }
float t_rpow(double t) { return t_pow(triangle(t)); }
float t_rpow2(double t) { return t_pow2(triangle(t)); }
float t_rpow3(double t) { return t_pow3(triangle(t)); }
float t_rpow4(double t) { return t_pow4(triangle(t)); }
float t_pi(double t) { return out(std::fabs(std::sin(kPi * t))); }
float t_pi2(double t) { return out(std::fabs(std::sin(k2Pi * t))); }
float t_pi3(double t) { return out(std::fabs(std::sin(k3Pi * t))); }
float t_pi4(double t) { return out(std::fabs(std::sin(k4Pi * t))); }
float t_one(double) { return 1.0f; }

namespace {
const named_curve_t kTable[kCurveCount] = {
    {"t_none", t_lerp},     {"t_lerp", t_lerp},     {"t_sin", t_sin},       {"t_cos", t_cos},
    {"t_sqrt", t_sqrt},     {"t_sqrt2", t_sqrt2},   {"t_sqrt3", t_sqrt3},   {"t_sqrt4", t_sqrt4},
    {"t_pow", t_pow},       {"t_pow2", t_pow2},     {"t_pow3", t_pow3},     {"t_pow4", t_pow4},
    {"t_rlerp", t_rlerp},   {"t_rsin", t_rsin},     {"t_rcos", t_rcos},     {"t_rsqrt", t_rsqrt},
    {"t_rsqrt2", t_rsqrt2}, {"t_rsqrt3", t_rsqrt3}, {"t_rsqrt4", t_rsqrt4}, {"t_rpow", t_rpow},
    {"t_rpow2", t_rpow2},   {"t_rpow3", t_rpow3},   {"t_rpow4", t_rpow4},   {"t_pi", t_pi},
    {"t_pi2", t_pi2},       {"t_pi3", t_pi3},       {"t_pi4", t_pi4},
};
}  // namespace

const named_curve_t* curve_table() { return kTable; }

easing_t find_curve(const char* name) {
  if (!name) return nullptr;
  for (const auto& row : kTable)
    if (std::strcmp(row.name, name) == 0) return row.curve;
  return nullptr;
}

#define VOSTREL_NUMBERED_CURVES                                                                              \
  t_lerp, t_sin, t_cos, t_sqrt, t_sqrt2, t_sqrt3, t_sqrt4, t_pow, t_pow2, t_pow3, t_pow4, t_rlerp, t_rsin,  \
      t_rcos, t_rsqrt, t_rsqrt2, t_rsqrt3, t_rsqrt4, t_rpow, t_rpow2, t_rpow3, t_rpow4
const easing_t kFieldCurves[kNumberedCount] = {nullptr, VOSTREL_NUMBERED_CURVES};
const easing_t kTitleCurves[kNumberedCount] = {t_one, VOSTREL_NUMBERED_CURVES};
#undef VOSTREL_NUMBERED_CURVES

}  // namespace velmora::easing

namespace {
// Truncated toward zero; values beyond the 64-bit range saturate instead of overflowing. A
// quotient within rounding noise of a whole number counts as that number: a local time
// summed from frame steps lands a hair either side of a multiple of the period, and t and
// t - dt must fall on the same side of it, or a tick is lost or counted twice.
std::int64_t Quotient(double q) {
  if (!std::isfinite(q)) return 0;
  constexpr double kLimit = 9.0e18;
  if (q >= kLimit) return static_cast<std::int64_t>(kLimit);
  if (q <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  const double whole = std::round(q);
  if (std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(q))) return static_cast<std::int64_t>(whole);
  return static_cast<std::int64_t>(std::trunc(q));
}
}  // namespace

std::int32_t CountTicks(double period, double t, double dt) {
  if (period == 0) return 0;
  return static_cast<std::int32_t>(Quotient(t / period) - Quotient((t - dt) / period));
}
