/*
 * Shows part of one picture by narrowing the source region of bar_ and moving that image, so that
 * the visible part does not slide. The setters store a value and bump a revision; update() turns
 * the picture row into the full region, then ratio and direction into a cut region and an offset,
 * and passes the other settings on to bar_. The blocks must keep their order, because the first
 * two bump revisions that later ones test. draw() brings bar_ up to date itself, but relies on an
 * earlier update() of the gauge.
 */
#include "framework/shape/gauge.h"

#include <algorithm>

namespace velmora::shape {

gauge_t::gauge_t(const D3DXVECTOR2& scale, std::int32_t image_id, float ratio, std::int32_t direction,
                 const D3DXVECTOR2& position)
    : shape_t(scale, position), ratio_(ratio), direction_(direction), image_id_(image_id) {}

bool gauge_t::set_ratio(float ratio) {
  if (same_value(ratio, ratio_)) return false;
  ratio_ = ratio;
  bump(ratio_revision_);
  return true;
}

bool gauge_t::set_direction(std::int32_t direction) {
  if (direction == direction_) return false;
  direction_ = direction;
  bump(ratio_revision_);
  return true;
}

bool gauge_t::set_image(std::int32_t image_id) {
  if (image_id == image_id_) return false;
  image_id_ = image_id;
  bump(ratio_revision_);
  bump(rev_.content);
  return true;
}

void gauge_t::update() {
  if (seen_.content != rev_.content) {
    seen_.content = rev_.content;
    const battle::image_info_t row(image_id_);
    bar_.set_region(row.pivot_x, row.pivot_y, row.left, row.top, row.right, row.bottom, row.advance);
    bar_.set_texture(row);
    full_left_ = row.left, full_top_ = row.top, full_right_ = row.right, full_bottom_ = row.bottom;
    bump(rev_.geometry);
    // The full region was just put into bar_, so the ratio block has to run again and narrow it.
    bump(ratio_revision_);
    if (depth_ != 1.0f) bump(rev_.depth);
    if (opacity_ != 1.0f || colour_ != 0xFFFFFFFFu) bump(rev_.colour);
  }

  if (seen_ratio_ != ratio_revision_) {
    seen_ratio_ = ratio_revision_;
    const float w = full_right_ - full_left_;
    // Strictly between 0 and 1 at least one texel shows and at least one is missing: for w = 100,
    // ratio 0.001 gives 1 and 0.999 gives 99.
    const float shown = std::max(1.0f, std::min(w - 1.0f, ratio_ * w));
    float left = full_left_, right = full_right_, cut = 0;
    if (direction_ >= 0) {
      if (ratio_ >= 1)
        left = full_left_;
      else if (ratio_ > 0)
        left = full_right_ - shown;
      else  // nothing shown (also for a ratio that is not a number)
        left = full_right_;
      // For w = 100, ratio 0.25 and direction 0, left is full_left_ + 75 and cut is 75; with scale
      // 2 and position 10 the bar then goes to x = 160.
      cut = left - full_left_;
    } else {
      if (ratio_ >= 1)
        right = full_right_;
      else if (ratio_ > 0)
        right = full_left_ + shown;
      else
        right = full_left_;
    }
    bar_.set_region(left, full_top_, right, full_bottom_);
    if (cut != cut_offset_) {
      cut_offset_ = cut;
      bump(rev_.geometry);
    }
  }

  if (seen_.scale != rev_.scale) {
    seen_.scale = rev_.scale;
    bar_.set_scale(scale_);
  }
  if (seen_.geometry != rev_.geometry) {
    seen_.geometry = rev_.geometry;
    bar_.set_position(cut_offset_ * scale_.x + position_.x, position_.y);
  }
  if (seen_.colour != rev_.colour) {
    seen_.colour = rev_.colour;
    bar_.set_colour(colour_);
    bar_.set_alpha(opacity_);
  }
  if (seen_.depth != rev_.depth) {
    seen_.depth = rev_.depth;
    bar_.set_depth(depth_);
  }
}

void gauge_t::draw() {
  bar_.update();
  bar_.draw();
}

}  // namespace velmora::shape
