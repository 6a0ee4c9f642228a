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
  // Nothing the jump skips owns memory: the row buffer belongs to the decompressor.
  if (setjmp(err.jump)) {
    if (error) *error = err.message;
    jpeg_destroy_decompress(&cinfo);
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
  // Four-channel pictures come out as CMYK; the others as RGB.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // Adobe's files store CMYK inverted (255 is no ink); then R = C' x K' / 255 directly.
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::uint32_t w = cinfo.output_width, h = cinfo.output_height;
  const int channels = cinfo.output_components;
  out->pixels.assign(static_cast<std::size_t>(w) * h, 0xFF000000u);
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, w * channels, 1);
  auto ink = [inverted](std::uint32_t colourant, std::uint32_t black) {
    if (!inverted) colourant = 255 - colourant, black = 255 - black;
    return (colourant * black + 127) / 255;
  };
  while (cinfo.output_scanline < h) {
    std::uint32_t y = cinfo.output_scanline;
    const std::uint8_t* row = rows[0];
    jpeg_read_scanlines(&cinfo, rows, 1);
    std::uint32_t* dst = out->pixels.data() + static_cast<std::size_t>(y) * w;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = row + x * channels;
      dst[x] = cmyk ? 0xFF000000u | (ink(p[0], p[3]) << 16) | (ink(p[1], p[3]) << 8) | ink(p[2], p[3])
                    : 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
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
  // Volatile: the jump must see the buffer libjpeg allocated after setjmp.
  unsigned char* volatile buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  unsigned char* dest = nullptr;
  jpeg_mem_dest(&cinfo, &dest, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, width * 3, 1);
  std::uint8_t* row = rows[0];
  while (cinfo.next_scanline < height) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(cinfo.next_scanline) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      row[x * 3] = (src[x] >> 16) & 0xFF;
      row[x * 3 + 1] = (src[x] >> 8) & 0xFF;
      row[x * 3 + 2] = src[x] & 0xFF;
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  buffer = dest;
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(dest, dest + size);
  std::free(dest);
  return out;
}

}  // namespace platform::image
