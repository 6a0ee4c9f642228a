// The standard random shuffle driven by the global xorshift128 generator's 32-bit outputs:
// element i (from 1 up) changes place with one drawn from 0..i.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/random.h"

namespace velmora::battle {

template <class T>
void random_shuffle(std::vector<T>& items) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::size_t j = g_Random.Next() % (i + 1);
    std::swap(items[i], items[j]);
  }
}

}  // namespace velmora::battle
