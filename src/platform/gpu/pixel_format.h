// Sizes of the device's pixel formats and conversions of their pixels to and from
// 0xAARRGGBB, including the block-compressed DXT formats (decoding only).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu/d3d9_types.h"

namespace platform::gpu {

UINT BitsPerPixel(D3DFORMAT format);  // 0 for unknown formats; DXT1 4, DXT2-5 8
bool IsCompressed(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
// Depth formats with stencil bits, and those of 16 depth bits.
bool HasStencil(D3DFORMAT format);
bool IsDepth16(D3DFORMAT format);
// Bytes of one row of pixels (of 4x4 blocks for DXT) and the number of such rows.
UINT RowPitch(D3DFORMAT format, UINT width);
UINT RowCount(D3DFORMAT format, UINT height);
std::size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height);
// True for the formats ToArgb and FromArgb handle pixel by pixel.
bool IsConvertible(D3DFORMAT format);
// Converts `count` pixels of one row. False for formats that cannot be converted.
bool ToArgb(D3DFORMAT format, const std::uint8_t* source, UINT count, std::uint32_t* out);
bool FromArgb(D3DFORMAT format, const std::uint32_t* source, UINT count, std::uint8_t* out);
// Decodes a whole DXT1-5 surface into width x height pixels.
bool DecodeDxt(D3DFORMAT format, const std::uint8_t* blocks, std::size_t size, UINT width, UINT height,
               std::uint32_t* out);

}  // namespace platform::gpu
