/*
 * Stores the settings common to the shapes and records what changed. Each setter compares first
 * and bumps its group's revision just for a new value, so repeating a setting every frame causes
 * no rebuilding; the result tells the caller whether anything changed.
 */
#include "framework/shape/shape.h"

#include <algorithm>
#include <cmath>

namespace velmora::shape {

bool same_value(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool shape_t::set_alpha(float opacity) {
  if (same_value(opacity, opacity_)) return false;
  opacity_ = opacity;
  bump(rev_.colour);
  return true;
}

bool shape_t::set_colour(std::uint32_t colour) {
  if (colour == colour_) return false;
  colour_ = colour;
  bump(rev_.colour);
  return true;
}

bool shape_t::set_depth(float depth) {
  if (same_value(depth, depth_)) return false;
  depth_ = depth;
  bump(rev_.depth);
  return true;
}

bool shape_t::set_position(const D3DXVECTOR2& position) {
  if (same_value(position.x, position_.x) && same_value(position.y, position_.y)) return false;
  position_ = position;
  bump(rev_.geometry);
  return true;
}

bool shape_t::set_scale(const D3DXVECTOR2& scale) {
  if (same_value(scale.x, scale_.x) && same_value(scale.y, scale_.y)) return false;
  scale_ = scale;
  bump(rev_.scale);
  return true;
}

std::uint32_t shape_t::effective_colour() const {
  // Opaque white at opacity 0.5 gives 127.5, which rounds to alpha 128. NaN is caught before the
  // clamp, which would let it through to an integer conversion with undefined behaviour.
  const float a = static_cast<float>(colour_ >> 24) * opacity_;
  // nearbyint rounds ties to even in the default rounding mode; NaN counts as 0.
  const float rounded = std::isnan(a) ? 0.0f : std::clamp(std::nearbyint(a), 0.0f, 255.0f);
  return (colour_ & 0x00FFFFFFu) | (static_cast<std::uint32_t>(rounded) << 24);
}

bool flexible_t::set_rotation(float radians) {
  if (same_value(radians, rotation_)) return false;
  rotation_ = radians;
  // Rotation shares the geometry revision with position, since both move the corners.
  bump(rev_.geometry);
  return true;
}

}  // namespace velmora::shape
