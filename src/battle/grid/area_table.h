// The area table "btArea": a binary value document whose root object maps decimal area
// ids to integer arrays [reduction, x, y, x, y, ...]. Malformed members are skipped; a damaged
// document (cut short, no object at its root) gives an empty table. Both are logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "battle/grid/grid_types.h"

namespace velmora::battle {

using area_table_t = std::map<AREA_ID, area_shape_t>;

// Reads the document in data[0, size); `name` names it in the log.
area_table_t read_area_table(const std::uint8_t* data, std::size_t size, const char* name = "btArea");
// Reads the game-data file "btArea"; a missing file gives an empty table.
area_table_t load_area_table();

}  // namespace velmora::battle
