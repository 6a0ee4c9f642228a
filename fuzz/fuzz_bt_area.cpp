// The area table from outside: any bytes give a table (possibly empty), never a read
// outside the data; area computations over it stay within their lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/grid/raw_grid_manager.h"
#include "core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  velmora::battle::raw_grid_manager_t grid(velmora::battle::read_area_table(file.data(), file.size()), 3);
  std::size_t sum = 0;
  int n = 0;
  for (const auto& [id, shape] : grid.areas) {
    if (++n > 8) break;
    for (int mode = 0; mode < 3; ++mode)
      for (int limit : {-1, 0, 2}) {
        sum += grid.compute_area_cells({-1, 2}, id, mode, limit).size();
        sum += grid.compute_area_cells({1, 1}, id, mode, limit).size();
      }
  }
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
