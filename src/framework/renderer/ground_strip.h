// The battle ground strip: an odd number of copies of the ground model laid along X,
// every other copy optionally mirrored, re-placed around the copy under the camera.
#pragma once

#include <cstdint>

#include "platform/gpu/d3dx_math.h"

namespace velmora::renderer {

// max(count, 1) with the lowest bit forced on: 0, 1, 2, 4 give 1, 1, 3, 5.
std::int32_t ground_copy_count(std::int32_t row_count);
// (target x + base) / tile width, rounded to the nearest integer, ties to even.
std::int32_t ground_centre_index(float target_x, float base, float tile_width);
// Mirrored copies are the odd indexes of a mirrored ground strip.
bool ground_copy_mirrored(std::int32_t index, bool mirror, bool ground_strip);
// A scaling (-1, 1, 1) for a mirrored copy, then a translation by
// (index × tile width + offset − base, 0, tile z), offset being the mirrored-copy offset.
D3DXMATRIX ground_tile_matrix(std::int32_t index, bool mirrored, float tile_width, float mirrored_offset,
                              float base, float tile_z);

}  // namespace velmora::renderer
