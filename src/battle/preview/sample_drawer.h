// The area preview of the battle's skill lists: the area panel sliding in from the left
// while its caller holds the owner token, sliding out and ending itself once the token is
// released. Only one is shown at a time: a newer one replaces it at once and takes over
// its slide position.
#pragma once

#include <memory>

#include "battle/preview/area_panel.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"

namespace velmora {
class core_t;
}

namespace velmora::battle {

class raw_grid_manager_t;

class sample_drawer_t : public drawer::drawable_t, public advancer::advancable_t, public suicidable_t {
 public:
  sample_drawer_t(std::weak_ptr<int> owner, double fraction, std::int32_t size, std::int32_t caption_value,
                  cell_list_t cells, grid_t direction);
  void draw() override { panel.draw(); }
  void advance(const advancer::advance_context_t& context) override;
  // Moves the panel by the change of round_half_even(slide distance x fraction).
  void apply_shift();

  std::weak_ptr<int> owner;
  double fraction;
  double applied_shift = 0;
  double time = 0;
  area_panel_t panel;
};

// The preview shown now (empty when none).
std::shared_ptr<sample_drawer_t> current_sample_drawer();

// Builds a sample drawer of the area used from the side's first column and middle row,
// registers it with the battle and returns its owner token.
std::shared_ptr<int> make_sample_drawer(const raw_grid_manager_t& grid, core_t& battle, float x, float y, float size,
                                        std::int32_t caption_value, AREA_ID area, int side, int limit,
                                        grid_t direction);

}  // namespace velmora::battle
