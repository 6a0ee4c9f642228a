// A number drawn as a row of digit pictures: digit d is picture row base + d. With a
// positive alignment the last digit stands at the position and the others extend to its
// left; negative aligns the row's left end there, 0 centres it.
#pragma once

#include <vector>

#include "framework/shape/image.h"

namespace velmora::shape {

class numbers_t : public shape_t {
 public:
  numbers_t(const D3DXVECTOR2& scale, std::int32_t base_id, std::uint32_t number, std::int32_t alignment,
            const D3DXVECTOR2& position);

  bool set_number(std::uint32_t number);
  // Another row of digit pictures (digit d is picture base + d).
  bool set_base(std::int32_t base_id);
  // Per-digit scale factors from the least significant digit on; the last one repeats.
  bool set_factors(std::vector<float> factors);
  void update() override;
  void draw() override;

  struct digit_t {
    float factor = 1.0f;
    float x = 0, y = 0;
    image_t image;
  };
  const std::vector<digit_t>& digits() const { return digits_; }
  std::uint32_t number() const { return number_; }
  std::int32_t base() const { return base_id_; }
  float widest_digit() const { return widest_; }
  float row_width() const { return row_width_; }
  float row_height() const { return row_height_; }

 private:
  revisions_t seen_;
  std::int32_t base_id_;
  std::uint32_t number_;
  std::int32_t alignment_;
  float widest_ = 0, row_width_ = 0, row_height_ = 0;
  std::vector<float> factors_;
  std::vector<digit_t> digits_;
};

}  // namespace velmora::shape
