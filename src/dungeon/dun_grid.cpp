/*
 * Gathers what the grid rules need to know of a unit, and turns a cell, size and facing into the
 * rectangle covered.
 */
#include "dungeon/dun_grid.h"

#include <cmath>

#include "dungeon/dun_unit.h"

GridRect GridFootprint(std::int32_t ox, std::int32_t oy, std::int32_t width, std::int32_t depth,
                       std::int32_t direction) {
  // Zero or negative sizes count as one cell.
  const CellRect r = UnitFootprint(ox, oy, width > 0 ? width : 1, depth > 0 ? depth : 1, direction);
  return {r.x0, r.y0, r.x1, r.y1};
}

UnitGridPlace GridPlaceOf(const CBaseUnit& unit) {
  UnitGridPlace place;
  place.record = unit.record ? unit.record->id : 0;
  place.worldX = unit.position[0];
  place.worldZ = unit.position[2];
  place.shown = unit.visible != 0;
  place.eventEnabled = unit.eventActive != 0;
  place.direction = unit.GetDirection();
  if (const auto* dun = dynamic_cast<const CDunUnit*>(&unit)) {
    place.cellX = dun->cell[0];
    place.cellY = dun->cell[1];
    place.width = dun->footprintWidth;
    place.depth = dun->footprintDepth;
    place.passable = dun->passable != 0;
    return place;
  }
  // Rounding puts cell centres on multiples of 5: x = 12 gives 2.4, column 2; z = -13 gives 2.6,
  // row 3.
  place.cellX = static_cast<std::int32_t>(std::lround(unit.position[0] / 5.0f));
  place.cellY = static_cast<std::int32_t>(std::lround(unit.position[2] / -5.0f));
  return place;
}
