// The title's data files from outside: item, tween and record files and a flag-file body give
// items, tweens and names (possibly none), never a read outside the data or a runaway grid.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(data, data + size);
  g_TitleData.names = ParseTitleRecords(file.data(), file.size());
  g_TitleData.flags.assign(g_TitleData.names.size(), 1);
  std::size_t sum = 0;
  for (const TitleItemRecord& r : ParseTitleItemRecords(file.data(), file.size()))
    for (int page : {-1, 0, 1}) sum += ExpandTitleRecord(r, page).size();
  sum += ParseTitleTweens(file.data(), file.size()).size();
  if (size >= 8) {
    std::int32_t mode = data[0] % 4;
    ScrambleTitleFlagBody(mode, 1, size - 8, file.data() + 8, 3);
  }
  volatile std::size_t sink = sum;
  (void)sink;
  return 0;
}
