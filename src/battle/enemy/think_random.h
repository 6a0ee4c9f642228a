// The random sources of the enemy think: engine A (the weighted skill draw and its
// shuffles) and engine B (reinforcement picks and the target choice), two MT19937 engines
// seeded once from the program's seed sequence; a separate xorshift128 for the confusion
// roll. Tests seed them through the returned references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/random.h"

namespace velmora::battle {

std::mt19937& think_engine_a();
std::mt19937& think_engine_b();
Xorshift128& confusion_generator();

// The next output divided by 2^32: in [0, 1).
inline double engine_uniform(std::mt19937& engine) { return static_cast<double>(engine()) * (1.0 / 4294967296.0); }

// An index below n (n > 0).
inline std::size_t engine_index(std::mt19937& engine, std::size_t n) {
  return static_cast<std::size_t>(engine_uniform(engine) * static_cast<double>(n));
}

// Element i (from 1 up) changes place with one drawn from 0..i.
template <class T>
void engine_shuffle(std::vector<T>& items, std::mt19937& engine) {
  using std::swap;
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::size_t j = engine_index(engine, i + 1);
    if constexpr (std::is_same_v<T, bool>) {
      const bool a = items[i];
      items[i] = items[j];
      items[j] = a;
    } else {
      swap(items[i], items[j]);
    }
  }
}

}  // namespace velmora::battle
