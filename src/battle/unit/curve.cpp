#include "battle/unit/curve.h"

#include <algorithm>
#include <cmath>

namespace velmora::battle {

namespace {

// e(x, q): x^q for kind 4 (power in, power out), x^(1/q) for kind 5 (root in, root out).
double shaped(int kind, double x, double q) { return kind == 4 ? std::pow(x, q) : std::pow(x, 1.0 / q); }

// The value of one half of a two-sided curve with exponent q: the lower half rises from 0
// to 0.5, the upper half from 0.5 to 1.
double half_value(int kind, double t, double q) {
  if (t < 0.5) return std::clamp(shaped(kind, std::max(0.0, 2.0 * t), q) * 0.5, 0.0, 1.0);
  return std::clamp(1.0 - shaped(kind, std::max(0.0, 2.0 * (1.0 - t)), q) * 0.5, 0.0, 1.0);
}

}  // namespace

double curve_t::evaluate(double t) const {
  if (reversed) t = 1.0 - t;
  switch (kind) {
    case 0:
      return t;
    case 1:
    case 2:
    case 3:
      if (exponent == 1.0) return t;
      if (kind == 1) return 1.0;
      return kind == 2 ? std::pow(t, exponent) : std::pow(t, 1.0 / exponent);
    case 4:
    case 5: {
      const double a = half_value(kind, t, exponent);
      if (exponent == exponent2 || t <= 0.0 || t >= 1.0) return a;
      // The exponent slides from the first to the second over the curve, weighted by a
      // kind-4 curve of exponent 1.5.
      const double b = half_value(kind, t, exponent2);
      const double w = half_value(4, t, 1.5);
      return a + (b - a) * w;
    }
    default:
      return t < 0.5 ? 0.0 : 1.0;
  }
}

}  // namespace velmora::battle
