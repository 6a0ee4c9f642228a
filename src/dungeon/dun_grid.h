// Reading the floor's grid: a cell's kind and walk bit, whether a unit may stand on it, and
// where a unit stands on the grid (its cell, the rectangle its footprint covers). The grid
// is the live map layer's copy of the floor's cells; without a layer every cell is outside.
#pragma once

#include <cstdint>

class CBaseUnit;

// A rectangle of cells, both corners inclusive.
struct GridRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(std::int32_t x, std::int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The cells a unit of `width` x `depth` cells standing on (ox, oy) covers, facing
// `direction` (0..7): the footprint runs `width` cells to the unit's left and `depth` cells
// behind it; an odd facing lays it out as facing south-east would.
GridRect GridFootprint(std::int32_t ox, std::int32_t oy, std::int32_t width, std::int32_t depth,
                       std::int32_t direction);

// What the grid needs to know of a unit.
struct UnitGridPlace {
  std::uint32_t record = 0;     // unit record number (0 without a record)
  float worldX = 0, worldZ = 0; // its smooth position
  std::int32_t cellX = 0, cellY = 0;
  std::int32_t width = 1, depth = 1;
  std::int32_t direction = 0;
  bool passable = false;        // never blocks a cell
  bool shown = true;
  bool eventEnabled = true;
};
// The unit's place: a dungeon unit's own cell, footprint, facing and pass-through flag; any
// other unit stands on the cell under its position (cells are 5 units wide, rows run towards
// -Z), one cell large, blocking.
UnitGridPlace GridPlaceOf(const CBaseUnit& unit);

// The cell's kind; 2 (wall) outside the grid. These three are the units' (unit_grid.cpp).
std::int32_t GetCellKind(std::int32_t x, std::int32_t y);
// The cell's walk bit (flag bit 0); false outside the grid.
bool IsCellWalkable(std::int32_t x, std::int32_t y);
// No blocking unit covers the cell, it lies inside the grid and its walk bit is set.
bool IsCellFree(std::int32_t x, std::int32_t y);
