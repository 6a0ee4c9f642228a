// BMP pictures: 1, 4, 8, 16, 24 and 32 bits, uncompressed, run-length encoded (4 and 8
// bits) or with bit-field masks, bottom-up or top-down; written paletted, 16-bit or 32-bit (with an alpha mask).
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/image/image.h"

namespace platform::image {
namespace {

// The top byte is widened before its shift because p[3] promotes to int, where 128 or more shifted
// by 24 does not fit. The bytes 0x36, 0x04, 0, 0 give 0x436, which is 1078.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The fields the decoder needs. After ParseHeader returns true, width and height are positive, the
// row order has moved into top_down, and a zero mask means the header gave none for that channel.
struct Header {
  std::uint32_t offset = 0, header_size = 0, compression = 0, colours = 0;
  std::int32_t width = 0, height = 0;
  std::uint16_t bits = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
  bool top_down = false;
};

// Reads the file header and the info header behind it, and refuses layouts the decoder has no path
// for. The pixel offset and the palette are not checked here; DecodeBmp holds them against the
// file size.
bool ParseHeader(const std::uint8_t* d, std::size_t size, Header* h) {
  // 26 bytes are the 14-byte file header and the smallest info header of 12, so the reads of that
  // branch stay inside the data.
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
  h->offset = U32(d + 10);
  h->header_size = U32(d + 14);
  // This short header has 16-bit sizes and no compression or colour count, so those two keep their
  // zero defaults.
  if (h->header_size == 12) {
    h->width = U16(d + 18);
    h->height = static_cast<std::int16_t>(U16(d + 20));
    h->bits = U16(d + 24);
  } else {
    // A stated size beyond 124 needs only its first 124 bytes present, since nothing behind them
    // is read here.
    if (h->header_size < 40 || size < 14 + static_cast<std::size_t>(std::min<std::uint32_t>(h->header_size, 124)))
      return false;
    h->width = static_cast<std::int32_t>(U32(d + 18));
    h->height = static_cast<std::int32_t>(U32(d + 22));
    h->bits = U16(d + 28);
    h->compression = U32(d + 30);
    h->colours = U32(d + 46);
    if (h->compression == 3 || h->compression == 6) {
      // Masks follow a 40-byte header, or are part of a longer one.
      std::size_t at = 14 + 40;
      // Compression 3 with a short header brings red, green and blue only. A 52-byte header gives
      // n = 3 and reads bytes 54 to 65.
      int n = h->compression == 6 || h->header_size >= 56 ? 4 : 3;
      if (size < at + 4 * n) return false;
      for (int i = 0; i < n; ++i) h->masks[i] = U32(d + at + 4 * i);
    } else if (h->header_size >= 56 && h->bits == 32) {
      // Only alpha is taken without bit-field compression; DecodeBmp fills in the usual colour
      // masks. The size check above has proved at least 70 bytes, and this read ends at byte 69.
      h->masks[3] = U32(d + 14 + 52);
    }
  }
  if (h->height < 0) {
    // The negation of INT32_MIN does not fit 32 bits, so it is refused before the sign is turned.
    if (h->height == INT32_MIN) return false;
    h->height = -h->height;
    h->top_down = true;
  }
  if (h->width <= 0 || !SizeAcceptable(static_cast<std::uint64_t>(h->width), static_cast<std::uint64_t>(h->height)))
    return false;
  switch (h->bits) {
    // Run-length pictures are stored bottom-up only.
    case 4: return h->compression == 0 || (h->compression == 2 && !h->top_down);
    case 8: return h->compression == 0 || (h->compression == 1 && !h->top_down);
    case 1: case 24: return h->compression == 0;
    case 16: case 32: return h->compression == 0 || h->compression == 3 || h->compression == 6;
    default: return false;
  }
}

// Moves the bits under the mask down to bit 0 and brings them to 8 bits. Wide channels lose their
// low bits; narrow ones are stretched with rounding so that a full channel gives 255. Five bits
// holding 16 give (16 * 255 + 15) / 31 = 132.
std::uint32_t Channel(std::uint32_t v, std::uint32_t mask) {
  // countr_zero of 0 is 32, and shifting a 32-bit value by 32 is undefined.
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  std::uint32_t bits = static_cast<std::uint32_t>(std::popcount(mask));
  std::uint32_t c = (v & mask) >> shift;
  if (bits >= 8) return c >> (bits - 8);
  std::uint32_t max = (1u << bits) - 1;
  return (c * 255 + max / 2) / max;
}

// Expands RLE8 (compression 1) or RLE4 (2) data into one index per pixel, bottom row first
// in the stream. Pixels the stream skips keep index 0. A run past the end of its row or of
// the picture is damage, not something to clip.
bool ExpandRle(const std::uint8_t* p, std::size_t n, const Header& h, std::vector<std::uint8_t>* indices) {
  const std::uint32_t w = static_cast<std::uint32_t>(h.width), ht = static_cast<std::uint32_t>(h.height);
  const bool four = h.compression == 2;
  std::uint32_t x = 0, y = 0;
  std::size_t at = 0;
  // Stores one index and moves x on. The caller must have sized `indices` to w * ht. Row 0 of the
  // stream lands in the last row: with ht = 4, y = 0 goes to row 3.
  auto put = [&](std::uint8_t index) {
    if (x >= w || y >= ht) return false;
    (*indices)[static_cast<std::size_t>(ht - 1 - y) * w + x++] = index;
    return true;
  };
  // Commands are byte pairs. A first byte above 0 is a run length; after a 0 the second byte is a
  // code: 0 ends the row, 1 ends the picture, 2 skips ahead, and 3 or more is a number of literal
  // pixels.
  while (at + 2 <= n) {
    const std::uint8_t count = p[at], value = p[at + 1];
    at += 2;
    if (count > 0) {
      // A 4-bit run alternates the two halves of the value: count 5 with 0x12 gives 1, 2, 1, 2, 1.
      for (std::uint32_t i = 0; i < count; ++i)
        if (!put(four ? (i % 2 ? value & 15 : value >> 4) : value)) return false;
    } else if (value == 0) {
      // Only this code and the skip below change the row. A full row leaves x at w, where another
      // pixel is refused.
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (n - at < 2) return false;
      x += p[at], y += p[at + 1];
      at += 2;
      // Standing exactly at the end of a row or of the picture is allowed, because nothing is
      // written until the next put.
      if (x > w || y > ht) return false;
    } else {
      const std::size_t bytes = four ? (value + 1u) / 2 : value;
      if (n - at < bytes) return false;
      for (std::uint32_t i = 0; i < value; ++i)
        if (!put(four ? (i % 2 ? p[at + i / 2] & 15 : p[at + i / 2] >> 4) : p[at + i])) return false;
      // Literal data is padded to an even length: 5 pixels of 4 bits take 3 bytes and `at` moves
      // by 4. If the pad byte is missing at the end of the data, the loop condition fails and the
      // picture ends there.
      at += bytes + (bytes & 1);
    }
  }
  return true;  // data ending without its end mark: what came is the picture
}

}  // namespace

// Works from the header alone, so true does not mean that the pixel data is complete.
bool BmpInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  Header h;
  if (!ParseHeader(data, size, &h)) return false;
  info->width = static_cast<std::uint32_t>(h.width);
  info->height = static_cast<std::uint32_t>(h.height);
  info->type = FileType::Bmp;
  info->mip_levels = 1;
  switch (h.bits) {
    case 32: info->format = h.masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; break;
    case 24: info->format = D3DFMT_R8G8B8; break;
    case 16:
      // A green mask of 0x7E0 is six bits wide and marks 5-6-5. Uncompressed 16-bit files without
      // an alpha mask arrive here with zero masks and are reported as X1R5G5B5.
      info->format = h.masks[1] == 0x7E0 ? D3DFMT_R5G6B5 : h.masks[3] ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
      break;
    // Depths of 1 and 4 bits count as P8 too, as DecodeBmp widens them to one index byte per
    // pixel.
    default: info->format = D3DFMT_P8; break;
  }
  return true;
}

// Settles the palette or the masks first, since the pixel loop depends on them, then fills
// `pixels` top row first. On failure `out` may be partly filled.
bool DecodeBmp(const std::uint8_t* d, std::size_t size, Image* out, std::string* error) {
  Header h;
  if (!ParseHeader(d, size, &h) || !BmpInfo(d, size, &out->info)) {
    *error = "unsupported or corrupt BMP header";
    return false;
  }
  std::uint32_t w = static_cast<std::uint32_t>(h.width), ht = static_cast<std::uint32_t>(h.height);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes.
  std::uint64_t stride = ((static_cast<std::uint64_t>(w) * h.bits + 31) / 32) * 4;
  const bool rle = h.compression == 1 || h.compression == 2;
  // The offset is tested first so that the subtraction cannot wrap. Run-length data has no fixed
  // size; ExpandRle checks it as it goes.
  if (h.offset > size || (!rle && (size - h.offset) / stride < ht)) {
    *error = "BMP pixel data is truncated";
    return false;
  }
  if (h.bits <= 8) {
    // The palette fills the room before the pixels: a count beyond 256 or beyond that room
    // is cut to what is there.
    std::size_t entry_size = h.header_size == 12 ? 3 : 4;
    std::size_t at = 14 + h.header_size;
    // A stated count of 0 means the full palette of the depth, such as 16 entries for 4 bits.
    std::uint64_t stated = h.colours ? h.colours : (1u << h.bits);
    // With a 40-byte header and pixels at 1078 there is room for (1078 - 54) / 4 = 256 entries. An
    // offset inside the header leaves none, and the picture is refused.
    std::uint64_t room = h.offset >= at ? (h.offset - at) / entry_size : 0;
    std::uint32_t entries = static_cast<std::uint32_t>(std::min<std::uint64_t>({stated, room, 256}));
    if (entries == 0 || (h.colours > 256 && h.colours > room)) {
      *error = "BMP palette is corrupt";
      return false;
    }
    // All 256 slots start as opaque black, so an index beyond the file's entries still finds a
    // colour.
    out->palette.assign(256, 0xFF000000u);
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint8_t* p = d + at + i * entry_size;
      out->palette[i] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    }
    out->kind = PixelKind::Indexed8;
    out->indices.assign(static_cast<std::size_t>(w) * ht, 0);
  } else if (h.bits == 16) {
    if (!h.masks[0] && !h.masks[1] && !h.masks[2]) h.masks[0] = 0x7C00, h.masks[1] = 0x3E0, h.masks[2] = 0x1F;
    out->kind = h.masks[1] == 0x7E0 ? PixelKind::Bgr565 : h.masks[3] ? PixelKind::Bgra5551 : PixelKind::Bgr555;
  } else if (h.bits == 32 && !h.masks[0] && !h.masks[1] && !h.masks[2]) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  }
  out->has_alpha = h.bits >= 16 && h.masks[3] != 0;
  out->pixels.assign(static_cast<std::size_t>(w) * ht, 0);
  if (rle) {
    if (!ExpandRle(d + h.offset, size - h.offset, h, &out->indices)) {
      *error = "BMP run-length data is corrupt";
      return false;
    }
    // Colours are looked up after the whole stream, so that pixels it skipped take palette entry
    // 0.
    for (std::size_t i = 0; i < out->pixels.size(); ++i) out->pixels[i] = out->palette[out->indices[i]];
    return true;
  }
  for (std::uint32_t y = 0; y < ht; ++y) {
    const std::uint8_t* row = d + h.offset + (h.top_down ? y : ht - 1 - y) * stride;
    std::uint32_t* dst = out->pixels.data() + static_cast<std::size_t>(y) * w;
    for (std::uint32_t x = 0; x < w; ++x) {
      switch (h.bits) {
        case 1: case 4: case 8: {
          std::uint32_t bit = x * h.bits;
          // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 gives bit
          // 12: byte 1, shifted by 8 - 4 - 4 = 0, so the low half.
          std::uint32_t index = (row[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
          out->indices[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(index);
          dst[x] = out->palette[index];
          break;
        }
        case 24: dst[x] = 0xFF000000u | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3]; break;
        default: {
          std::uint32_t v = h.bits == 16 ? U16(row + x * 2) : U32(row + x * 4);
          // Channel returns 0 for a zero mask, which would make the pixel transparent; without an
          // alpha mask it has to be opaque.
          std::uint32_t a = h.masks[3] ? Channel(v, h.masks[3]) : 255;
          dst[x] = (a << 24) | (Channel(v, h.masks[0]) << 16) | (Channel(v, h.masks[1]) << 8) | Channel(v, h.masks[2]);
        }
      }
    }
  }
  return true;
}

// Chooses the depth first, because header size, stride and pixel offset follow from it. The buffer
// starts zeroed, so row padding and unwritten fields need no code. `pixels` must hold w * h values
// even for paletted pictures, as the row loop reads it at each depth.
std::vector<std::uint8_t> EncodeBmp(const Image& image) {
  std::uint32_t w = image.info.width, h = image.info.height;
  bool paletted = (image.kind == PixelKind::Indexed8 || image.kind == PixelKind::Gray8) &&
                  image.indices.size() == static_cast<std::size_t>(w) * h;
  if (paletted)
    for (std::uint32_t c : image.palette)
      if ((c >> 24) != 0xFF) paletted = false;  // palette transparency needs 32 bits
  // Bgra5551 is left out: 5-5-5 without alpha would lose its transparency, so it goes out with 32
  // bits.
  bool sixteen = image.kind == PixelKind::Bgr565 || image.kind == PixelKind::Bgr555;
  std::uint16_t bits = paletted ? 8 : sixteen ? 16 : 32;
  bool alpha = bits == 32 && image.has_alpha;
  std::uint32_t header = alpha ? 124 : sixteen ? 52 : 40;  // masks for 16 bits, V5 for alpha
  std::uint32_t palette_bytes = paletted ? 256 * 4 : 0;
  std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bits + 31) / 32) * 4;
  std::uint32_t offset = 14 + header + palette_bytes;
  std::vector<std::uint8_t> out(offset + stride * h, 0);
  // Copies the value in the machine's own byte order, which matches the file's on a little-endian
  // machine.
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
  out[0] = 'B', out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, offset);
  put32(14, header);
  put32(18, w);
  put32(22, h);
  put16(26, 1);
  put16(28, bits);
  put32(30, alpha || sixteen ? 3 : 0);
  put32(34, static_cast<std::uint32_t>(stride * h));
  put32(38, 2835);
  put32(42, 2835);
  if (paletted) put32(46, 256);
  if (sixteen) {
    bool r565 = image.kind == PixelKind::Bgr565;
    put32(54, r565 ? 0xF800 : 0x7C00);
    put32(58, r565 ? 0x7E0 : 0x3E0);
    put32(62, 0x1F);
  }
  if (alpha) {
    put32(54, 0xFF0000), put32(58, 0xFF00), put32(62, 0xFF), put32(66, 0xFF000000u);
    put32(70, 0x73524742);  // 'sRGB'
  }
  // The fourth byte of an entry is written as zero, and a shorter palette is filled up with black
  // to the 256 entries counted in the offset.
  if (paletted)
    for (std::size_t i = 0; i < 256; ++i)
      put32(14 + header + i * 4, i < image.palette.size() ? image.palette[i] & 0xFFFFFF : 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    // The height is written positive, which means bottom-up, so the top row goes last.
    std::uint8_t* row = out.data() + offset + (h - 1 - y) * stride;
    const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * w;
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c = src[x];
      if (bits == 8) {
        row[x] = image.indices[static_cast<std::size_t>(y) * w + x];
      } else if (bits == 16) {
        std::uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        // The low bits are cut off without rounding: red 255, green 128, blue 0 becomes 31, 32, 0,
        // which is 0xFC00 in 5-6-5.
        std::uint16_t v = image.kind == PixelKind::Bgr565
                              ? static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                              : static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        std::memcpy(row + x * 2, &v, 2);
      } else {
        if (!alpha) c |= 0xFF000000u;
        std::memcpy(row + x * 4, &c, 4);
      }
    }
  }
  return out;
}

}  // namespace platform::image
