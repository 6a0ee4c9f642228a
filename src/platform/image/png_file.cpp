/*
 * Reads and writes PNG pictures with libpng, on disk and in memory, with pixels held as
 * 0xAARRGGBB. The short paths use libpng's png_image calls; WritePng and DecodePng drive the row
 * interface, which gives them the cause of a failed write, or the file's own palette and indices.
 * In that interface an error comes back by longjmp, so objects with destructors are made before
 * the setjmp or in the calling function. Failure is reported as false or an empty vector.
 */
#include "platform/image/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/regular_file.h"

namespace platform {

namespace {

// Writes the picture into the open file; 0, or why the first write that failed did (the file
// system full …): libpng only says that one did.
int WritePng(FILE* file, int width, int height, const std::uint32_t* pixels) {
  std::vector<png_byte> row(static_cast<size_t>(width) * 4);  // outlives the jump back below
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error in a libpng call below returns here with setjmp giving 1. Both pointers are set
  // before it and not changed until they are destroyed, so their values still hold after the jump.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    // A failure without an errno becomes EIO, because 0 would tell the caller that the picture was
    // written.
    const int error = errno ? errno : EIO;
    png_destroy_write_struct(&png, &info);
    return error;
  }
  // Cleared so that a value left by an earlier call is not taken for the reason of a failure here.
  errno = 0;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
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
  // stdio may still hold the last bytes in its buffer, so a full file system can show itself only
  // at this flush.
  return std::fflush(file) != 0 || std::ferror(file) ? (errno ? errno : EIO) : 0;
}

}  // namespace

// True only once the picture is written, flushed and closed; otherwise errno holds the reason. The
// open truncates an existing file, and a later failure leaves the partial file in place.
bool WritePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels) {
    errno = EINVAL;
    return false;
  }
  // A FIFO or a device of the name is never written into (an open of a FIFO would wait for a
  // reader for good).
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!file) {
    // close may change errno, so the reason for the failed open is kept across it.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    errno = error;
    return false;
  }
  int error = WritePng(file, width, height, pixels);
  // fclose also closes the descriptor. Its own error counts only when nothing failed before, so
  // the first reason is the one reported.
  if (std::fclose(file) != 0 && error == 0) error = errno;
  errno = error;
  return error == 0;
}

}  // namespace platform

namespace platform {

// On failure width and height keep their old values, but `pixels` may already have been resized
// and cleared.
bool ReadPngFile(const std::string& path, int* width, int* height, std::vector<std::uint32_t>* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Whatever the file stores, libpng converts it to B, G, R, A bytes, which a little-endian
  // machine reads as 0xAARRGGBB.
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

// Reads the header only. `info` is filled even when the size is refused, so it counts only if the
// result is true.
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
  // No finish_read follows here, and that call would otherwise release what begin_read allocated.
  png_image_free(&image);
  return ok;
}

namespace {

// The file in memory as libpng's input; reading past its end is a libpng error.
struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  // Bytes handed out so far, never more than size; the subtraction in ReadFromMemory relies on
  // that.
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->at) png_error(png, "PNG file is truncated");
  std::memcpy(out, src->data + src->at, n);
  src->at += n;
}

void OnPngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  // libpng requires that an error handler does not return. The message is copied first, into a
  // string owned by DecodePng, where it survives the jump.
  png_longjmp(png, 1);
}

// Warnings are dropped here instead of being printed by libpng's default handler.
void OnPngWarning(png_structp, png_const_charp) {}

// Releases both structures on each way out of DecodePng, also when only the first could be
// created.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Everything the jump back from libpng may cross lives in the caller: this frame keeps only
// plain values, so no destructor is skipped.
bool ReadPixels(PngReader& r, PngSource* source, Image* out, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, source, ReadFromMemory);
  png_read_info(r.png, r.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  // Checked before the allocations below depend on it. png_error jumps to the setjmp above with
  // this text as the reason.
  if (!SizeAcceptable(width, height)) png_error(r.png, "picture too large");
  const std::size_t count = static_cast<std::size_t>(width) * height;
  const bool transparency = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  // The samples as the file stores them: no gamma and no colour management; 16-bit samples
  // keep their high byte, grey of fewer bits is spread over 0-255.
  if (depth == 16) png_set_strip_16(r.png);
  png_set_interlace_handling(r.png);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    // Spreads indices of 1, 2 or 4 bits to one byte each without scaling them.
    png_set_packing(r.png);
    png_colorp entries = nullptr;
    int n = 0;
    png_get_PLTE(r.png, r.info, &entries, &n);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (transparency) png_get_tRNS(r.png, r.info, &alpha, &alphas, nullptr);
    out->palette.assign(256, 0xFF000000u);
    for (int i = 0; i < n && i < 256; ++i) {
      // The file may list fewer alpha values than colours: with 3 values for 10 colours, entries 3
      // to 9 are opaque.
      const std::uint32_t a = i < alphas ? alpha[i] : 255;
      out->palette[i] = (a << 24) | (entries[i].red << 16) | (entries[i].green << 8) | entries[i].blue;
      if (a != 255) out->has_alpha = true;
    }
    // Cut to the file's own number of colours. An index beyond it is shown as opaque black by the
    // loop at the end.
    out->palette.resize(n > 0 && n <= 256 ? n : 256);
    out->kind = PixelKind::Indexed8;
    out->indices.assign(count, 0);
  } else if (colour == PNG_COLOR_TYPE_GRAY && !transparency) {
    png_set_expand_gray_1_2_4_to_8(r.png);
    out->kind = PixelKind::Gray8;
    // The palette maps each grey value to itself, so the samples serve as indices.
    out->palette.resize(256);
    for (std::uint32_t i = 0; i < 256; ++i) out->palette[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
    out->indices.assign(count, 0);
  } else {
    // Turns the one colour marked as transparent into an alpha channel. Grey pictures with such a
    // mark come here too, as Gray8 has only opaque entries.
    if (transparency) png_set_tRNS_to_alpha(r.png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) {
      png_set_expand_gray_1_2_4_to_8(r.png);
      png_set_gray_to_rgb(r.png);
    }
    // Adds the fourth byte where the file has no alpha, so that a row always fills its 32-bit
    // pixels.
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(r.png);  // B, G, R, A bytes: one little-endian 0xAARRGGBB
    out->has_alpha = (colour & PNG_COLOR_MASK_ALPHA) || transparency;
    out->pixels.assign(count, 0);
  }
  // Conversions must be requested before this call, which fixes the row layout: one byte per pixel
  // for indices, four otherwise. The row pointers below count on it.
  png_read_update_info(r.png, r.info);
  // Relies on `indices` having been empty on entry, as DecodeImage leaves it; old contents would
  // send true-colour rows into them.
  const bool onePerPixel = !out->indices.empty();
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    (*rows)[y] = onePerPixel ? out->indices.data() + std::size_t{y} * width
                             : reinterpret_cast<png_bytep>(out->pixels.data() + std::size_t{y} * width);
  png_read_image(r.png, rows->data());
  // Reads on to the end chunk, so a file cut off after its pixels fails as well.
  png_read_end(r.png, nullptr);
  if (onePerPixel) {
    out->pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      out->pixels[i] = out->indices[i] < out->palette.size() ? out->palette[out->indices[i]] : 0xFF000000u;
  }
  return true;
}

}  // namespace

// PngInfo fills out->info and refuses bad headers first; the file is then read again from its
// start.
bool DecodePng(const std::uint8_t* data, std::size_t size, Image* out, std::string* error) {
  if (!PngInfo(data, size, &out->info)) {
    *error = size >= 8 && png_sig_cmp(data, 0, 8) == 0 ? "corrupt or too large PNG header" : "not a PNG file";
    return false;
  }
  PngReader r;
  std::string message;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  r.info = r.png ? png_create_info_struct(r.png) : nullptr;
  if (!r.info) {
    *error = "out of memory";
    return false;
  }
  PngSource source{data, size, 0};
  std::vector<png_bytep> rows;
  if (!ReadPixels(r, &source, out, &rows)) {
    *error = message.empty() ? "corrupt PNG data" : message;
    return false;
  }
  return true;
}

std::vector<std::uint8_t> EncodePng(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // Without a buffer this call only finds the size; the second one compresses again and writes. A
  // row stride of 0 means that rows follow each other without gaps.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return {};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> EncodePngIndexed(std::uint32_t width, std::uint32_t height, const std::uint8_t* indices,
                                           const std::vector<std::uint32_t>& palette) {
  // PNG palettes hold 1 to 256 colours, so other sizes give an empty result.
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
