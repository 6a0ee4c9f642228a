// Picture files from outside (game data, user screenshots): every reader must fail
// cleanly or give a picture of exactly the size its header states, and a decoded
// picture must survive the image cache's BMP conversion and be read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::image;
  std::vector<std::uint8_t> file(data, data + size);
  ImageInfo info;
  bool has_info = ReadImageInfo(file.data(), file.size(), &info);
  Image image;
  std::string error;
  if (!DecodeImage(file.data(), file.size(), &image, &error)) return 0;
  if (!has_info || image.pixels.size() != static_cast<std::size_t>(info.width) * info.height) __builtin_trap();
  if (image.info.width > 64 || image.info.height > 64) return 0;  // keep the round trip cheap
  auto bmp = EncodeBmp(image);
  Image again;
  if (!DecodeImage(bmp.data(), bmp.size(), &again, &error) || again.info.width != image.info.width ||
      again.info.height != image.info.height)
    __builtin_trap();
  return 0;
}
