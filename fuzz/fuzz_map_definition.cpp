// Dungeon map definitions from outside: any bytes give a parsed definition or one error line,
// never a read outside the text or a grid larger than its rows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/log.h"
#include "dungeon/map/map_definition.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MapDefinition definition;
  std::size_t sum = 0;
  if (definition.ParseText("fuzz", std::string_view(reinterpret_cast<const char*>(data), size))) {
    for (const auto& [name, grid] : definition.grids) {
      if (grid.cells.size() != static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height)) __builtin_trap();
      sum += grid.cells.size();
    }
    sum += definition.units.size() + definition.groupIds.size() + definition.title.size();
    std::size_t index = 0;
    sum += definition.FindPoint(5, &index) != nullptr ? index : 0;
  }
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
