#include "dungeon/dun_grid.h"

#include <cmath>

#include "dungeon/dun_unit.h"

GridRect GridFootprint(std::int32_t ox, std::int32_t oy, std::int32_t width, std::int32_t depth,
                       std::int32_t direction) {
  const std::int32_t w = width > 0 ? width : 1, d = depth > 0 ? depth : 1;
  switch (direction) {
    case 0: return {ox - w + 1, oy, ox, oy + d - 1};
    case 2: return {ox - d + 1, oy - w + 1, ox, oy};
    case 4: return {ox, oy - d + 1, ox + w - 1, oy};
    case 6: return {ox, oy, ox + d - 1, oy + w - 1};
    default: return {ox, oy, ox + w - 1, oy + d - 1};
  }
}

UnitGridPlace GridPlaceOf(const CBaseUnit& unit) {
  UnitGridPlace place;
  place.record = unit.record ? unit.record->id : 0;
  place.worldX = unit.position[0];
  place.worldZ = unit.position[2];
  place.cellX = static_cast<std::int32_t>(std::lround(unit.position[0] / 5.0f));
  place.cellY = static_cast<std::int32_t>(std::lround(unit.position[2] / -5.0f));
  return place;
}
