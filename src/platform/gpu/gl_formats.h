// How each device format is stored in OpenGL: internal format, upload format and type,
// and the swizzle that makes missing channels read as Direct3D reads them.
#pragma once

#include <cstddef>

#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/gl_api.h"

namespace platform::gpu {

struct GlFormat {
  GLenum internal = 0;
  GLenum format = 0;
  GLenum type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  // Pixels are converted to 0xAARRGGBB (or DXT blocks decoded) before the upload.
  bool via_argb = false;
};

// False for formats the device cannot hold in a texture or render target.
bool GlFormatOf(D3DFORMAT format, GlFormat* out);

// The renderbuffer format of a depth format: 16 bits for one of 16 depth bits and no
// stencil, else 24 depth bits with 8 of stencil; and its bytes a pixel.
GLenum GlDepthFormatOf(D3DFORMAT format);
std::size_t GlDepthBytesOf(D3DFORMAT format);

}  // namespace platform::gpu
