/*
 * Translates Direct3D pixel formats into the terms OpenGL wants for storage, uploads and sampling.
 * One switch fills a local description, and formats without a matching upload type are described
 * as 32-bit ARGB and flagged for conversion. Depth formats take a separate path of two functions
 * that ask the same 16-bit question, so the renderbuffer format and the byte count agree.
 */
#include "platform/gpu/gl_formats.h"

#include "platform/gpu/pixel_format.h"

namespace platform::gpu {

// The answer is built in g and copied out only at the end, so *out is untouched when the format is
// refused. A case that doesn't call swizzle keeps the identity order.
bool GlFormatOf(D3DFORMAT f, GlFormat* out) {
  GlFormat g;
  auto set = [&](GLenum internal, GLenum format, GLenum type) {
    g.internal = internal, g.format = format, g.type = type;
  };
  auto swizzle = [&](GLint r, GLint gr, GLint b, GLint a) {
    g.swizzle[0] = r, g.swizzle[1] = gr, g.swizzle[2] = b, g.swizzle[3] = a;
  };
  switch (f) {
    // Unsized: the driver keeps 32-bit ARGB texels as they are given (blue, green, red,
    // alpha), the back buffer's and the window's order, so uploads, read-backs and copies
    // between them and the back buffer need no reordering.
    case D3DFMT_A8R8G8B8: set(GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV); break;
    // The unused byte is stored as uploaded; the swizzle makes alpha sample as one whatever that
    // byte holds.
    case D3DFMT_X8R8G8B8:
      set(GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
      swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    // With a _REV type the first component sits in the lowest bits, so 0xFF0000FF is opaque red
    // here but opaque blue under GL_BGRA.
    case D3DFMT_A8B8G8R8: set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV); break;
    case D3DFMT_X8B8G8R8:
      set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV);
      swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    case D3DFMT_R5G6B5: set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5); break;
    // Blue is in the low five bits and alpha in bit 15: 0xFC00 is opaque red.
    case D3DFMT_A1R5G5B5: set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV); break;
    case D3DFMT_X1R5G5B5:
      set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
      swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    case D3DFMT_A4R4G4B4: set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV); break;
    case D3DFMT_X4R4G4B4:
      set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
      swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    case D3DFMT_A2R10G10B10: set(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV); break;
    case D3DFMT_A2B10G10R10: set(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV); break;
    case D3DFMT_A8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
      swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
      break;
    case D3DFMT_L8:
      set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
      swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
      break;
    // The two bytes upload in memory order, luminance then alpha: FF 80 samples as white with
    // alpha 128/255.
    case D3DFMT_A8L8:
      set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
      swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
      break;
    case D3DFMT_L16:
      set(GL_R16, GL_RED, GL_UNSIGNED_SHORT);
      swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
      break;
    case D3DFMT_G16R16:
      set(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
      swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
      break;
    case D3DFMT_A16B16G16R16: set(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT); break;
    case D3DFMT_R16F:
      set(GL_R16F, GL_RED, GL_HALF_FLOAT);
      swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
      break;
    case D3DFMT_G16R16F:
      set(GL_RG16F, GL_RG, GL_HALF_FLOAT);
      swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
      break;
    case D3DFMT_A16B16G16R16F: set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT); break;
    case D3DFMT_R32F:
      set(GL_R32F, GL_RED, GL_FLOAT);
      swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
      break;
    case D3DFMT_G32R32F:
      set(GL_RG32F, GL_RG, GL_FLOAT);
      swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
      break;
    case D3DFMT_A32B32G32R32F: set(GL_RGBA32F, GL_RGBA, GL_FLOAT); break;
    // The triple describes the converted pixels, not the source bytes. Alpha passes through
    // unswizzled, so the conversion must supply an opaque one for R8G8B8.
    case D3DFMT_R8G8B8: case D3DFMT_R3G3B2: case D3DFMT_A8R3G3B2: case D3DFMT_A4L4:
    case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
      set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
      g.via_argb = true;
      break;
    default: return false;
  }
  *out = g;
  return true;
}

// Whatever IsDepth16 rejects gets the 24/8 format, so this can't tell a caller that a format isn't
// a depth format.
GLenum GlDepthFormatOf(D3DFORMAT format) {
  return IsDepth16(format) ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
}

std::size_t GlDepthBytesOf(D3DFORMAT format) { return IsDepth16(format) ? 2 : 4; }

}  // namespace platform::gpu
