/*
 * Finds picture rows by id, either in a registered table or, while that is empty, through an
 * installed source. The two are not mixed: once rows are registered, an id missing from them gives
 * the default row and the source is not asked.
 */
#include "framework/shape/image_info.h"

#include <algorithm>
#include <atomic>

namespace velmora::battle {

namespace {
std::vector<image_info_t>& table() {
  static std::vector<image_info_t> rows;
  return rows;
}
std::atomic<image_row_source_t> g_source{nullptr};
}  // namespace

void set_image_row_source(image_row_source_t source) { g_source = source; }

image_info_t::image_info_t(std::int32_t wanted) {
  const auto& rows = table();
  if (rows.empty()) {
    // Nothing registered: the row of the game's btImage table.
    image_info_t row;
    // The source fills a temporary, so whatever it wrote before returning false does not reach
    // this object.
    if (image_row_source_t source = g_source; source && source(wanted, &row)) *this = row;
    return;
  }
  auto it = std::lower_bound(rows.begin(), rows.end(), wanted,
                             [](const image_info_t& row, std::int32_t id) { return row.id < id; });
  if (it != rows.end() && it->id == wanted) *this = *it;
}

void set_image_rows(std::vector<image_info_t> rows) {
  // Stability keeps equal ids in the order given, which the merge below relies on: ids 5, 3, 5
  // become 3 and the second 5.
  std::stable_sort(rows.begin(), rows.end(), [](const image_info_t& a, const image_info_t& b) { return a.id < b.id; });
  // Keep the last row of each id.
  std::vector<image_info_t> unique;
  for (auto& row : rows) {
    if (!unique.empty() && unique.back().id == row.id)
      unique.back() = row;
    else
      unique.push_back(row);
  }
  table() = std::move(unique);
}

const std::vector<image_info_t>& image_rows() { return table(); }

}  // namespace velmora::battle
