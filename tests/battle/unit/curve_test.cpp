// The battle's easing curve: one table of (kind, first exponent, second exponent, reversed,
// t) and the value it must give, over every kind, the exponent 1 short cut, the reversal, the
// two-sided kinds with and without a sliding exponent, clamping outside [0, 1], and the step
// of the unknown kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/unit/curve.h"

namespace {

using velmora::battle::curve_t;

TEST(BattleCurve, TableOfKindsExponentsAndReversal) {
  struct case_t {
    int kind;
    double p1, p2;
    bool reversed;
    double t, expected;
  };
  // The weight of the sliding exponent: a kind-4 curve of exponent 1.5 at t = 0.25.
  const double w = 0.5 * std::pow(0.5, 1.5);
  const double root_half = std::sqrt(0.5);
  const case_t cases[] = {
      // linear, also with exponents given; reversed it runs back
      {0, 2.0, 2.0, false, 0.25, 0.25},
      {0, 1.0, 1.0, true, 0.25, 0.75},
      // kind 1 is the constant 1 unless the exponent is 1
      {1, 1.0, 1.0, false, 0.25, 0.25},
      {1, 2.0, 1.0, false, 0.25, 1.0},
      {1, 3.0, 1.0, true, 0.0, 1.0},
      // powers and roots
      {2, 2.0, 1.0, false, 0.5, 0.25},
      {2, 1.0, 5.0, false, 0.3, 0.3},
      {2, 2.0, 1.0, true, 0.25, 0.5625},
      {3, 2.0, 1.0, false, 0.5, root_half},
      {3, 2.0, 1.0, false, 0.25, 0.5},
      {3, 1.0, 1.0, false, 0.7, 0.7},
      // two-sided power, one exponent: joined at 0.5
      {4, 2.0, 2.0, false, 0.25, 0.125},
      {4, 2.0, 2.0, false, 0.5, 0.5},
      {4, 2.0, 2.0, false, 0.75, 0.875},
      {4, 2.0, 2.0, false, -0.5, 0.0},  // clamped below 0
      {4, 2.0, 2.0, false, 1.5, 1.0},   // and above 1
      // two-sided root
      {5, 2.0, 2.0, false, 0.125, 0.25},
      {5, 2.0, 2.0, false, 0.75, 1.0 - 0.5 * root_half},
      // the exponent slides from the first to the second
      {4, 2.0, 3.0, false, 0.25, 0.125 + (0.0625 - 0.125) * w},
      {4, 2.0, 3.0, false, 0.75, 0.875 + (0.9375 - 0.875) * (1.0 - w)},
      {4, 2.0, 3.0, true, 0.75, 0.125 + (0.0625 - 0.125) * w},
      {4, 2.0, 3.0, false, 0.0, 0.0},
      {4, 2.0, 3.0, false, 1.0, 1.0},
      {5, 2.0, 4.0, false, 0.25, 0.5 * root_half + (0.5 * std::pow(0.5, 0.25) - 0.5 * root_half) * w},
      // any other kind: a step at 0.5
      {7, 1.0, 1.0, false, 0.49, 0.0},
      {7, 1.0, 1.0, false, 0.5, 1.0},
      {9, 2.0, 2.0, true, 0.6, 0.0},
      {-1, 1.0, 1.0, false, 0.75, 1.0},
  };
  for (const case_t& c : cases) {
    const curve_t curve{c.kind, c.p1, c.p2, c.reversed};
    EXPECT_NEAR(curve.evaluate(c.t), c.expected, 1e-12)
        << "kind " << c.kind << " exponents " << c.p1 << " " << c.p2 << (c.reversed ? " reversed" : "") << " t "
        << c.t;
  }
}

}  // namespace
