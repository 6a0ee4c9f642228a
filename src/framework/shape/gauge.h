// A bar that shows part of a picture by a ratio: direction 0 or more keeps the right part
// of the picture, negative the left part; the visible part stays where it would stand in
// the whole picture.
#pragma once

#include "framework/shape/image.h"

namespace velmora::shape {

class gauge_t : public shape_t {
 public:
  gauge_t(const D3DXVECTOR2& scale, std::int32_t image_id, float ratio, std::int32_t direction,
          const D3DXVECTOR2& position);

  bool set_ratio(float ratio);
  bool set_direction(std::int32_t direction);
  bool set_image(std::int32_t image_id);
  void update() override;
  void draw() override;

  float ratio() const { return ratio_; }
  float cut_offset() const { return cut_offset_; }
  const image_t& bar() const { return bar_; }

 private:
  revisions_t seen_;
  std::uint32_t seen_ratio_ = 0;
  std::uint32_t ratio_revision_ = 1;
  float ratio_;
  std::int32_t direction_;
  float cut_offset_ = 0;
  std::int32_t image_id_;
  float full_left_ = 0, full_top_ = 0, full_right_ = 0, full_bottom_ = 0;
  image_t bar_;
};

}  // namespace velmora::shape
