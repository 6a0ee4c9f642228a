/*
 * Chooses a piece number for each cell of a floor and decides which of two piece sets supplies it.
 * PieceNumberAt maps a grid cell by its kind, sending walls through OpenNeighbours to get a bit
 * mask and then through WallShape to turn the mask into a shape. Border cells take their piece
 * from the nearest edge cell instead. Nothing here changes the grid, so the answers depend only on
 * its present cells.
 */
#include "dungeon/floor_layout.h"

#include "dungeon/dun_map_layer.h"

namespace {

constexpr std::int32_t kWallKind = 2;
constexpr std::int32_t kEmptyKind = 1;
constexpr unsigned kSecondSetFlag = 2;

bool Inside(const CDunMapLayer& grid, std::int32_t x, std::int32_t z) {
  return x >= 0 && z >= 0 && x < grid.width && z < grid.height;
}

// Cells lie row by row: with a width of 10, x 3 and z 2 give index 23. There is no range check, so
// callers must have tested the position first.
const FieldCell& Cell(const CDunMapLayer& grid, std::int32_t x, std::int32_t z) {
  return grid.cells[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.width) + x];
}

bool Open(const CDunMapLayer& grid, std::int32_t x, std::int32_t z) {
  return Inside(grid, x, z) && Cell(grid, x, z).kind != kWallKind;
}

bool SecondFlag(const CDunMapLayer& grid, std::int32_t x, std::int32_t z) {
  return Inside(grid, x, z) && (static_cast<unsigned>(Cell(grid, x, z).flags) & kSecondSetFlag);
}

// Has and Lacks are not opposites: with one of two bits set, both are false.
bool Has(unsigned open, unsigned bits) { return (open & bits) == bits; }
bool Lacks(unsigned open, unsigned bits) { return (open & bits) == 0; }

}  // namespace

// Order matters. Open E, S and NW give 9, because the diagonal rules come before 10. The pairs
// must precede the single sides, or E with S would end as 2.
std::int32_t WallShape(unsigned open) {
  if (Lacks(open, kOpenE | kOpenS) && Has(open, kOpenSE)) return 1;
  if (Lacks(open, kOpenW | kOpenS) && Has(open, kOpenSW)) return 3;
  if (Lacks(open, kOpenN | kOpenE) && Has(open, kOpenNE)) return 7;
  if (Lacks(open, kOpenN | kOpenW) && Has(open, kOpenNW)) return 9;
  if (Has(open, kOpenE | kOpenS)) return 10;
  if (Has(open, kOpenW | kOpenS)) return 11;
  if (Has(open, kOpenN | kOpenE)) return 12;
  if (Has(open, kOpenN | kOpenW)) return 13;
  if (Has(open, kOpenS)) return 2;
  if (Has(open, kOpenE)) return 4;
  if (Has(open, kOpenW)) return 6;
  if (Has(open, kOpenN)) return 8;
  return kClosedWallPiece;
}

unsigned OpenNeighbours(const CDunMapLayer& grid, std::int32_t x, std::int32_t z) {
  static constexpr struct {
    std::int32_t dx, dz;
    unsigned bit;
  } kNeighbours[] = {{0, -1, kOpenN}, {1, -1, kOpenNE}, {1, 0, kOpenE},  {1, 1, kOpenSE},
                     {0, 1, kOpenS},  {-1, 1, kOpenSW}, {-1, 0, kOpenW}, {-1, -1, kOpenNW}};
  unsigned open = 0;
  for (const auto& n : kNeighbours)
    if (Open(grid, x + n.dx, z + n.dz)) open |= n.bit;
  return open;
}

std::int32_t PieceNumberAt(const CDunMapLayer& grid, std::int32_t x, std::int32_t z) {
  const bool columnInside = x >= 0 && x < grid.width;
  const bool rowInside = z >= 0 && z < grid.height;
  if (columnInside && rowInside) {
    const std::int32_t kind = Cell(grid, x, z).kind;
    if (kind == kEmptyKind) return 0;
    // Kinds 5 to 9 become 1000 to 1004, so kind 7 gives 1002.
    if (kind >= 5 && kind <= 9) return kSpecialPieceBase + (kind - 5);
    if (kind == kWallKind) return WallShape(OpenNeighbours(grid, x, z));
    return kFloorPiece;
  }
  if (columnInside) {  // above or below: the column's edge cell continues outwards
    const std::int32_t edge = z < 0 ? 0 : grid.height - 1;
    if (Open(grid, x, edge)) return kFloorPiece;
    // The sides are read beside the edge cell, and one beyond the grid counts as closed. Both open
    // or both closed gives the closed wall.
    const bool west = Open(grid, x - 1, edge), east = Open(grid, x + 1, edge);
    if (west && !east) return 6;
    if (east && !west) return 4;
    return kClosedWallPiece;
  }
  if (rowInside) {  // left or right: the row's edge cell continues outwards
    const std::int32_t edge = x < 0 ? 0 : grid.width - 1;
    if (Open(grid, edge, z)) return kFloorPiece;
    const bool north = Open(grid, edge, z - 1), south = Open(grid, edge, z + 1);
    if (north && !south) return 8;
    if (south && !north) return 2;
    return kClosedWallPiece;
  }
  return kClosedWallPiece;
}

bool UsesSecondSet(const CDunMapLayer& grid, std::int32_t x, std::int32_t z, std::int32_t piece) {
  if (!Inside(grid, x, z)) return false;
  if (SecondFlag(grid, x, z)) return true;
  if (Cell(grid, x, z).kind != kWallKind || piece >= kSpecialPieceBase) return false;
  const unsigned open = OpenNeighbours(grid, x, z);
  // Any open direct side limits the search to the four direct neighbours, though the flagged one
  // need not be the open one.
  if (open & (kOpenN | kOpenS | kOpenW | kOpenE))
    return SecondFlag(grid, x, z - 1) || SecondFlag(grid, x, z + 1) || SecondFlag(grid, x - 1, z) ||
           SecondFlag(grid, x + 1, z);
  return SecondFlag(grid, x - 1, z - 1) || SecondFlag(grid, x + 1, z - 1) || SecondFlag(grid, x - 1, z + 1) ||
         SecondFlag(grid, x + 1, z + 1);
}
