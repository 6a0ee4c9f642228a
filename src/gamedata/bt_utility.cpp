/*
 * Stateless number helpers for battle: a condition's display kind, the signed rate between two
 * elements, and the wrapping of a value into a period.
 */
#include "gamedata/bt_utility.h"

#include <cmath>
#include <limits>

namespace velmora {

std::int32_t condition_display_kind(std::int32_t condition) {
  switch (condition) {
    case 1: return 15;
    case 2: return 17;
    case 3: case 5: return 16;
    case 4: case 6: return 18;
    case 8: case 18: case 22: return 12;
    case 10: case 11: case 12: case 13: case 14: case 15: return condition + 10;
    case 17: case 21: return 10;
    case 19: case 23: return 11;
    case 20: case 24: return 13;
    case 25: return 26;
    case 27: return 14;
    default: return 0;
  }
}

// For e1 = 1 and e2 = 2, (1 % 3) + 1 is 2, so the rate is -r; swapped it is +r. Elements 4 and 5
// gain against each other both ways.
double elemental_relation_rate(std::int32_t e1, std::int32_t e2, std::int32_t t1, std::int32_t t2) {
  const double r = (t1 == 1 && t2 == 2) ? 0.5 : 0.25;
  if (e1 >= 1 && e1 <= 3 && e2 >= 1 && e2 <= 3) {
    if (e1 == e2) return 0.0;
    // In the cycle 1 -> 3 -> 2 -> 1 an element gains against the one it points to.
    return ((e1 % 3) + 1 == e2) ? -r : r;
  }
  if ((e1 == 4 && e2 == 5) || (e1 == 5 && e2 == 4)) return r;
  return 0.0;
}

float cyclic_t::operator()(float value) const {
  if (std::isnan(value) || std::isnan(period) || std::isinf(period)) return std::numeric_limits<float>::quiet_NaN();
  if (period <= 0.0f) return 0.0f;
  if (std::isinf(value)) return value < 0.0f ? 0.0f : period;
  float x = value;
  // Lifts a negative value to zero or above, as fmod keeps the sign: with period 4, -5 becomes 4 +
  // 4 - 5 = 3.
  if (x < 0.0f) x = std::floor(-x / period) * period + period + x;
  return std::fmod(x, period);
}

}  // namespace velmora
