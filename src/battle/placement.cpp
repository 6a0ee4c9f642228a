/*
 * Turns a list of unit sizes into cell offsets in four steps. Each unit draws a top row and gets
 * its own run of slot numbers, empty rows then take over single-cell units, the slot numbers are
 * scaled to columns, and collisions are settled by moving right. The rows and the units moved come
 * from the generator passed in, so the same state and the same input give the same layout. The
 * result is in order of placing, not of input, so match entries by their unit index.
 */
#include "battle/placement.h"

#include <algorithm>
#include <map>
#include <set>

#include "battle/battle_helpers.h"

namespace velmora::battle {

Xorshift128& setup_random() {
  static Xorshift128 random;
  return random;
}

void seed_setup_random(const Xorshift128& state) { setup_random() = state; }

// The guard avoids a division by zero and leaves the generator's state as it is.
std::uint32_t draw_below(Xorshift128& random, std::uint32_t n) { return n == 0 ? 0 : random.Next() % n; }

std::vector<placed_unit_t> place_at_random(const std::vector<int>& sizes_in, int columns, int rows,
                                           Xorshift128& random) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  const std::size_t count = std::min(sizes_in.size(), cells);
  std::vector<int> sizes(sizes_in.begin(), sizes_in.begin() + static_cast<std::ptrdiff_t>(count));
  // A unit taller than the area is cut to the number of rows, so that it has a top row that fits.
  for (int& s : sizes) s = std::clamp(s, 1, rows);

  // Slot lists per row: slot → unit; each unit's top row.
  std::vector<std::map<int, std::size_t>> slots(static_cast<std::size_t>(rows));
  std::vector<int> unit_row(count, 0);
  int k = 0;
  for (std::size_t u = 0; u < count; ++u) {
    const int s = sizes[u];
    const int start = static_cast<int>(draw_below(random, static_cast<std::uint32_t>(std::max(rows - s + 1, 1))));
    unit_row[u] = start;
    // A unit fills its slots in each row it covers. Sizes 1, 2 and 1 get slots 0, 1 to 2, and 3,
    // so no two units share a slot number.
    for (int r = start; r < start + s && r < rows; ++r)
      for (int slot = k; slot < k + s; ++slot) slots[static_cast<std::size_t>(r)][slot] = u;
    k += s;
  }

  // Empty rows take a single-cell unit from a crowded row.
  for (int pass = 0; pass < rows && rows > 1; ++pass) {
    bool met_empty = false;
    for (int r = 0; r < rows; ++r) {
      if (!slots[static_cast<std::size_t>(r)].empty()) continue;
      met_empty = true;
      // Draws among the other rows and steps over r itself: with 3 rows and r = 1, a draw of 0
      // stays 0 and a draw of 1 becomes 2.
      int other = static_cast<int>(draw_below(random, static_cast<std::uint32_t>(rows - 1)));
      if (other >= r) ++other;
      auto& from = slots[static_cast<std::size_t>(other)];
      if (from.size() <= 1) continue;
      auto it = from.begin();
      std::advance(it, static_cast<std::ptrdiff_t>(draw_below(random, static_cast<std::uint32_t>(from.size()))));
      const std::size_t u = it->second;
      // A larger unit spans several rows and cannot move by one entry. The row then stays empty
      // until the next pass draws again; after as many passes as there are rows it may remain
      // empty.
      if (sizes[u] != 1) continue;
      slots[static_cast<std::size_t>(r)][it->first] = u;
      unit_row[u] = r;
      from.erase(it);
    }
    if (!met_empty) break;
  }

  // Columns: by size from the largest, row by row, slot by slot.
  int highest_slot = -1;
  for (const auto& row : slots)
    if (!row.empty()) highest_slot = std::max(highest_slot, row.rbegin()->first);
  // Fixed before any unit is taken out of the lists, so the spacing stays the same for the whole
  // placement.
  const int n = highest_slot + 1;
  const int w = columns - 1;
  std::set<grid_t> taken;
  std::vector<bool> placed(count, false);
  std::vector<placed_unit_t> result;
  const int largest = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
  for (int size = largest; size >= 1; --size) {
    for (int r = 0; r < rows; ++r) {
      // A copy: placing a unit removes it from the slot lists.
      const std::map<int, std::size_t> row_slots = slots[static_cast<std::size_t>(r)];
      for (const auto& [slot, u] : row_slots) {
        if (placed[u] || sizes[u] != size) continue;
        int column = 0;
        if (n > 1) {
          // With 5 slots and 3 columns, slot 0 gives column 0, slot 2 gives 2 / 4 * 2 = 1 and slot
          // 4 gives 2. A single slot would divide by zero, hence the test above.
          const int c = round_half_even(static_cast<double>(slot) / static_cast<double>(n - 1) * w);
          column = c < 0 ? 0 : c;
        }
        const int top = unit_row[u];
        // Tests the whole square of the unit. The search moves only to the right, so it ends once
        // it is past the taken cells, possibly beyond the area.
        auto blocked = [&](int col) {
          for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx)
              if (taken.count({col + dx, top + dy})) return true;
          return false;
        };
        while (blocked(column)) ++column;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) taken.insert({column + dx, top + dy});
        placed[u] = true;
        // Taken out of each row, since a larger unit stands in several; the placed flag covers
        // entries still in the copy being walked.
        for (auto& other : slots)
          for (auto it = other.begin(); it != other.end();) it = it->second == u ? other.erase(it) : std::next(it);
        result.push_back({u, {column, top}});
      }
    }
  }
  return result;
}

}  // namespace velmora::battle
