#include "platform/image/png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {

bool WritePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* src = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = (src[x] >> 16) & 0xFF;
      row[x * 4 + 1] = (src[x] >> 8) & 0xFF;
      row[x * 4 + 2] = src[x] & 0xFF;
      row[x * 4 + 3] = (src[x] >> 24) & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace platform

namespace platform {

bool ReadPngFile(const std::string& path, int* width, int* height, std::vector<std::uint32_t>* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  pixels->assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

}  // namespace platform

#include "platform/image/image.h"

namespace platform::image {

bool PngInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  bool ok = SizeAcceptable(image.width, image.height);
  info->width = image.width;
  info->height = image.height;
  info->type = FileType::Png;
  info->mip_levels = 1;
  png_uint_32 f = image.format;
  if (f & PNG_FORMAT_FLAG_COLORMAP)
    // Palette transparency is kept by reporting a format with alpha.
    info->format = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  else if (!(f & PNG_FORMAT_FLAG_COLOR))
    info->format = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8L8 : D3DFMT_L8;
  else
    info->format = (f & PNG_FORMAT_FLAG_ALPHA) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  png_image_free(&image);
  return ok;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, Image* out, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    *error = image.message[0] ? image.message : "not a PNG file";
    return false;
  }
  if (!PngInfo(data, size, &out->info)) {
    png_image_free(&image);
    *error = "picture too large";
    return false;
  }
  png_uint_32 original = image.format;
  std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  out->has_alpha = (original & PNG_FORMAT_FLAG_ALPHA) != 0;
  bool ok;
  if (original & PNG_FORMAT_FLAG_COLORMAP) {
    image.format = PNG_FORMAT_BGRA_COLORMAP;
    out->indices.assign(count, 0);
    std::vector<std::uint32_t> map(256, 0);
    ok = png_image_finish_read(&image, nullptr, out->indices.data(), 0, map.data());
    if (ok) {
      map.resize(image.colormap_entries);
      out->palette = map;
      out->kind = PixelKind::Indexed8;
      out->pixels.resize(count);
      for (std::size_t i = 0; i < count; ++i)
        out->pixels[i] = out->indices[i] < map.size() ? map[out->indices[i]] : 0xFF000000u;
    }
  } else if (!(original & (PNG_FORMAT_FLAG_COLOR | PNG_FORMAT_FLAG_ALPHA))) {
    image.format = PNG_FORMAT_GRAY;
    out->indices.assign(count, 0);
    ok = png_image_finish_read(&image, nullptr, out->indices.data(), 0, nullptr);
    if (ok) {
      out->kind = PixelKind::Gray8;
      out->palette.resize(256);
      for (std::uint32_t i = 0; i < 256; ++i) out->palette[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
      out->pixels.resize(count);
      for (std::size_t i = 0; i < count; ++i) out->pixels[i] = out->palette[out->indices[i]];
    }
  } else {
    image.format = PNG_FORMAT_BGRA;
    out->pixels.assign(count, 0);
    ok = png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr);
  }
  if (!ok) {
    *error = image.message[0] ? image.message : "corrupt PNG data";
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return true;
}

std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return {};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> EncodePngIndexed(std::uint32_t width, std::uint32_t height, const std::uint8_t* indices,
                                           const std::vector<std::uint32_t>& palette) {
  if (palette.empty() || palette.size() > 256) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices, 0, palette.data())) return {};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, indices, 0, palette.data())) return {};
  out.resize(size);
  return out;
}

}  // namespace platform::image
