// TGA pictures: colour-mapped, true-colour, grey and grey with alpha, raw or run-length encoded, in
// either vertical order. TGA has no signature, so the header is checked closely.
#include <cstring>

#include "platform/image/image.h"

namespace platform::image {
namespace {

// Decoded header fields, not an overlay of the file: the order differs, and ParseHeader assembles
// the 16-bit values from their low and high bytes.
struct Header {
  std::uint8_t id_length, map_type, image_type, map_bits, depth, descriptor;
  std::uint16_t map_first, map_length, width, height;
};

bool ParseHeader(const std::uint8_t* d, std::size_t size, Header* h) {
  if (size < 18) return false;
  h->id_length = d[0];
  h->map_type = d[1];
  h->image_type = d[2];
  h->map_first = static_cast<std::uint16_t>(d[3] | (d[4] << 8));
  h->map_length = static_cast<std::uint16_t>(d[5] | (d[6] << 8));
  h->map_bits = d[7];
  h->width = static_cast<std::uint16_t>(d[12] | (d[13] << 8));
  h->height = static_cast<std::uint16_t>(d[14] | (d[15] << 8));
  h->depth = d[16];
  h->descriptor = d[17];
  // The low three bits give the kind (1 colour-mapped, 2 true-colour, 3 grey) and bit 3 marks
  // run-length data. The mask rejects other bits: 10 passes as run-length true-colour, while 33
  // has base 1 but fails on bit 5.
  int base = h->image_type & 7;
  bool known_type = base >= 1 && base <= 3 && (h->image_type & ~0xB) == 0;
  if (h->map_type > 1 || !known_type || !SizeAcceptable(h->width, h->height)) return false;
  if (h->map_type == 1 && h->map_bits != 15 && h->map_bits != 16 && h->map_bits != 24 && h->map_bits != 32)
    return false;
  if (base == 1) {
    // Keeps DecodeTga's writes inside its 256-entry map: first 16 with length 240 just fits,
    // length 241 is refused.
    if (h->map_type != 1 || h->depth != 8 || h->map_length == 0 || h->map_first + h->map_length > 256) return false;
    if (h->map_bits != 15 && h->map_bits != 16 && h->map_bits != 24 && h->map_bits != 32) return false;
  } else if (base == 2) {
    if (h->depth != 15 && h->depth != 16 && h->depth != 24 && h->depth != 32) return false;
  } else if (h->depth != 8 && h->depth != 16) {
    return false;  // grey, or grey and alpha
  }
  return true;
}

std::uint32_t Colour(const std::uint8_t* p, int bits, bool use_alpha) {
  switch (bits) {
    case 8: return 0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0];
    case 15: case 16: {
      std::uint32_t v = p[0] | (p[1] << 8);
      std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      // Only 16-bit pixels can use the top bit as alpha, and it gives just 0 or 255; 15-bit ones
      // are opaque.
      std::uint32_t a = bits == 16 && use_alpha ? ((v >> 15) ? 255 : 0) : 255;
      // Repeating the top bits at the bottom stretches 5 bits over the full 8-bit range: 31
      // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
      return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24: return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    default: return (static_cast<std::uint32_t>(use_alpha ? p[3] : 255) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
  }
}

}  // namespace

bool TgaInfo(const std::uint8_t* data, std::size_t size, ImageInfo* info) {
  Header h;
  if (!ParseHeader(data, size, &h)) return false;
  info->width = h.width;
  info->height = h.height;
  info->type = FileType::Tga;
  info->mip_levels = 1;
  int base = h.image_type & 7;
  // The low four descriptor bits count the alpha bits per pixel. With zero, a 32-bit picture's
  // fourth byte is treated as padding.
  bool alpha = (h.descriptor & 15) != 0;
  if (base == 1) info->format = D3DFMT_P8;
  else if (base == 3) info->format = h.depth == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
  else if (h.depth == 32) info->format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  else if (h.depth == 24) info->format = D3DFMT_R8G8B8;
  else info->format = h.depth == 16 && alpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
  return true;
}

bool DecodeTga(const std::uint8_t* d, std::size_t size, Image* out, std::string* error) {
  Header h;
  if (!ParseHeader(d, size, &h) || !TgaInfo(d, size, &out->info)) {
    *error = "not a TGA file or unsupported TGA header";
    return false;
  }
  int base = h.image_type & 7;
  bool rle = (h.image_type & 8) != 0;
  bool use_alpha = (h.descriptor & 15) != 0;
  // This may already lie past the end of the file, so each path below checks it against size
  // before reading.
  std::size_t at = 18 + h.id_length;
  std::vector<std::uint32_t> map;
  if (h.map_type == 1) {
    // Rounds up to whole bytes, so a 15-bit entry takes 2.
    std::size_t entry = (h.map_bits + 7) / 8;
    if (at + entry * h.map_length > size) {
      *error = "TGA colour map is truncated";
      return false;
    }
    // Indices outside the stored range stay opaque black, and any 8-bit index finds an entry.
    map.assign(256, 0xFF000000u);
    // A colour map in front of true-colour or grey pixels is only skipped.
    for (std::uint16_t i = 0; base == 1 && i < h.map_length; ++i)
      map[h.map_first + i] = Colour(d + at + i * entry, h.map_bits == 15 ? 15 : h.map_bits, h.map_bits == 32 || use_alpha);
    at += entry * h.map_length;
  }
  int bytes = (h.depth + 7) / 8;
  std::size_t count = static_cast<std::size_t>(h.width) * h.height;
  std::vector<std::uint8_t> raw(count * bytes);
  if (!rle) {
    // The first test must come first, because size - at would wrap round if at were larger.
    if (at > size || size - at < raw.size()) {
      *error = "TGA pixel data is truncated";
      return false;
    }
    std::memcpy(raw.data(), d + at, raw.size());
  } else {
    std::size_t n = 0;
    while (n < count) {
      if (at >= size) {
        *error = "TGA run-length data is truncated";
        return false;
      }
      std::uint8_t packet = d[at++];
      // The low seven bits hold the length less one: 0x82 repeats one pixel 3 times, 0x02 is
      // followed by 3 separate pixels.
      std::size_t run = (packet & 0x7F) + 1u;
      // A packet reaching past the last pixel is cut, which keeps the writes inside raw: with 10
      // pixels, 8 of them done, a run of 5 becomes 2.
      if (run > count - n) run = count - n;
      if (packet & 0x80) {
        if (size - at < static_cast<std::size_t>(bytes)) {
          *error = "TGA run-length data is truncated";
          return false;
        }
        for (std::size_t i = 0; i < run; ++i) std::memcpy(raw.data() + (n + i) * bytes, d + at, bytes);
        at += bytes;
      } else {
        if (size - at < run * bytes) {
          *error = "TGA run-length data is truncated";
          return false;
        }
        std::memcpy(raw.data() + n * bytes, d + at, run * bytes);
        at += run * bytes;
      }
      n += run;
    }
  }
  bool top_down = (h.descriptor & 0x20) != 0, right_to_left = (h.descriptor & 0x10) != 0;
  out->pixels.assign(count, 0);
  const bool grey_alpha = base == 3 && h.depth == 16;
  // Grey with alpha goes out through pixels alone; no indices or palette are filled for it.
  if (grey_alpha) {
    out->has_alpha = use_alpha;
  } else if (base != 2) {
    out->kind = base == 1 ? PixelKind::Indexed8 : PixelKind::Gray8;
    out->indices.assign(count, 0);
    if (base == 3) {
      out->palette.resize(256);
      for (std::uint32_t i = 0; i < 256; ++i) out->palette[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
    } else {
      out->palette = map;
    }
  } else if (h.depth == 16 || h.depth == 15) {
    out->kind = use_alpha && h.depth == 16 ? PixelKind::Bgra5551 : PixelKind::Bgr555;
  }
  // A 24-bit picture reports no alpha whatever its descriptor says, since Colour makes it opaque.
  // A 32-bit colour map counts as alpha even when the descriptor gives no alpha bits, matching how
  // its entries were read above.
  if (!grey_alpha)
    out->has_alpha = (base == 2 && use_alpha && (h.depth == 32 || h.depth == 16)) || (base == 1 && h.map_bits == 32);
  for (std::uint32_t y = 0; y < h.height; ++y) {
    // raw keeps the file's order and the flip happens here: in a bottom-up picture 4 rows high,
    // output row 0 comes from stored row 3.
    std::uint32_t sy = top_down ? y : h.height - 1 - y;
    for (std::uint32_t x = 0; x < h.width; ++x) {
      std::uint32_t sx = right_to_left ? h.width - 1 - x : x;
      const std::uint8_t* p = raw.data() + (static_cast<std::size_t>(sy) * h.width + sx) * bytes;
      std::size_t i = static_cast<std::size_t>(y) * h.width + x;
      if (grey_alpha) {
        out->pixels[i] = (static_cast<std::uint32_t>(use_alpha ? p[1] : 255) << 24) | (p[0] << 16) | (p[0] << 8) | p[0];
      } else if (base == 2) {
        out->pixels[i] = Colour(p, h.depth, use_alpha);
      } else {
        out->indices[i] = p[0];
        out->pixels[i] = out->palette[p[0]];
      }
    }
  }
  return true;
}

}  // namespace platform::image
