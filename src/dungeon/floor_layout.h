// Which piece each cell of a floor gets: the wall shape that follows the open neighbours of
// a wall, the pieces of the border around the grid (which continue its edge rows and
// columns outwards), the special floors, and which of the two piece sets a cell uses.
#pragma once

#include <cstdint>

class CDunMapLayer;

// Piece numbers: wall shapes 1-4 and 6-14, floor 5, special pieces 1000-1004.
constexpr std::int32_t kFloorPiece = 5;
constexpr std::int32_t kClosedWallPiece = 14;
constexpr std::int32_t kSpecialPieceBase = 1000;

// The cells visited around a grid of w x h: rows -6 .. h + 3, columns -7 .. w + 6.
constexpr std::int32_t kBorderTop = 6, kBorderBottom = 4, kBorderLeft = 7, kBorderRight = 7;

// Bits of the open-neighbour mask of a wall cell.
enum : unsigned {
  kOpenN = 1u << 0,
  kOpenNE = 1u << 1,
  kOpenE = 1u << 2,
  kOpenSE = 1u << 3,
  kOpenS = 1u << 4,
  kOpenSW = 1u << 5,
  kOpenW = 1u << 6,
  kOpenNW = 1u << 7,
};

// The wall shape (1-4, 6-14) for the open neighbours; the first of thirteen rules that holds.
std::int32_t WallShape(unsigned open);

// The open neighbours of a cell of the grid (neighbours outside the grid are closed).
unsigned OpenNeighbours(const CDunMapLayer& grid, std::int32_t x, std::int32_t z);

// The piece of a cell of the enlarged grid; 0 for none (an empty cell).
std::int32_t PieceNumberAt(const CDunMapLayer& grid, std::int32_t x, std::int32_t z);

// Whether a cell inside the grid with piece P uses the second piece set (when one takes part):
// its own second-set flag, or for a wall, the flag on a direct neighbour when it has an open
// direct neighbour, else the flag on a diagonal neighbour.
bool UsesSecondSet(const CDunMapLayer& grid, std::int32_t x, std::int32_t z, std::int32_t piece);
