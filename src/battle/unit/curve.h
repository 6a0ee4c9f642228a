// The easing of a unit's movement: progress t in [0, 1] mapped through a power curve.
#pragma once

namespace velmora::battle {

struct curve_t {
  int kind = 0;           // 0 linear, 1 constant 1, 2 power, 3 root, 4 and 5 two joined halves
  double exponent = 1.0;
  double exponent2 = 1.0;  // the second half of kinds 4 and 5
  bool reversed = false;

  double evaluate(double t) const;
};

}  // namespace velmora::battle
