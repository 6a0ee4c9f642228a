// 2D pieces of the battle's screen furniture. A shape keeps its vertices between frames:
// each group of settings has a revision that its setters bump, and `update` rebuilds only
// the groups whose revision differs from the copy it saw last time.
#pragma once

#include <cstdint>

#include "platform/gpu/d3dx_math.h"

namespace velmora::shape {

// The next revision: +1, skipping 0.
inline std::uint32_t next_revision(std::uint32_t r) { return r == 0xFFFFFFFFu ? 1u : r + 1u; }
inline void bump(std::uint32_t& r) { r = next_revision(r); }
// Equal values, NaN equal to NaN.
bool same_value(float a, float b);

// Revisions the shape keeps, and the copies `update` compares them with.
struct revisions_t {
  std::uint32_t colour = 0, depth = 0, geometry = 0, scale = 0, content = 0;
};

class shape_t {
 public:
  shape_t(const D3DXVECTOR2& scale, const D3DXVECTOR2& position) : position_(position), scale_(scale) {}
  virtual ~shape_t() = default;
  virtual void update() = 0;
  virtual void draw() = 0;

  bool set_alpha(float opacity);
  bool set_colour(std::uint32_t colour);
  bool set_depth(float depth);
  bool set_position(const D3DXVECTOR2& position);
  bool set_position(float x, float y) { return set_position(D3DXVECTOR2(x, y)); }
  bool set_scale(const D3DXVECTOR2& scale);

  // Colour with its alpha multiplied by the opacity (rounded to even, clamped to 0..255).
  std::uint32_t effective_colour() const;
  std::uint32_t colour() const { return colour_; }
  float opacity() const { return opacity_; }
  float depth() const { return depth_; }
  const D3DXVECTOR2& position() const { return position_; }
  const D3DXVECTOR2& scale() const { return scale_; }
  std::uint32_t filter() const { return filter_; }
  const revisions_t& revisions() const { return rev_; }

 protected:
  revisions_t rev_{1, 1, 1, 1, 1};
  std::uint32_t filter_ = 1;  // 1 point (pixel-aligned, unscaled), 2 linear
  std::uint32_t colour_ = 0xFFFFFFFFu;
  float opacity_ = 1.0f;
  float depth_ = 1.0f;
  D3DXVECTOR2 position_;
  D3DXVECTOR2 scale_;
};

// A shape that can be turned.
class flexible_t : public shape_t {
 public:
  using shape_t::shape_t;
  bool set_rotation(float radians);
  float rotation() const { return rotation_; }

 protected:
  float rotation_ = 0;
};

}  // namespace velmora::shape
