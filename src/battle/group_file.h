// Battle group files "btG%05d": a value tree whose root is an array of entries, each an
// array led by its entry type (1 field map, 2 front, 3 wait, 4 escape, 5 extra drops,
// 6 random map, 7 fixed map, 8 units, 9 camera, 10 off guard, 11 absolute levels,
// 12 reinforcement lists, 13 reinforcement units). Reading logs the warnings of repeated,
// unknown and short entries and skips those entries.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/unit_descriptor.h"
#include "core/value/binary_value_document.h"

namespace velmora::battle {

struct placement_t {
  std::int32_t number = INT32_MIN;
  std::int32_t column = 0, row = 0;
};

struct group_file_t {
  bool has_field_map = false;
  std::string field_map;
  std::int32_t near_depth = 1, far_depth = 1;
  std::int32_t wait = 1;
  bool escape_allowed = true;
  // item id → probability → count
  std::map<std::int32_t, std::map<float, std::int32_t>> extra_drops;
  int map_type = 0;  // 0 none, 6 random, 7 fixed
  std::int32_t columns = 1, rows = 1;
  std::vector<placement_t> placements;
  std::vector<unit_descriptor_t> units;
  bool intro_camera = true;
  std::int32_t start_mode = 0;  // 0 undecided (the hook decides), 1 normal, 2 off guard
  bool absolute_levels = false;
  std::map<std::int32_t, std::vector<std::int32_t>> reinforcement_lists;
  std::vector<unit_descriptor_t> reinforcement_entries;
};

// The largest enemy area a group file may ask for (columns and rows each).
inline constexpr std::int32_t kMaxAreaSide = 64;

// Reads the entries in file order. `load_map` is called at the field-map entry; when it
// fails reading stops and the result is false.
bool read_group_entries(const binary_value::array_t& root, std::int32_t group, group_file_t& out,
                        const std::function<bool(const std::string&)>& load_map);

// The file's name for a group number: "btG00012" for 12; empty for a negative number.
std::string group_file_name(std::int32_t group);

}  // namespace velmora::battle
