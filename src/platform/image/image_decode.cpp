/*
 * Picks the reader for a picture by its first bytes and hands the call on to it. ReadImageInfo and
 * DecodeImage share Sniff, so both choose the same format for the same data.
 */
#include <cstring>

#include "platform/image/image.h"

namespace platform::image {

bool SizeAcceptable(std::uint64_t width, std::uint64_t height) {
  // The sides are tested before the product, which then cannot overflow. A picture of 16384 x
  // 16384 passes the side limit but has 256 Mi pixels and is refused.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

namespace {

FileType Sniff(const std::uint8_t* data, std::size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return FileType::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return FileType::Jpg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return FileType::Bmp;
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return FileType::Dds;
  // TGA has no signature at its start, so anything unrecognised, even a single byte, goes to its
  // reader to accept or refuse.
  return FileType::Tga;
}

}  // namespace

bool ReadImageInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  if (!data || !size) return false;
  switch (Sniff(data, size)) {
    case FileType::Png: return PngInfo(data, size, info);
    case FileType::Jpg: return JpegInfo(data, size, info);
    case FileType::Bmp: return BmpInfo(data, size, info);
    case FileType::Dds: return DdsInfo(data, size, info);
    default: return TgaInfo(data, size, info);
  }
}

bool DecodeImage(const std::uint8_t* data, std::size_t size, Image* image, std::string* error) {
  if (!data || !size) {
    *error = "empty file";
    return false;
  }
  *image = Image{};
  switch (Sniff(data, size)) {
    case FileType::Png: return DecodePng(data, size, image, error);
    case FileType::Jpg: return DecodeJpeg(data, size, image, error);
    case FileType::Bmp: return DecodeBmp(data, size, image, error);
    case FileType::Dds: return DecodeDds(data, size, image, error);
    default: return DecodeTga(data, size, image, error);
  }
}

}  // namespace platform::image
