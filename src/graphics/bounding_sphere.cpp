/*
 * Averages the points for the centre, then takes the greatest distance from it as the radius: x
 * values 0, 0 and 6 give centre 2 and radius 4.
 */
#include "graphics/bounding_sphere.h"

#include <algorithm>
#include <cmath>

bool ComputeBoundingSphere(const D3DXVECTOR3* points, std::size_t count, D3DXVECTOR3* centre, float* radius) {
  if (!points || count == 0) return false;
  D3DXVECTOR3 c(0, 0, 0);
  for (std::size_t i = 0; i < count; ++i) c += points[i];
  c = c / static_cast<float>(count);
  float r = 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const D3DXVECTOR3 d = points[i] - c;
    r = std::max(r, D3DXVec3Length(&d));
  }
  // std::max keeps r when a length is NaN, so the centre needs its own test.
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(r)) return false;
  if (centre) *centre = c;
  if (radius) *radius = r;
  return true;
}
