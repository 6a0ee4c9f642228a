// Decoded pictures and the readers and writers of the picture files the engine loads
// and saves: PNG (libpng), JPEG (libjpeg-turbo), and our own BMP, TGA and DDS code.
// Every reader checks sizes before it allocates and fails cleanly on bad data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/d3d9_types.h"

namespace platform::image {

enum class FileType { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

// The largest picture a reader accepts: 16384 on a side and 64 Mi pixels.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 64ull << 20;
bool SizeAcceptable(std::uint64_t width, std::uint64_t height);

struct ImageInfo {
  std::uint32_t width = 0, height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the file's own pixel format
  FileType type = FileType::Bmp;
  std::uint32_t mip_levels = 1;
};

// How the file stores its pixels, which decides the depth of a re-encoded BMP.
enum class PixelKind { TrueColour, Indexed8, Gray8, Bgr565, Bgr555, Bgra5551 };

struct Image {
  ImageInfo info;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  PixelKind kind = PixelKind::TrueColour;
  bool has_alpha = false;
  // For Indexed8 and Gray8: one index per pixel and the palette (0xAARRGGBB).
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> palette;
};

// By content: PNG, JPEG, BMP and DDS by their signatures, TGA by a plausible header.
bool ReadImageInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info);
// Decodes level 0. `error` gets a short reason on failure.
bool DecodeImage(const std::uint8_t* data, std::size_t size, Image* image, std::string* error);

// Format readers (header-only `Info` variants fill ImageInfo without decoding).
bool PngInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info);
bool DecodePng(const std::uint8_t* data, std::size_t size, Image* image, std::string* error);
bool JpegInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image* image, std::string* error);
bool BmpInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Image* image, std::string* error);
bool TgaInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info);
bool DecodeTga(const std::uint8_t* data, std::size_t size, Image* image, std::string* error);
bool DdsInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info);
bool DecodeDds(const std::uint8_t* data, std::size_t size, Image* image, std::string* error);

// Writers. EncodeBmp keeps 8-bit pictures paletted and 16-bit ones 16-bit; the rest are
// written with 32 bits, with an alpha mask when the picture has alpha.
std::vector<std::uint8_t> EncodeBmp(const Image& image);
std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels);
// An 8-bit paletted PNG (palette entries 0xAARRGGBB, at most 256).
std::vector<std::uint8_t> EncodePngIndexed(std::uint32_t width, std::uint32_t height, const std::uint8_t* indices,
                                           const std::vector<std::uint32_t>& palette);
// An uncompressed A8R8G8B8 DDS picture of one level.
std::vector<std::uint8_t> EncodeDds(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels);
std::vector<std::uint8_t> EncodeJpeg(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels,
                                     int quality);

}  // namespace platform::image
