// The presentation objects the battle makes with their construction values: the camera
// glide. The screen fade, the fog lifter, the comments, the dear gauge and the counters have
// their own files in presentation/.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_system.h"
#include "core/value/basic_string.h"
#include "framework/suicidable.h"

namespace velmora::battle {

// Glides the battle camera toward a setting: each running frame closes the part r of the
// remaining distance per 1/60 s; it ends itself on arrival.
class system_t::camera_mover_a : public advancer::advancable_t, public suicidable_t {
 public:
  camera_mover_a(system_t& system, const camera_setting_t& target, float rate)
      : system(system), target(target), rate(rate) {}
  void advance(const advancer::advance_context_t& context) override;
  system_t& system;
  camera_setting_t target;
  float rate;
};

// The forwarder of a unit effect: grants a copy of the handle to the unit.
std::shared_ptr<CEffect> grant_unit_effect(unit_t& unit, const std::shared_ptr<CEffect>& effect);
// The unit of a list with the greatest width (extent × model scale × its side's cell width).
std::shared_ptr<unit_t> widest_unit(const std::vector<std::shared_ptr<unit_t>>& units);
// The first unit of the list whose cell box contains the cell.
std::shared_ptr<unit_t> unit_at_cell(const std::vector<std::shared_ptr<unit_t>>& units, grid_t cell);

}  // namespace velmora::battle
