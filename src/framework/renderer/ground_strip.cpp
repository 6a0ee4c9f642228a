/*
 * Index and placement arithmetic for a row of ground tiles, free of device calls and stored state.
 */
#include "framework/renderer/ground_strip.h"

#include <cmath>

namespace velmora::renderer {

// An odd count has a middle copy with equally many on both sides; negative counts give 1.
std::int32_t ground_copy_count(std::int32_t row_count) { return (row_count > 1 ? row_count : 1) | 1; }

// With target 250, base 50 and width 100 the index is 3; a position of 2.5 gives 2. A zero width
// makes the position infinite or NaN, hence 0.
std::int32_t ground_centre_index(float target_x, float base, float tile_width) {
  const float position = (target_x + base) / tile_width;
  if (!std::isfinite(position)) return 0;
  // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(position)));
}

// The bit test also holds for negative indexes: -1 & 1 is 1, while -1 % 2 would be -1.
bool ground_copy_mirrored(std::int32_t index, bool mirror, bool ground_strip) {
  return mirror && ground_strip && (index & 1) != 0;
}

D3DXMATRIX ground_tile_matrix(std::int32_t index, bool mirrored, float tile_width, float mirrored_offset,
                              float base, float tile_z) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (mirrored) m(0, 0) = -1.0f;
  // Index 3, width 100, offset 20 and base 50 give 270 when mirrored; model x 10 then lands at
  // 260.
  m(3, 0) = static_cast<float>(index) * tile_width + (mirrored ? mirrored_offset : 0.0f) - base;
  m(3, 2) = tile_z;
  return m;
}

}  // namespace velmora::renderer
