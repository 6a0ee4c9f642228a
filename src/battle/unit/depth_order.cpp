/*
 * Sorts bodies from far to near and builds the quads of their ground shadows. The functions keep
 * no state: the caller makes the keys with depth_key and passes the same quantised choice to the
 * sort, since only quantised keys use the distance from the centre to break ties.
 */
#include "battle/unit/depth_order.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_helpers.h"

namespace velmora::battle {

namespace {

constexpr double kBand = 0.98;
// 1 - 0.98 worked out in double precision (not the double nearest to 0.02).
constexpr double kBandWidth = 1.0 - kBand;
constexpr float kShadowHeight = 0.05f;

}  // namespace

float depth_key(float depth, bool quantised) {
  if (!quantised || !(depth >= 0.98f && depth <= 1.0f)) return depth;
  // The square root makes the steps finest near 0.98 and coarser towards 1. Depth 0.99 gives a
  // root of about 0.707, rounded to 0.71, and so a key of about 0.99008.
  const double q = round_half_even(std::sqrt((static_cast<double>(depth) - kBand) / kBandWidth) * 100.0) / 100.0;
  return static_cast<float>(kBand + q * q * kBandWidth);
}

bool back_to_front(const std::vector<depth_item_t>& items) {
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].key > items[i - 1].key) return false;
  return true;
}

void sort_back_to_front(std::vector<depth_item_t>& items, bool quantised) {
  std::stable_sort(items.begin(), items.end(), [quantised](const depth_item_t& a, const depth_item_t& b) {
    if (a.key != b.key) return a.key > b.key;
    // Without quantising, equal keys compare as equivalent and the stable sort keeps the caller's
    // order.
    return quantised && a.off_centre > b.off_centre;
  });
}

int shadow_alpha(float opacity) {
  // Opacity 0.75 gives 64; the added 0.5 rounds to the nearest whole number.
  const int a = static_cast<int>((opacity - 0.5f) * 2.0f * 128.0f + 0.5f);
  return a <= 0 ? 0 : std::min(a, 128);
}

bool append_shadow(std::vector<shadow_vertex_t>& vertices, std::vector<std::uint16_t>& indices, float opacity,
                   float size, float x, float z) {
  // Written as a negation so that a NaN size is refused too.
  if (!(size > 0)) return false;
  const int alpha = shadow_alpha(opacity);
  // Both refusals come before anything is appended, so vertices and indices stay matched. The last
  // quad that fits starts at 65532 and ends at index 65535.
  if (alpha <= 0 || vertices.size() + 4 > 0x10000) return false;
  const std::uint32_t colour = static_cast<std::uint32_t>(alpha) << 24 | 0xFFFFFFu;
  const auto base = static_cast<std::uint16_t>(vertices.size());
  vertices.push_back({x - size, kShadowHeight, z - size, colour, 0, 0});
  vertices.push_back({x + size, kShadowHeight, z - size, colour, 1, 0});
  vertices.push_back({x + size, kShadowHeight, z + size, colour, 1, 1});
  vertices.push_back({x - size, kShadowHeight, z + size, colour, 0, 1});
  for (int k : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<std::uint16_t>(base + k));
  return true;
}

}  // namespace velmora::battle
