// The hit and kill counters below the dear gauge: a caption, the count and a mark at the
// right edge of the view. Showing a new count pops it from a larger size in an eighth of a
// second; hidden counters fade out.
#pragma once

#include <cstdint>

#include "battle/battle_system.h"
#include "framework/shape/image.h"
#include "framework/shape/numbers.h"

namespace velmora::battle {

class system_drawer_t : public advancer::advancable_t, public drawer::drawable_t {
 public:
  // y in reference pixels below the view's top.
  system_drawer_t(float y, std::int32_t caption_id, std::int32_t digit_base, std::int32_t mark_id,
                  std::int32_t priority);
  // Shows the count (popping it); the same count again while shown does nothing.
  void show(std::int32_t count);
  void advance(const advancer::advance_context_t& context) override;
  void draw() override;

  float view_scale;
  bool shown = false, active = false;
  float zoom = 1.0f;
  float x, y;
  double pop_progress = 1.0;
  float digits_width = 0;
  float y_factor;
  shape::image_t caption;
  shape::numbers_t digits;
  shape::image_t mark;
};

class system_t::hit_drawer_t : public system_drawer_t {
 public:
  hit_drawer_t() : system_drawer_t(110.0f, 410, 140, 420, 14) {}
};

class system_t::kill_drawer_t : public system_drawer_t {
 public:
  kill_drawer_t() : system_drawer_t(200.0f, 411, 150, 421, 15) {}
};

}  // namespace velmora::battle
