// TGA has no signature, so the general picture target rarely reaches deep into it:
// this one feeds the TGA reader directly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::image;
  std::vector<std::uint8_t> file(data, data + size);
  Image image;
  std::string error;
  if (DecodeTga(file.data(), file.size(), &image, &error) &&
      image.pixels.size() != static_cast<std::size_t>(image.info.width) * image.info.height)
    __builtin_trap();
  return 0;
}
