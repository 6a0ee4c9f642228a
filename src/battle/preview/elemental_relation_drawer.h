// The panel of how the elements relate (battle picture 910): it slides in at the view's
// top-left corner while any caller holds its token and slides back out once the last
// token is gone, ending itself when it is home. One panel at a time.
#pragma once

#include <memory>

#include "framework/advancer.h"
#include "framework/shape/image.h"
#include "framework/suicidable.h"

namespace velmora {
class core_t;
}

namespace velmora::battle {

class elemental_relation_drawer_t : public drawer::drawable_t, public advancer::advancable_t, public suicidable_t {
 public:
  elemental_relation_drawer_t(float home_x, float home_y, float target_x, float target_y, float scale);
  void draw() override;
  void advance(const advancer::advance_context_t& context) override;
  void set_position(float x, float y);

  float target_x, target_y;
  float home_x, home_y;
  float x, y;
  double time = 0.0;
  float exit_speed = __builtin_nanf("");
  float scale;
  shape::image_t image;
  std::weak_ptr<int> token;
};

// The token that keeps the panel in, making the panel when none is live.
std::shared_ptr<int> show_elemental_relation(core_t& battle);
// The live panel (tests).
std::shared_ptr<elemental_relation_drawer_t> current_elemental_relation();

}  // namespace velmora::battle
