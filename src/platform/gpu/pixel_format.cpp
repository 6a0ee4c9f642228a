/*
 * Describes the memory layout of Direct3D 9 pixel formats and converts rows of pixels to and from
 * 8-bit ARGB. The size functions build on BitsPerPixel and treat DXT surfaces as rows of 4x4
 * blocks. ToArgb and FromArgb walk a row pixel by pixel, using the little-endian readers and
 * writers and the channel scalers at the top, while DecodeDxt expands whole block surfaces with
 * the same helpers. Nothing here keeps state, and callers provide output buffers large enough for
 * the result.
 */
#include "platform/gpu/pixel_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform::gpu {
namespace {

// Rescales a channel of `bits` bits to 0..255, rounding to nearest, so that zero stays 0 and the
// largest value becomes exactly 255. A 5-bit 16 gives (16 * 255 + 15) / 31 = 132. Zero bits would
// mean dividing by zero, hence the early return.
std::uint32_t Expand(std::uint32_t v, int bits) {
  if (bits == 0) return 0;
  std::uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}
// The inverse of Expand, also rounded to nearest: 132 goes back to (132 * 31 + 127) / 255 = 16.
// The input must not exceed 255, or the result spills into the neighbouring field when the callers
// pack it.
std::uint32_t Shrink(std::uint32_t v, int bits) {
  std::uint32_t max = (1u << bits) - 1;
  return (v * max + 127) / 255;
}
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
// The readers and writers assemble values byte by byte, so they need no alignment and give
// little-endian order on any host.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const std::uint8_t* p) {
  // The top byte is widened before the shift because a set high bit would not fit a signed int.
  return static_cast<std::uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Write16(std::uint8_t* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void Write32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (i * 8)) & 0xFF;
}
float ReadFloat(const std::uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
void WriteFloat(std::uint8_t* p, float f) { std::memcpy(p, &f, 4); }
// Clamps a float channel to 0..255. The negated comparison also sends NaN to 0, which a plain f <=
// 0 test would let through to lround.
std::uint32_t Unit(float f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return static_cast<std::uint32_t>(std::lround(f * 255.0f));
}
// Decodes a 16-bit float with 1 sign, 5 exponent and 10 mantissa bits. The mantissa is used as an
// integer, so the exponent bias of 15 grows by its 10 bits to 25: 0x3C00 has exponent 15 and
// mantissa 0, giving 1024 * 2^-10 = 1.0.
float HalfToFloat(std::uint16_t h) {
  int sign = (h >> 15) & 1, exp = (h >> 10) & 0x1F, mant = h & 0x3FF;
  float v;
  // Exponent 0 holds zero and the subnormals, which have no implied leading bit and share one
  // fixed scale.
  if (exp == 0)
    v = std::ldexp(static_cast<float>(mant), -24);
  else if (exp == 31)
    v = mant ? NAN : INFINITY;
  else
    v = std::ldexp(static_cast<float>(mant | 0x400), exp - 25);
  return sign ? -v : v;
}
// Rebiases the exponent from 127 to 15 and cuts the mantissa from 23 to 10 bits without rounding:
// 0.5 has the biased exponent 126, which becomes 14, giving 0x3800.
std::uint16_t FloatToHalf(float f) {
  std::uint32_t x;
  std::memcpy(&x, &f, 4);
  std::uint32_t sign = (x >> 16) & 0x8000;
  int exp = static_cast<int>((x >> 23) & 0xFF) - 127 + 15;
  std::uint32_t mant = x & 0x7FFFFF;
  // Magnitudes below 2^-14 become a signed zero. FromArgb passes multiples of 1/255, so there only
  // a true 0 ends here.
  if (exp <= 0) return static_cast<std::uint16_t>(sign);
  if (exp >= 31) return static_cast<std::uint16_t>(sign | 0x7C00);
  return static_cast<std::uint16_t>(sign | (exp << 10) | (mant >> 13));
}

}  // namespace

UINT BitsPerPixel(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_A2B10G10R10: case D3DFMT_A2R10G10B10: case D3DFMT_G16R16: case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16: case D3DFMT_A2W10V10U10: case D3DFMT_D32:
    case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8: case D3DFMT_INDEX32: case D3DFMT_G16R16F: case D3DFMT_R32F:
    case D3DFMT_R8G8_B8G8: case D3DFMT_G8R8_G8B8:
      return 32;
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8:
    case D3DFMT_L6V5U5: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_L16:
    case D3DFMT_INDEX16: case D3DFMT_R16F: case D3DFMT_CxV8U8: case D3DFMT_UYVY: case D3DFMT_YUY2:
      return 16;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
      return 8;
    case D3DFMT_A16B16G16R16: case D3DFMT_Q16W16V16U16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F:
      return 64;
    case D3DFMT_A32B32G32R32F: return 128;
    // A DXT1 block packs 16 pixels into 8 bytes, which is 4 bits each; the other DXT formats use
    // 16 bytes a block. These averages cannot give a row's pitch, so RowPitch handles blocks
    // itself.
    case D3DFMT_DXT1: return 4;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: return 8;
    default: return 0;
  }
}

bool IsCompressed(D3DFORMAT f) {
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

bool IsDepthFormat(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D32: case D3DFMT_D15S1: case D3DFMT_D24S8: case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: case D3DFMT_D16: case D3DFMT_D32F_LOCKABLE: case D3DFMT_D24FS8:
      return true;
    default: return false;
  }
}

bool HasStencil(D3DFORMAT f) {
  return f == D3DFMT_D15S1 || f == D3DFMT_D24S8 || f == D3DFMT_D24X4S4 || f == D3DFMT_D24FS8;
}

bool IsDepth16(D3DFORMAT f) { return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE; }

// Partial blocks are stored whole and even the smallest mip level takes one: a DXT5 row 5 pixels
// wide has (5 + 3) / 4 = 2 blocks, or 32 bytes. Unknown formats yield 0, and uncompressed rows
// have no padding.
UINT RowPitch(D3DFORMAT f, UINT width) {
  if (IsCompressed(f)) return std::max(1u, (width + 3) / 4) * (f == D3DFMT_DXT1 ? 8 : 16);
  return width * (BitsPerPixel(f) / 8);
}

UINT RowCount(D3DFORMAT f, UINT height) { return IsCompressed(f) ? std::max(1u, (height + 3) / 4) : height; }

std::size_t SurfaceBytes(D3DFORMAT f, UINT width, UINT height) {
  // Widening before the multiplication keeps the product in size_t.
  return static_cast<std::size_t>(RowPitch(f, width)) * RowCount(f, height);
}

// This list must match the cases of both ToArgb and FromArgb; a format added to one belongs in all
// three.
bool IsConvertible(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: case D3DFMT_R3G3B2: case D3DFMT_A8R3G3B2:
    case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A8L8: case D3DFMT_A4L4: case D3DFMT_L16:
    case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16: case D3DFMT_A16B16G16R16:
    case D3DFMT_R16F: case D3DFMT_G16R16F: case D3DFMT_A16B16G16R16F: case D3DFMT_R32F:
    case D3DFMT_G32R32F: case D3DFMT_A32B32G32R32F:
      return true;
    default: return false;
  }
}

bool ToArgb(D3DFORMAT f, const std::uint8_t* s, UINT count, std::uint32_t* out) {
  // The row already has the output's layout on a little-endian host, so one copy does. X8R8G8B8
  // cannot join in, since its undefined top byte has to be forced to 255.
  if constexpr (std::endian::native == std::endian::little)
    if (f == D3DFMT_A8R8G8B8) {
      std::memcpy(out, s, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
      return true;
    }
  UINT bpp = BitsPerPixel(f) / 8;
  for (UINT i = 0; i < count; ++i, s += bpp) {
    std::uint32_t v = 0, r = 0, g = 0, b = 0, a = 255;
    // Cases that end in continue have stored their pixel themselves; those that end in break leave
    // the channels for the shared Argb call below. Channels a case does not set keep their
    // starting values, black and opaque.
    switch (f) {
      case D3DFMT_A8R8G8B8: out[i] = Read32(s); continue;
      case D3DFMT_X8R8G8B8: out[i] = Read32(s) | 0xFF000000u; continue;
      case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
        v = Read32(s);
        a = f == D3DFMT_A8B8G8R8 ? v >> 24 : 255;
        out[i] = Argb(a, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        continue;
      case D3DFMT_R8G8B8: out[i] = Argb(255, s[2], s[1], s[0]); continue;
      case D3DFMT_R5G6B5:
        v = Read16(s);
        r = Expand(v >> 11, 5), g = Expand((v >> 5) & 0x3F, 6), b = Expand(v & 0x1F, 5);
        break;
      case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
        v = Read16(s);
        r = Expand((v >> 10) & 0x1F, 5), g = Expand((v >> 5) & 0x1F, 5), b = Expand(v & 0x1F, 5);
        a = f == D3DFMT_A1R5G5B5 ? ((v >> 15) ? 255 : 0) : 255;
        break;
      case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
        v = Read16(s);
        r = Expand((v >> 8) & 0xF, 4), g = Expand((v >> 4) & 0xF, 4), b = Expand(v & 0xF, 4);
        a = f == D3DFMT_A4R4G4B4 ? Expand(v >> 12, 4) : 255;
        break;
      case D3DFMT_R3G3B2: case D3DFMT_A8R3G3B2:
        // The colour bits sit in the low byte in both formats, so the same shifts serve; the
        // 16-bit one adds alpha in its high byte.
        v = f == D3DFMT_R3G3B2 ? s[0] : Read16(s);
        r = Expand((v >> 5) & 7, 3), g = Expand((v >> 2) & 7, 3), b = Expand(v & 3, 2);
        a = f == D3DFMT_A8R3G3B2 ? (v >> 8) & 0xFF : 255;
        break;
      case D3DFMT_A8: a = s[0]; break;
      case D3DFMT_L8: r = g = b = s[0]; break;
      case D3DFMT_A8L8: r = g = b = s[0]; a = s[1]; break;
      case D3DFMT_A4L4: r = g = b = Expand(s[0] & 0xF, 4); a = Expand(s[0] >> 4, 4); break;
      // Of a 16-bit channel only the high byte is kept.
      case D3DFMT_L16: r = g = b = Read16(s) >> 8; break;
      case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10:
        v = Read32(s);
        r = Expand((v >> 20) & 0x3FF, 10) , g = Expand((v >> 10) & 0x3FF, 10), b = Expand(v & 0x3FF, 10);
        // The two formats differ only in which end holds red. The fields were read in A2R10G10B10
        // order, so the other one needs red and blue exchanged.
        if (f == D3DFMT_A2B10G10R10) std::swap(r, b);
        a = Expand(v >> 30, 2);
        break;
      // Formats without a green or blue channel report the missing ones as full, here and in the
      // float cases below.
      case D3DFMT_G16R16: r = Read16(s) >> 8; g = Read16(s + 2) >> 8; b = 255; break;
      case D3DFMT_A16B16G16R16:
        r = Read16(s) >> 8, g = Read16(s + 2) >> 8, b = Read16(s + 4) >> 8, a = Read16(s + 6) >> 8;
        break;
      case D3DFMT_R16F: r = Unit(HalfToFloat(Read16(s))); g = b = 255; break;
      case D3DFMT_G16R16F: r = Unit(HalfToFloat(Read16(s))); g = Unit(HalfToFloat(Read16(s + 2))); b = 255; break;
      case D3DFMT_A16B16G16R16F:
        r = Unit(HalfToFloat(Read16(s))), g = Unit(HalfToFloat(Read16(s + 2)));
        b = Unit(HalfToFloat(Read16(s + 4))), a = Unit(HalfToFloat(Read16(s + 6)));
        break;
      case D3DFMT_R32F: r = Unit(ReadFloat(s)); g = b = 255; break;
      case D3DFMT_G32R32F: r = Unit(ReadFloat(s)); g = Unit(ReadFloat(s + 4)); b = 255; break;
      case D3DFMT_A32B32G32R32F:
        r = Unit(ReadFloat(s)), g = Unit(ReadFloat(s + 4)), b = Unit(ReadFloat(s + 8)), a = Unit(ReadFloat(s + 12));
        break;
      // An unsupported format is turned down at the first pixel, before anything is written.
      default: return false;
    }
    out[i] = Argb(a, r, g, b);
  }
  return true;
}

bool FromArgb(D3DFORMAT f, const std::uint32_t* src, UINT count, std::uint8_t* d) {
  // 32-bit ARGB is stored as it is (little-endian, as Write32 writes it): a row is one copy.
  if constexpr (std::endian::native == std::endian::little)
    if (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8) {
      std::memcpy(d, src, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
      return true;
    }
  UINT bpp = BitsPerPixel(f) / 8;
  for (UINT i = 0; i < count; ++i, d += bpp) {
    std::uint32_t c = src[i], a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (f) {
      case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: Write32(d, c); break;
      // Passing blue in red's place and red in blue's exchanges the two while packing.
      case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8: Write32(d, Argb(a, b, g, r)); break;
      case D3DFMT_R8G8B8: d[0] = b, d[1] = g, d[2] = r; break;
      case D3DFMT_R5G6B5: Write16(d, (Shrink(r, 5) << 11) | (Shrink(g, 6) << 5) | Shrink(b, 5)); break;
      case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
        // One alpha bit is all there is, so 128 and above count as opaque.
        Write16(d, ((a >= 128 ? 1u : 0u) << 15) | (Shrink(r, 5) << 10) | (Shrink(g, 5) << 5) | Shrink(b, 5));
        break;
      case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
        Write16(d, (Shrink(a, 4) << 12) | (Shrink(r, 4) << 8) | (Shrink(g, 4) << 4) | Shrink(b, 4));
        break;
      case D3DFMT_R3G3B2: d[0] = static_cast<std::uint8_t>((Shrink(r, 3) << 5) | (Shrink(g, 3) << 2) | Shrink(b, 2)); break;
      case D3DFMT_A8R3G3B2: Write16(d, (a << 8) | (Shrink(r, 3) << 5) | (Shrink(g, 3) << 2) | Shrink(b, 2)); break;
      case D3DFMT_A8: d[0] = static_cast<std::uint8_t>(a); break;
      // Weighted brightness in fixed point: the weights add up to 256 and 128 rounds. A grey v
      // therefore gives (256 * v + 128) >> 8 = v, and an L8 pixel survives a trip through ARGB
      // unchanged.
      case D3DFMT_L8: d[0] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8); break;
      case D3DFMT_A8L8:
        d[0] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
        d[1] = static_cast<std::uint8_t>(a);
        break;
      case D3DFMT_A4L4:
        d[0] = static_cast<std::uint8_t>((Shrink(a, 4) << 4) | Shrink((r * 77 + g * 150 + b * 29 + 128) >> 8, 4));
        break;
      // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the high byte
      // ToArgb reads back is the original value.
      case D3DFMT_L16: Write16(d, ((r * 77 + g * 150 + b * 29 + 128) >> 8) * 257); break;
      case D3DFMT_A2R10G10B10: case D3DFMT_A2B10G10R10: {
        // Whichever of red and blue belongs in bits 20 to 29 is chosen first, mirroring the swap
        // in ToArgb.
        std::uint32_t hi = f == D3DFMT_A2R10G10B10 ? r : b, lo = f == D3DFMT_A2R10G10B10 ? b : r;
        Write32(d, (Shrink(a, 2) << 30) | (Shrink(hi, 10) << 20) | (Shrink(g, 10) << 10) | Shrink(lo, 10));
        break;
      }
      case D3DFMT_G16R16: Write16(d, r * 257); Write16(d + 2, g * 257); break;
      case D3DFMT_A16B16G16R16:
        Write16(d, r * 257), Write16(d + 2, g * 257), Write16(d + 4, b * 257), Write16(d + 6, a * 257);
        break;
      case D3DFMT_R16F: Write16(d, FloatToHalf(r / 255.0f)); break;
      case D3DFMT_G16R16F: Write16(d, FloatToHalf(r / 255.0f)); Write16(d + 2, FloatToHalf(g / 255.0f)); break;
      case D3DFMT_A16B16G16R16F:
        Write16(d, FloatToHalf(r / 255.0f)), Write16(d + 2, FloatToHalf(g / 255.0f));
        Write16(d + 4, FloatToHalf(b / 255.0f)), Write16(d + 6, FloatToHalf(a / 255.0f));
        break;
      case D3DFMT_R32F: WriteFloat(d, r / 255.0f); break;
      case D3DFMT_G32R32F: WriteFloat(d, r / 255.0f); WriteFloat(d + 4, g / 255.0f); break;
      case D3DFMT_A32B32G32R32F:
        WriteFloat(d, r / 255.0f), WriteFloat(d + 4, g / 255.0f), WriteFloat(d + 8, b / 255.0f);
        WriteFloat(d + 12, a / 255.0f);
        break;
      default: return false;
    }
  }
  return true;
}

namespace {

// Builds the four colours a block's 2-bit indices choose from: two stored 5-6-5 endpoints and two
// derived ones.
void ColourBlock(const std::uint8_t* p, bool four_colour_only, std::uint32_t colours[4]) {
  std::uint32_t c0 = Read16(p), c1 = Read16(p + 2);
  auto rgb = [](std::uint32_t c, std::uint32_t out[3]) {
    out[0] = Expand(c >> 11, 5), out[1] = Expand((c >> 5) & 0x3F, 6), out[2] = Expand(c & 0x1F, 5);
  };
  std::uint32_t a[3], b[3];
  rgb(c0, a);
  rgb(c1, b);
  colours[0] = Argb(255, a[0], a[1], a[2]);
  colours[1] = Argb(255, b[0], b[1], b[2]);
  // The order of the raw endpoints selects the mode in DXT1. The other DXT formats carry alpha
  // separately and pass four_colour_only, so the order means nothing there.
  if (c0 > c1 || four_colour_only) {
    // The derived colours lie a third and two thirds of the way along: endpoints 255 and 0 give
    // 170 and 85.
    colours[2] = Argb(255, (2 * a[0] + b[0] + 1) / 3, (2 * a[1] + b[1] + 1) / 3, (2 * a[2] + b[2] + 1) / 3);
    colours[3] = Argb(255, (a[0] + 2 * b[0] + 1) / 3, (a[1] + 2 * b[1] + 1) / 3, (a[2] + 2 * b[2] + 1) / 3);
  } else {
    colours[2] = Argb(255, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    // In three-colour mode the last index means transparent black.
    colours[3] = 0;
  }
}

}  // namespace

// Writes rows of exactly `width` pixels with no padding. DXT2 and DXT4 decode like DXT3 and DXT5,
// with colours passed on as stored.
bool DecodeDxt(D3DFORMAT f, const std::uint8_t* blocks, std::size_t size, UINT width, UINT height,
               std::uint32_t* out) {
  // Checking the size up front keeps every block read below within the input.
  if (!IsCompressed(f) || size < SurfaceBytes(f, width, height)) return false;
  UINT block_bytes = f == D3DFMT_DXT1 ? 8 : 16;
  UINT bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
  for (UINT by = 0; by < bh; ++by) {
    for (UINT bx = 0; bx < bw; ++bx) {
      const std::uint8_t* p = blocks + (static_cast<std::size_t>(by) * bw + bx) * block_bytes;
      std::uint32_t alpha[16];
      std::fill(alpha, alpha + 16, 255u);
      const std::uint8_t* colour = p;
      if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) {
        // Explicit alpha takes 4 bits a pixel, low half of the byte first: pixel 5 is the upper
        // half of p[2], and a stored 8 becomes 136.
        for (int i = 0; i < 16; ++i) alpha[i] = Expand((p[i / 2] >> ((i & 1) * 4)) & 0xF, 4);
        colour = p + 8;
      } else if (f == D3DFMT_DXT4 || f == D3DFMT_DXT5) {
        std::uint32_t a[8] = {p[0], p[1]};
        // The order of the two alpha endpoints selects the table. With 200 and 60 six steps lie
        // between them, the first being (6 * 200 + 60 + 3) / 7 = 180. Otherwise there are four
        // steps, and the last two entries are fully transparent and fully opaque.
        if (a[0] > a[1]) {
          for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1] + 3) / 7;
        } else {
          for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1] + 2) / 5;
          a[6] = 0, a[7] = 255;
        }
        // The sixteen 3-bit indices cross byte borders, so the six bytes are joined into one
        // 48-bit number first; pixel 5 then starts at bit 15.
        std::uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(p[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) alpha[i] = a[(bits >> (3 * i)) & 7];
        colour = p + 8;
      }
      std::uint32_t colours[4];
      ColourBlock(colour, f != D3DFMT_DXT1, colours);
      std::uint32_t indices = Read32(colour + 4);
      for (int i = 0; i < 16; ++i) {
        UINT x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
        // Blocks at the right and bottom edges can reach past the surface: at width 5 the second
        // block contributes only its first column.
        if (x >= width || y >= height) continue;
        std::uint32_t c = colours[(indices >> (2 * i)) & 3];
        // DXT1 keeps the alpha from ColourBlock, which is how its transparent index survives.
        if (f != D3DFMT_DXT1) c = (c & 0x00FFFFFFu) | (alpha[i] << 24);
        out[static_cast<std::size_t>(y) * width + x] = c;
      }
    }
  }
  return true;
}

}  // namespace platform::gpu
