// Effect files from outside: the text form is parsed whatever the bytes are; a parse that
// succeeds leaves techniques that all have passes with both stages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/gpu/effect_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::gpu::EffectSource source;
  std::string errors;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (platform::gpu::ParseEffectSource(text, &source, &errors)) {
    if (source.techniques.empty()) std::abort();
    for (const auto& technique : source.techniques) {
      if (technique.passes.empty()) std::abort();
      for (const auto& pass : technique.passes)
        if (pass.fragment.empty() || (!pass.screenVertex && pass.vertex.empty())) std::abort();
    }
  } else if (errors.empty()) {
    std::abort();
  }
  return 0;
}
