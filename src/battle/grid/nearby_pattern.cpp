// The free-place search patterns of the grid manager: ring walks around a box, and for
// square boxes whole blocks laid out along the single-cell ring walk.
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "battle/grid/grid_manager.h"

namespace velmora::battle {

namespace {

constexpr std::size_t kStep = 32;
constexpr int kFirstRow = -5, kRowEnd = 6;

// Compares with differences of 0.1 or less counting as equal: <0, 0 or >0.
int compare(float a, float b) {
  if (std::fabs(a - b) <= 0.1f) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

// Rebuilds the taken cells from the box, columns and rows 0 to size, and the offsets found so far,
// so a later call carries on where the last one stopped. Each turn appends one cell, the best free
// one in the grown bounding box. For size 0 walking forwards the list begins (1,0), (0,-1), (0,1),
// (1,-1).
void grid_manager_t::extend_ring(nearby_pattern_t& pattern, std::size_t length) const {
  const int n = pattern.size;
  const bool backwards = pattern.backwards;
  std::set<grid_t> occupied;
  for (int x = 0; x <= n; ++x)
    for (int y = 0; y <= n; ++y) occupied.insert({x, y});
  for (const grid_t& c : pattern.offsets) occupied.insert(c);
  const float cx = static_cast<float>(n) / 2.0f, cy = static_cast<float>(n) / 2.0f;

  while (pattern.offsets.size() < length) {
    box_t box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const grid_t& c : occupied) {
      box.x0 = std::min(box.x0, c.x), box.x1 = std::max(box.x1, c.x);
      box.y0 = std::min(box.y0, c.y), box.y1 = std::max(box.y1, c.y);
    }
    box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    // A backwards walk keeps to columns up to the box's last one and a forwards walk to columns
    // from 0 on, so a search grows away from one side only. Rows stay within -5 to 5.
    if (backwards) box.x1 = std::min(box.x1, n);
    else box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, kFirstRow);
    box.y1 = std::min(box.y1, kRowEnd - 1);

    // The free cells nearest to the centre (sum of the axis distances).
    std::vector<grid_t> nearest;
    float best = 0.0f;
    for (int x = box.x0; x <= box.x1; ++x)
      for (int y = box.y0; y <= box.y1; ++y) {
        if (occupied.count({x, y})) continue;
        const float d = std::fabs(static_cast<float>(x) - cx) + std::fabs(static_cast<float>(y) - cy);
        // The empty test must come first, since best holds no real distance until a cell is
        // stored.
        if (nearest.empty() || compare(d, best) < 0) {
          nearest.assign(1, {x, y});
          best = d;
        } else if (compare(d, best) == 0) {
          nearest.push_back({x, y});
        }
      }
    if (nearest.empty()) break;

    // Scan order is columns outer, rows inner: the first of a complete tie wins.
    const auto better = [&](const grid_t& a, const grid_t& b) {
      const float adx = static_cast<float>(a.x) - cx, ady = static_cast<float>(a.y) - cy;
      const float bdx = static_cast<float>(b.x) - cx, bdy = static_cast<float>(b.y) - cy;
      // Among equal sums the smaller larger-axis distance wins, which prefers diagonals: around a
      // single cell (1,-1) beats (2,0), both with sum 2. Then come the smaller row distance, the
      // column in walking direction, and the lower row.
      if (int c = compare(std::max(std::fabs(adx), std::fabs(ady)), std::max(std::fabs(bdx), std::fabs(bdy)))) return c < 0;
      if (int c = compare(std::fabs(ady), std::fabs(bdy))) return c < 0;
      if (int c = compare(adx, bdx)) return backwards ? c > 0 : c < 0;
      return compare(ady, bdy) < 0;
    };
    grid_t chosen = nearest.front();
    for (const grid_t& c : nearest)
      if (better(c, chosen)) chosen = c;
    pattern.offsets.push_back(chosen);
    occupied.insert(chosen);
  }
}

// Scales the single-cell walk by the side length and appends whole blocks, so the list may end up
// longer than asked. It restarts at block 0 on each call; the listed set skips what is already
// there.
void grid_manager_t::extend_square(nearby_pattern_t& pattern, std::size_t length) {
  const int side = pattern.size + 1;
  std::set<grid_t> listed(pattern.offsets.begin(), pattern.offsets.end());
  nearby_pattern_t& base = patterns[0].try_emplace(0, nearby_pattern_t{0, false, {}}).first->second;
  for (std::size_t j = 0; pattern.offsets.size() < length; ++j) {
    if (j >= base.offsets.size()) {
      extend_ring(base, base.offsets.size() + kStep);
      if (j >= base.offsets.size()) break;
    }
    const grid_t b = base.offsets[j];
    for (int dx = 0; dx < side; ++dx)
      for (int k = 0; k < side; ++k) {
        // Rows above the box are listed nearest first. With side 2, base offset (0,-1) gives
        // (0,-1), (0,-2), (1,-1), (1,-2).
        const int dy = b.y < 0 ? side - 1 - k : k;
        const grid_t cell{b.x * side + dx, b.y * side + dy};
        if (listed.insert(cell).second) pattern.offsets.push_back(cell);
      }
  }
}

// Width is the last column index of the box, so 0 means one cell. The result may refer into a
// cached vector: copy it before another call, which can grow that vector and move its cells.
const grid_t& grid_manager_t::nearby_offset(std::size_t i, int width, int height, bool backwards) {
  const bool square = width != 0 && !backwards && width == height;
  const int cache = backwards ? 2 : square ? 1 : 0;
  nearby_pattern_t& pattern = patterns[cache].try_emplace(width, nearby_pattern_t{width, backwards, {}}).first->second;
  if (i >= pattern.offsets.size()) {
    if (square) extend_square(pattern, i + kStep);
    else extend_ring(pattern, i + kStep);
  }
  // A pattern that cannot grow that far answers the box's own origin.
  static const grid_t origin{0, 0};
  return i < pattern.offsets.size() ? pattern.offsets[i] : origin;
}

}  // namespace velmora::battle
