// Small rules the battle applies to its table data: condition icons, the elemental
// relation, a periodic wrap of floats and a bit test.
#pragma once

#include <cstdint>

namespace velmora {

// The icon kind a condition shows with; 0 when it has none.
std::int32_t condition_display_kind(std::int32_t condition);

// Rate bonus of element e1 against e2 (elements 1-3 form a cycle, 4 and 5 oppose each
// other); r = 0.5 when t1 is 1 and t2 is 2, else 0.25.
double elemental_relation_rate(std::int32_t e1, std::int32_t e2, std::int32_t t1, std::int32_t t2);

// Wraps a float into [0, period).
struct cyclic_t {
  float period;
  float operator()(float value) const;
};

// Whether bit (number mod 32) of the mask is set.
constexpr bool test_bit(std::uint32_t mask, std::int32_t bit) {
  return ((mask >> (static_cast<std::uint32_t>(bit) & 31u)) & 1u) != 0;
}

}  // namespace velmora
