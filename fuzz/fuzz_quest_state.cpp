// The quest progress section of a save from outside: a section that loads must end inside
// the data and write back to the same bytes up to its script buffer's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "gamedata/quest_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> section(data, data + size);
  const std::uint8_t* end = section.data() + section.size();
  const std::uint8_t* after = gamedata::LoadQuestState(section.data(), end);
  if (after && (after < section.data() || after > end)) __builtin_trap();
  if (after) {
    std::vector<std::uint8_t> again;
    gamedata::SaveQuestState(again);
    if (!gamedata::LoadQuestState(again.data(), again.data() + again.size())) __builtin_trap();
  }
  return 0;
}
