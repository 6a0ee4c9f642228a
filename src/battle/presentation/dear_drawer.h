// The dear gauge in the upper-right corner of the view: a frame that slides in from the
// right edge, the value counting towards the one set (digits and label coloured by band of
// twenty), a swelling pop and a fading double-size copy when it rises, and a glow from 100 up.
#pragma once

#include <cfloat>
#include <cstdint>

#include "battle/battle_system.h"
#include "framework/shape/image.h"
#include "framework/shape/numbers.h"

namespace velmora::battle {

// A value of the gauge: a digit row followed by a label, both from the value's band.
class dear_value_display_t {
 public:
  dear_value_display_t(float scale, const D3DXVECTOR2& position);
  void set_value(std::int32_t value);
  void set_position(const D3DXVECTOR2& position);
  void set_scale(float scale);
  void set_alpha(float opacity);
  void update();
  void draw();
  // The label's picture width and the digit row's width and height (after `update`).
  float label_width() const { return label.right() - label.left(); }
  float label_height() const { return label.bottom() - label.top(); }

  std::int32_t value = 0;
  shape::numbers_t digits;
  shape::image_t label;
};

class system_t::dear_drawer_t : public advancer::advancable_t, public drawer::drawable_t {
 public:
  dear_drawer_t();
  // Counts towards the value; a rise pops the number and leaves a shrinking copy.
  void set_value(std::int32_t value);
  void show();
  void hide();
  void advance(const advancer::advance_context_t& context) override;
  void draw() override;
  // Where the gauge stands out of sight, right of the view's edge.
  std::int32_t hidden_x() const;

  float view_scale;
  D3DXVECTOR2 anchor;
  float drawer_scale;
  float zoom = 1.0f;
  D3DXVECTOR2 number_offset{-36.0f, 64.0f};
  D3DXVECTOR2 position;
  bool shown = false, moving = false;
  double slide_accumulator = 0;
  float slide_x = FLT_MAX, slide_target_x = FLT_MAX;
  double displayed_value = 0;
  double target_value = DBL_MIN;  // the first advance shows 0
  double glow_level = -DBL_MIN, glow_target = 0;
  double count_speed = 1.0;
  double zoom_timer = 0, ghost_timer = 0;
  float ghost_width = 0, ghost_height = 0;
  shape::image_t frame;
  dear_value_display_t value_display, ghost_display;
  shape::image_t glow;
  float width;

 private:
  void place_values(float k);
};

}  // namespace velmora::battle
