/*
 * Turns a binary value document into a map from area id to shape, member by member. Loading from
 * the game data passes the file's bytes to the same reader that takes a plain buffer, so both go
 * through the same checks. Damage to the document as a whole ends the read with an empty table,
 * while a bad member is only counted and the others still load.
 */
#include "battle/grid/area_table.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"

namespace velmora::battle {

namespace {

// False for a member that is no area: a key that is no number or a value that is no array.
bool read_member(area_table_t& table, const binary_value::string_t& key, const binary_value::document_t& value) {
  const AREA_ID id = static_cast<AREA_ID>(std::strtol(key.c_str(), nullptr, 10));
  // `strtol` gives 0 for text with no leading number, so the id 0 itself is refused too. The
  // checks stand before `table[id]`, which would create an entry for a refused member.
  if (id == 0) return false;
  const binary_value::array_t* array = value.as_array();
  if (!array) return false;
  area_shape_t& shape = table[id];
  if (!array->empty()) {
    const auto mode = binary_value::to_int((*array)[0]);
    if (mode.valid) shape.reduction = mode.value;
  }
  // The first element is the reduction, so 6 elements hold (6 - 1) / 2 = 2 pairs and the unpaired
  // last value is dropped.
  const std::size_t pairs = array->empty() ? 0 : (array->size() - 1) / 2;
  shape.offsets.reserve(shape.offsets.size() + pairs);
  for (std::size_t i = 0; i < pairs; ++i) {
    // INT_MIN marks a value that does not convert; one bad coordinate drops its whole pair.
    const int x = binary_value::to_int_or(&(*array)[1 + 2 * i], INT_MIN);
    const int y = binary_value::to_int_or(&(*array)[2 + 2 * i], INT_MIN);
    if (x != INT_MIN && y != INT_MIN) shape.offsets.push_back({x, y});
  }
  std::stable_sort(shape.offsets.begin(), shape.offsets.end());
  return true;
}

}  // namespace

area_table_t read_area_table(const std::uint8_t* data, std::size_t size, const char* name) {
  area_table_t table;
  if (!data) return table;
  binary_value::document_t document;
  const char* damage = binary_value::parse_whole(document, data, size, false);
  const binary_value::object_t* root = document.as_object();
  if (!damage && !root) damage = "the root is no object";
  if (damage) {
    LogPrint("battle\\btArea: warning: %s is damaged (%s): every area is its origin cell alone", name, damage);
    return table;
  }
  int skipped = 0;
  for (const auto& [key, value] : *root)
    if (!read_member(table, key, value)) ++skipped;
  if (skipped > 0) LogPrint("battle\\btArea: warning: %s: %d members that are no area skipped", name, skipped);
  return table;
}

area_table_t load_area_table() {
  const char* path = GetResourcePath(10, "btArea");
  DWORD size = 0;
  LocalMemoryHolder buffer(LoadWholeFile(path, &size));
  if (!buffer) {
    LogPrint("battle\\btArea: warning: %s cannot be read: every area is its origin cell alone", path);
    return {};
  }
  return read_area_table(static_cast<const std::uint8_t*>(buffer.get()), size, path);
}

}  // namespace velmora::battle
