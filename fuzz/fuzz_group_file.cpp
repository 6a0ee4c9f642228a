// Battle group files from outside: any bytes are refused or read entry by entry with
// warnings, never read past; the random placement of what was read stays on its area.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/group_file.h"
#include "battle/placement.h"
#include "core/log.h"
#include "core/value/binary_value_parse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  binary_value::document_t document;
  const std::uint8_t* pos = file.data();
  binary_value::parse(document, pos, file.data() + file.size(), false);
  const binary_value::array_t* root = document.as_array();
  if (!root) return 0;
  velmora::battle::group_file_t group;
  if (!velmora::battle::read_group_entries(*root, 1, group, [](const std::string& name) { return !name.empty(); }))
    return 0;
  std::vector<int> sizes;
  for (const auto& unit : group.units) sizes.push_back(1 + (unit.record.flags & 3));
  if (sizes.size() > 64) sizes.resize(64);
  Xorshift128 random(1, 2, 3, 4);
  const auto placed = velmora::battle::place_at_random(sizes, group.columns, group.rows, random);
  for (const auto& p : placed)
    if (p.unit >= sizes.size() || p.offset.y < 0 || p.offset.y >= std::max(group.rows, 1) || p.offset.x < 0)
      __builtin_trap();
  return 0;
}
