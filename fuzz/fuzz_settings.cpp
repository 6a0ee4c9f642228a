// Settings files from outside (hand-edited, damaged, written by another tool): the parser
// must reject or accept without crashing, and whatever it accepts must write back to text
// that reads as the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tree = platform::ParseSettings(text, nullptr);
  if (!tree) return 0;
  std::string written = platform::SerializeSettings(*tree);
  auto again = platform::ParseSettings(written, nullptr);
  if (!again || platform::SerializeSettings(*again) != written) std::abort();
  for (const auto& key : tree->keys())
    for (const auto& value : key.values)
      if (!again->FindValue(key.path, value.name)) std::abort();
  return 0;
}
