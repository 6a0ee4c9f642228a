// The btRace table from outside: the FLD header, the base-row resolution and the sort run
// on any bytes; every row found afterwards lies in the table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "gamedata/bt_tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  velmora::load_btRace_from(file.data(), file.size());
  const auto rows = velmora::race_rows();
  for (const velmora::race_row_t& row : rows) {
    const velmora::race_row_t* found = velmora::find_race_row(row.id);
    if (!found || found->id != row.id || found < rows.data() || found >= rows.data() + rows.size()) __builtin_trap();
    if ((row.flags & 6u) != 0) __builtin_trap();  // relative rows are resolved
  }
  return 0;
}
