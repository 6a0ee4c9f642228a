// Random placement of a group's enemies on the enemy area: shuffle, rows drawn per unit,
// empty rows filled from crowded ones, columns spread by slot, larger units first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "battle/grid/grid_types.h"
#include "core/random.h"

namespace velmora::battle {

// The set-up's own generator, seeded on first use; it keeps its state for the program's life.
Xorshift128& setup_random();
// Sets its state (tests and reproducible runs).
void seed_setup_random(const Xorshift128& state);

// A uniform draw in [0, n) (0 when n is 0).
std::uint32_t draw_below(Xorshift128& random, std::uint32_t n);

// Shuffles uniformly: each position from the second on swaps with one of the first i + 1.
template <class T>
void shuffle_with(std::vector<T>& list, Xorshift128& random) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    const std::size_t j = draw_below(random, static_cast<std::uint32_t>(i + 1));
    if (j != i) std::swap(list[i], list[j]);
  }
}

struct placed_unit_t {
  std::size_t unit;  // index into the sizes given
  grid_t offset;     // column and row within the enemy area, counted from 0
};

// Places units of the given sizes (already in their shuffled order) on a columns × rows
// area. Units beyond the number of cells are left out. Columns may run past the area
// where the units do not fit; the caller widens the area to the last column used.
std::vector<placed_unit_t> place_at_random(const std::vector<int>& sizes, int columns, int rows,
                                           Xorshift128& random);

}  // namespace velmora::battle
