// Helpers of the battle's presentation on its units. The camera movers, the screen fade,
// the fog lifter, the hyper blur, the comments, the dear gauge and the counters have their
// own files in camera/ and presentation/.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_system.h"
#include "core/value/basic_string.h"
#include "framework/suicidable.h"

namespace velmora::battle {

// The forwarder of a unit effect: grants a copy of the handle to the unit.
std::shared_ptr<CEffect> grant_unit_effect(unit_t& unit, const std::shared_ptr<CEffect>& effect);
// The unit of a list with the greatest width (extent × model scale × its side's cell width).
std::shared_ptr<unit_t> widest_unit(const std::vector<std::shared_ptr<unit_t>>& units);
// The first unit of the list whose cell box contains the cell.
std::shared_ptr<unit_t> unit_at_cell(const std::vector<std::shared_ptr<unit_t>>& units, grid_t cell);

}  // namespace velmora::battle
