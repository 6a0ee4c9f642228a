// JPEG pictures through libjpeg-turbo; decoding errors return through the error
// manager's jump instead of ending the program.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <jerror.h>

#include "platform/image/image.h"

namespace platform::image {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// A picture cut short is a failure, not a grey bottom.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

// Decodes into `out`, or only reads the header when `out` is null.
bool Read(const std::uint8_t* data, std::size_t size, ImageInfo* info, Image* out, std::string* error) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  // Everything the jump can skip lives outside this frame or is trivially destructible.
  std::uint8_t* row = nullptr;
  if (setjmp(err.jump)) {
    if (error) *error = err.message;
    jpeg_destroy_decompress(&cinfo);
    delete[] row;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  info->width = cinfo.image_width;
  info->height = cinfo.image_height;
  info->format = D3DFMT_X8R8G8B8;
  info->type = FileType::Jpg;
  info->mip_levels = 1;
  if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
    if (error) *error = "picture too large";
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!out) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::uint32_t w = cinfo.output_width, h = cinfo.output_height;
  out->pixels.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
  row = new std::uint8_t[static_cast<std::size_t>(w) * 3];
  while (cinfo.output_scanline < h) {
    std::uint32_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&cinfo, rows, 1);
    std::uint32_t* dst = out->pixels.data() + static_cast<std::size_t>(y) * w;
    for (std::uint32_t x = 0; x < w; ++x)
      dst[x] = 0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  delete[] row;
  return true;
}

}  // namespace

bool JpegInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  return Read(data, size, info, nullptr, nullptr);
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image* image, std::string* error) {
  return Read(data, size, &image->info, image, error);
}

std::vector<std::uint8_t> EncodeJpeg(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels,
                                     int quality) {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::uint8_t* row = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    delete[] row;
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  row = new std::uint8_t[static_cast<std::size_t>(width) * 3];
  while (cinfo.next_scanline < height) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(cinfo.next_scanline) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      row[x * 3] = (src[x] >> 16) & 0xFF;
      row[x * 3 + 1] = (src[x] >> 8) & 0xFF;
      row[x * 3 + 2] = src[x] & 0xFF;
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  delete[] row;
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace platform::image
