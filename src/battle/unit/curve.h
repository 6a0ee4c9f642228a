// The easing curve of the battle's moves and timelines: a normalised time t in [0, 1] mapped
// through a power curve.
#pragma once

namespace velmora::battle {

struct curve_t {
  int kind = 0;            // 0 linear, 1 constant 1, 2 power, 3 root, 4 and 5 two joined halves
  double exponent = 1.0;   // the first exponent
  double exponent2 = 1.0;  // kinds 4 and 5: the exponent slides from the first to this one
  bool reversed = false;

  double evaluate(double t) const;
};

}  // namespace velmora::battle
