// Rows of the battle's picture table: one picture cut out of a picture file, with the
// offset of its top-left corner from the drawing position and the horizontal step it takes
// as one character of a number. The table is sorted by id; a missing id gives the default
// row. The rows come from the game data's btImage table (a source the composition root
// installs: game data lies above the framework, whose shapes draw these pictures), unless
// rows were registered here (tools and tests that draw without the game's data).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::battle {

struct image_info_t {
  image_info_t() = default;
  // A copy of the row of that id, or the default row.
  explicit image_info_t(std::int32_t id);

  std::int32_t id = 0;
  float pivot_x = 0, pivot_y = 0;              // NaN: centred
  float left = 0, top = 0, right = 0, bottom = 0;  // texels
  float advance = __builtin_nanf("");           // NaN: the source width
  char file_name[64] = {};                     // picture, resource kind 22
};

// Replaces the table (rows in any order; a later row of an id replaces an earlier one).
void set_image_rows(std::vector<image_info_t> rows);
const std::vector<image_info_t>& image_rows();

// Fills *row with the row of that id from the game's data; false when there is none.
using image_row_source_t = bool (*)(std::int32_t id, image_info_t* row);
// The source of rows while none are registered; null: every id gives the default row.
void set_image_row_source(image_row_source_t source);

}  // namespace velmora::battle
