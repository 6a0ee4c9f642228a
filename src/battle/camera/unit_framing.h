// Battle units as the camera frames them: their side, their point at half their height,
// whether they live, and their btUnit row.
#pragma once

#include <memory>
#include <vector>

#include "battle/camera/framed_unit.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

inline framed_unit_t framed_unit(const unit_t& unit) {
  return {unit.group, unit.half_height_point(), unit.alive(), &unit.info};
}

// Units that are gone are left out.
template <class Ref>
std::vector<framed_unit_t> framed_units(const std::vector<Ref>& list) {
  std::vector<framed_unit_t> framed;
  for (const auto& ref : list) {
    std::shared_ptr<unit_t> unit;
    if constexpr (requires { ref.lock(); }) {
      unit = ref.lock();
    } else {
      unit = ref;
    }
    if (unit) framed.push_back(framed_unit(*unit));
  }
  return framed;
}

}  // namespace velmora::battle
