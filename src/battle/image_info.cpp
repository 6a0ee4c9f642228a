/*
 * Looks up image rows by id, from a registered list if there is one and otherwise from the btImage
 * table. Registering sorts the rows and removes duplicate ids, which the constructor's binary
 * search depends on.
 */
#include "battle/image_info.h"

#include <algorithm>
#include <cstring>

#include "gamedata/bt_tables.h"

namespace velmora::battle {

namespace {
std::vector<image_info_t>& table() {
  static std::vector<image_info_t> rows;
  return rows;
}
}  // namespace

image_info_t::image_info_t(std::int32_t wanted) {
  const auto& rows = table();
  if (rows.empty()) {
    // Nothing registered: the row of the btImage table.
    if (const image_row_t* row = find_image_row(wanted)) {
      id = row->id;
      pivot_x = row->x, pivot_y = row->y;
      left = row->left, top = row->top, right = row->right, bottom = row->bottom;
      advance = row->advance;
      std::memcpy(file_name, row->file, sizeof file_name);
      file_name[sizeof file_name - 1] = '\0';
    }
    return;
  }
  auto it = std::lower_bound(rows.begin(), rows.end(), wanted,
                             [](const image_info_t& row, std::int32_t id) { return row.id < id; });
  // An id missing from a registered list leaves the defaults; btImage is not consulted then.
  if (it != rows.end() && it->id == wanted) *this = *it;
}

void set_image_rows(std::vector<image_info_t> rows) {
  // Stability keeps equal ids in the order given, so the last one given wins below.
  std::stable_sort(rows.begin(), rows.end(), [](const image_info_t& a, const image_info_t& b) { return a.id < b.id; });
  // Keep the last row of each id.
  std::vector<image_info_t> unique;
  for (auto& row : rows) {
    if (!unique.empty() && unique.back().id == row.id)
      unique.back() = row;
    else
      unique.push_back(row);
  }
  // Registering an empty list brings the btImage lookup back.
  table() = std::move(unique);
}

const std::vector<image_info_t>& image_rows() { return table(); }

}  // namespace velmora::battle
