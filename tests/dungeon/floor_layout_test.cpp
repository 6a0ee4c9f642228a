// Which piece each cell of a floor gets: the wall shapes over the open neighbours, the
// border around the grid, special floors, empty cells and the second piece set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dungeon/dun_map_layer.h"
#include "dungeon/floor_layout.h"

namespace {

// A grid from rows of characters: '#' wall, '.' floor, ' ' empty, 's' slide floor, '6'..'9'
// moving floors, 'W' and 'F' a wall and a floor with the second-set flag, '+' a walkable wall.
std::unique_ptr<CDunMapLayer> Grid(const std::vector<std::string>& rows) {
  std::vector<FieldCell> cells;
  for (const std::string& row : rows) {
    for (const char c : row) {
      FieldCell cell;
      switch (c) {
        case '#': cell.kind = 2; break;
        case 'W': cell.kind = 2, cell.flags = 2; break;
        case '+': cell.kind = 2, cell.flags = 1; break;
        case ' ': cell.kind = 1; break;
        case 'F': cell.kind = 3, cell.flags = 3; break;
        case 's': cell.kind = 5, cell.flags = 1; break;
        case '6': case '7': case '8': case '9': cell.kind = c - '0', cell.flags = 1; break;
        default: cell.kind = 3, cell.flags = 1; break;
      }
      cells.push_back(cell);
    }
  }
  auto grid = std::make_unique<CDunMapLayer>();
  grid->Init(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()), cells);
  return grid;
}

TEST(WallShape, FirstRuleThatHoldsOverEveryNeighbourMask) {
  struct Case {
    unsigned open;
    std::int32_t piece;
  };
  const Case cases[] = {
      {0, 14},                             // 13: no open neighbour
      {kOpenSE, 1},                        // 1: inner corner towards south-east
      {kOpenSW, 3},                        // 2
      {kOpenNE, 7},                        // 3
      {kOpenNW, 9},                        // 4
      {kOpenSE | kOpenNW, 1},              // rule 1 before rule 4
      {kOpenNE | kOpenNW, 7},              // rule 3 before rule 4
      {kOpenE | kOpenS, 10},               // 5
      {kOpenE | kOpenS | kOpenW | kOpenN, 10},
      {kOpenW | kOpenS, 11},               // 6
      {kOpenN | kOpenE, 12},               // 7
      {kOpenN | kOpenW, 13},               // 8
      {kOpenS, 2},                         // 9
      {kOpenS | kOpenNE | kOpenNW, 7},     // rule 3 holds before rule 9 looks at S
      {kOpenE, 4},                         // 10
      {kOpenW, 6},                         // 11
      {kOpenN, 8},                         // 12
      {kOpenN | kOpenS, 2},                // S before N
      {kOpenE | kOpenW, 4},                // E before W
      {kOpenE | kOpenSE, 4},               // rule 1 needs E closed
      {kOpenN | kOpenSE | kOpenSW, 1},     // E and S closed, SE open
      {kOpenS | kOpenSE, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WallShape(c.open), c.piece) << "mask " << c.open;
  // Every mask gives a wall shape: never floor (5) nor nothing.
  for (unsigned open = 0; open < 256; ++open) {
    const std::int32_t piece = WallShape(open);
    EXPECT_TRUE(piece >= 1 && piece <= 14 && piece != 5) << open;
  }
}

TEST(WallShape, NeighboursOutsideTheGridAreClosed) {
  // Empty cells count as open.
  const auto grid = Grid({". #",
                                  " ##",
                                  "###"});
  EXPECT_EQ(OpenNeighbours(*grid, 1, 1), kOpenN | kOpenW | kOpenNW);
  // Only the north-west neighbour is open: piece 9.
  const auto corner = Grid({".#", "##"});
  EXPECT_EQ(OpenNeighbours(*corner, 1, 1), kOpenNW);
  EXPECT_EQ(PieceNumberAt(*corner, 1, 1), 9);
  EXPECT_EQ(OpenNeighbours(*corner, 0, 0), 0u);  // the floor cell's own neighbours are walls
  EXPECT_EQ(PieceNumberAt(*corner, 1, 0), 6);
  EXPECT_EQ(PieceNumberAt(*corner, 0, 1), 8);
}

TEST(PieceNumber, CellKindsInsideTheGrid) {
  const auto grid = Grid({". s6789#"});
  const std::int32_t expected[] = {5, 0, 1000, 1001, 1002, 1003, 1004, 6};
  for (std::int32_t x = 0; x < 8; ++x) EXPECT_EQ(PieceNumberAt(*grid, x, 0), expected[x]) << x;
  // Kinds other than 1 to 9 are floor.
  auto odd = Grid({"."});
  odd->cells[0].kind = 42;
  EXPECT_EQ(PieceNumberAt(*odd, 0, 0), 5);
}

TEST(PieceNumber, BorderContinuesTheEdgeRowsAndColumns) {
  // Columns: 0 wall with an open east neighbour, 1 floor, 2 wall open on the west, 3 wall
  // between walls, 4 floor; the same cells as the left column, top to bottom.
  const auto grid = Grid({"#.## .", "######", "######", "######", "######", ".#####"});
  struct Case {
    std::int32_t x, z, piece;
  };
  const Case cases[] = {
      // above the grid, looking at row 0
      {0, -1, 4}, {1, -6, 5}, {2, -3, 6}, {3, -1, 4},  // column 3: west 2 closed, east 4 empty (open)
      {4, -1, 5}, {5, -2, 5},  // above an empty cell: floor
      // below, looking at row 5: column 0 open, column 1 wall with open west
      {0, 6, 5}, {1, 9, 6}, {2, 7, 14},
      // left of the grid, looking at column 0: rows 0 and 4 walls (4 open to the south), row 5 floor
      {-1, 0, 14}, {-7, 4, 2}, {-2, 5, 5},
      // right of the grid, column 5: row 0 floor, row 1 wall with open north
      {6, 0, 5}, {12, 1, 8}, {8, 2, 14},
      // corners
      {-1, -1, 14}, {-7, -6, 14}, {6, 6, 14}, {12, 9, 14}, {-1, 9, 14}, {12, -6, 14},
  };
  for (const Case& c : cases) EXPECT_EQ(PieceNumberAt(*grid, c.x, c.z), c.piece) << c.x << "," << c.z;
}

TEST(PieceNumber, OneByOneFloorGrid) {
  const auto grid = Grid({"."});
  int floors = 0, walls = 0, visited = 0;
  for (std::int32_t z = -kBorderTop; z < grid->height + kBorderBottom; ++z) {
    for (std::int32_t x = -kBorderLeft; x < grid->width + kBorderRight; ++x) {
      ++visited;
      const std::int32_t piece = PieceNumberAt(*grid, x, z);
      if (x == 0 || z == 0) {
        EXPECT_EQ(piece, 5) << x << "," << z;
        ++floors;
      } else {
        EXPECT_EQ(piece, 14) << x << "," << z;
        ++walls;
      }
    }
  }
  EXPECT_EQ(visited, 11 * 15);
  EXPECT_EQ(floors, 1 + 10 + 14);
  EXPECT_EQ(walls, 140);
}

TEST(SecondSet, OwnFlagDirectOrDiagonalNeighbours) {
  // F a flagged floor, W a flagged wall.
  const auto grid = Grid({"#####",
                                  "#F.##",
                                  "#..W#",
                                  "#####",
                                  "#####"});
  EXPECT_TRUE(UsesSecondSet(*grid, 1, 1, 5));   // own flag
  EXPECT_FALSE(UsesSecondSet(*grid, 2, 1, 5));  // a floor never follows its neighbours
  EXPECT_TRUE(UsesSecondSet(*grid, 0, 1, PieceNumberAt(*grid, 0, 1)));  // open direct neighbour, flagged east
  EXPECT_TRUE(UsesSecondSet(*grid, 3, 2, PieceNumberAt(*grid, 3, 2)));  // its own flag
  // (3, 1): open to the west, its southern neighbour (3, 2) flagged.
  EXPECT_TRUE(UsesSecondSet(*grid, 3, 1, PieceNumberAt(*grid, 3, 1)));
  // (4, 3): no open direct neighbour; its diagonal (3, 2) is flagged.
  EXPECT_TRUE(UsesSecondSet(*grid, 4, 3, PieceNumberAt(*grid, 4, 3)));
  // (0, 0): open only diagonally, to the flagged (1, 1).
  EXPECT_TRUE(UsesSecondSet(*grid, 0, 0, PieceNumberAt(*grid, 0, 0)));
  // (2, 0) has the open direct neighbour (2, 1), which is not flagged; its diagonal (1, 1) is: main set.
  EXPECT_FALSE(UsesSecondSet(*grid, 2, 0, PieceNumberAt(*grid, 2, 0)));
  // (0, 4): closed in, no flagged diagonal.
  EXPECT_FALSE(UsesSecondSet(*grid, 0, 4, PieceNumberAt(*grid, 0, 4)));
  // Outside the grid: never.
  EXPECT_FALSE(UsesSecondSet(*grid, -1, 1, 5));
}

}  // namespace
