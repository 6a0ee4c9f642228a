/*
 * Splits a number into decimal digits, makes one image for each, and lays them out from right to
 * left. update() runs from content to layout to placement: new digits force a new layout, and the
 * layout's widths give the shift for the alignment. digits_ holds the least significant digit
 * first, so its back is the leftmost picture. draw() updates the digit images before drawing them,
 * but the row itself needs update() first.
 */
#include "framework/shape/numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora::shape {

numbers_t::numbers_t(const D3DXVECTOR2& scale, std::int32_t base_id, std::uint32_t number, std::int32_t alignment,
                     const D3DXVECTOR2& position)
    : shape_t(scale, position), base_id_(base_id), number_(number), alignment_(alignment) {}

bool numbers_t::set_number(std::uint32_t number) {
  if (number == number_) return false;
  number_ = number;
  bump(rev_.content);
  return true;
}

bool numbers_t::set_base(std::int32_t base_id) {
  if (base_id == base_id_) return false;
  base_id_ = base_id;
  bump(rev_.content);
  return true;
}

bool numbers_t::set_factors(std::vector<float> factors) {
  if (factors == factors_) return false;
  factors_ = std::move(factors);
  bump(rev_.scale);
  return true;
}

void numbers_t::update() {
  if (seen_.content != rev_.content) {
    seen_.content = rev_.content;
    digits_.clear();
    std::uint32_t n = number_;
    // The loop body runs at least once, so 0 still shows one digit; 305 gives 5, 0, 3.
    do {
      const std::int32_t digit = static_cast<std::int32_t>(n % 10);
      digits_.push_back(digit_t{1.0f, 0, 0, image_t(scale_, battle::image_info_t(base_id_ + digit), D3DXVECTOR2(0, 0))});
      n /= 10;
    } while (n != 0);
    bump(rev_.geometry);
    bump(rev_.scale);
    // The new images start with depth 1 and opaque white, so these settings need passing on just
    // when they differ.
    if (depth_ != 1.0f) bump(rev_.depth);
    if (opacity_ != 1.0f || colour_ != 0xFFFFFFFFu) bump(rev_.colour);
  }

  // Kept in a variable because the block below marks the scale as seen before the placement block
  // asks for it.
  const bool scale_changed = seen_.scale != rev_.scale;
  if (scale_changed) {
    seen_.scale = rev_.scale;
    for (std::size_t i = 0; i < digits_.size() && !factors_.empty(); ++i)
      digits_[i].factor = factors_[std::min(i, factors_.size() - 1)];
    if (digits_.size() > 1) {
      float x = 0;
      for (auto& d : digits_) {
        d.x = x;
        d.y = 0;
        x -= d.factor * d.image.advance_width();
      }
    }
    // The first update() always builds the digits, and the loop there makes at least one, so
    // back() is valid.
    const digit_t& last = digits_.back();
    const float last_width = last.image.advance_width();
    const float last_pivot = std::isnan(last.image.pivot_x()) ? -last_width / 2 : last.image.pivot_x();
    widest_ = last_width;
    // The row width starts with 0.9 of the leftmost digit's pivot offset: three digits 10 wide
    // with pivot -5 and factor 1 give 4.5 + 30 = 34.5.
    row_width_ = -0.9f * last.factor * last_pivot;
    row_height_ = last.image.bottom() - last.image.top();
    for (const auto& d : digits_) {
      const float w = d.image.advance_width();
      row_width_ += d.factor * w;
      row_height_ = std::max(row_height_, d.image.bottom() - d.image.top());
      widest_ = std::max(widest_, w);
    }
  }

  // The digits' places also follow a change of scale alone, which moves them.
  if (seen_.geometry != rev_.geometry || scale_changed) {
    seen_.geometry = rev_.geometry;
    filter_ = scale_.x == 1 && scale_.y == 1 && factors_.empty() ? 1 : 2;
    float shift = 0;
    // Rounding keeps the shift whole, so it adds no fraction to the digits' positions. A width of
    // 34.5 at scale 1 shifts by 34 when left-aligned, as ties go to even, and by 17 when centred;
    // a positive alignment shifts by nothing.
    if (alignment_ < 0)
      shift = std::nearbyint(row_width_ * scale_.x);
    else if (alignment_ == 0)
      shift = std::nearbyint(row_width_ * scale_.x / 2);
    for (auto& d : digits_) {
      d.image.set_position(d.x * scale_.x + position_.x + shift, d.y * scale_.y + position_.y);
      d.image.set_scale(D3DXVECTOR2(d.factor * scale_.x, d.factor * scale_.y));
    }
  }

  if (seen_.colour != rev_.colour) {
    seen_.colour = rev_.colour;
    for (auto& d : digits_) {
      d.image.set_colour(colour_);
      d.image.set_alpha(opacity_);
    }
  }
  if (seen_.depth != rev_.depth) {
    seen_.depth = rev_.depth;
    for (auto& d : digits_) d.image.set_depth(depth_);
  }
}

void numbers_t::draw() {
  for (auto& d : digits_) {
    d.image.update();
    d.image.draw();
  }
}

}  // namespace velmora::shape
