#include "battle/unit/curve.h"

#include <cmath>

namespace velmora::battle {

namespace {

// One half of kinds 4 (power in, power out) and 5 (root in, root out).
double half(int kind, double t, double exponent) {
  if (exponent == 1.0) return t;
  return kind == 4 ? std::pow(t, exponent) : std::pow(t, 1.0 / exponent);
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
    case 5:
      if (t < 0.5) return 0.5 * half(kind, 2.0 * t, exponent);
      return 1.0 - 0.5 * half(kind, 2.0 * (1.0 - t), exponent2);
    default:
      return t < 0.5 ? 0.0 : 1.0;
  }
}

}  // namespace velmora::battle
