// The battle text document from outside: any bytes give texts or warnings, never a read
// outside the data; lookups afterwards answer texts or the empty text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "gamedata/bt_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  velmora::clear_bt_text();
  velmora::read_bt_text(file.data(), file.size());
  std::size_t sum = 0;
  for (int group = 0; group < 5; ++group)
    for (int number = 0; number < 4; ++number)
      for (int line = 0; line < 4; ++line) sum += velmora::get_bt_text_line(group, number, line).size();
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
