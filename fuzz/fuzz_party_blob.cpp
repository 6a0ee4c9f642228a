// The party-state save blob from outside: the header checks and, when they pass, the store
// made from the payload; whatever is accepted is written again and must load again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "gamedata/user_data_blob.h"
#include "gamedata/user_data_store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 80> header{};
  std::memcpy(header.data() + velmora::kSaveBuildFieldOffset, "release", 7);
  std::vector<std::uint8_t> image(data, data + size);
  const std::uint8_t* pos = image.data();
  const std::uint8_t* end = image.data() + image.size();
  if (velmora::load_user_data(header.data(), pos, end)) {
    if (pos < image.data() || pos > end) __builtin_trap();
    {
      auto store = velmora::get_user_data();
      for (const auto& [id, storage] : store->units()) store->find_player(static_cast<std::uint32_t>(id));
      store->GetMoney();
    }
    std::vector<std::uint8_t> again;
    velmora::save_user_data(again);
    const std::uint8_t* p = again.data();
    if (!velmora::load_user_data(header.data(), p, again.data() + again.size())) __builtin_trap();
  }
  velmora::reset_user_data();
  return 0;
}
