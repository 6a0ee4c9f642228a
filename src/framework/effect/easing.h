// Easing curves: a normalised time t (0 at the start, 1 at the end) mapped to the share of
// the way covered. Scripts choose a curve by name, code by number through one of two tables
// of 23 entries; the curves whose names begin with "t_r" run out and back.
#pragma once

#include <cstdint>

namespace velmora::easing {

// A curve computes in double precision and rounds to float on return.
using easing_t = float (*)(double t);

struct named_curve_t {
  char name[32];
  easing_t curve;
};

constexpr int kCurveCount = 27;
constexpr int kNumberedCount = 23;

// The name table in its order ("t_none" to "t_pi4").
const named_curve_t* curve_table();
// The curve of that name, or null.
easing_t find_curve(const char* name);
// The field table (entry 0 is no curve) and the title table (entry 0 jumps to the end).
extern const easing_t kFieldCurves[kNumberedCount];
extern const easing_t kTitleCurves[kNumberedCount];

// 2 x min(t, 1 - t), rounded to float.
float triangle(double t);

float t_lerp(double t);
float t_sin(double t);
float t_cos(double t);
float t_sqrt(double t);
float t_sqrt2(double t);
float t_sqrt3(double t);
float t_sqrt4(double t);
float t_pow(double t);
float t_pow2(double t);
float t_pow3(double t);
float t_pow4(double t);
float t_rlerp(double t);
float t_rsin(double t);
float t_rcos(double t);
float t_rsqrt(double t);
float t_rsqrt2(double t);
float t_rsqrt3(double t);
float t_rsqrt4(double t);
float t_rpow(double t);
float t_rpow2(double t);
float t_rpow3(double t);
float t_rpow4(double t);
float t_pi(double t);
float t_pi2(double t);
float t_pi3(double t);
float t_pi4(double t);
float t_one(double t);

}  // namespace velmora::easing

// The number of multiples of `period` reached during the step from t - dt to t (0 for a
// period of 0).
std::int32_t CountTicks(double period, double t, double dt);
