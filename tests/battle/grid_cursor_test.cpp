// The grid cursor: it follows the picked cell only in passes that still own the pointer
// input, computes the area around the cell, lets the filter refuse it (asking again every
// frame while the pointer stays there), and highlights the area with the size of the
// cell's side; off the grid it empties.
#include <gtest/gtest.h>

#include "battle/grid/grid_cursor.h"
#include "core/settings.h"

namespace {

using namespace velmora::battle;
using velmora::advancer::advance_context_t;
constexpr velmora::AREA_ID kArea = 0x11000004;

advance_context_t Input(bool owns = true) {
  advance_context_t c;
  c.flags = advance_context_t::kClockRuns | (owns ? advance_context_t::kOverlayInput : 0);
  return c;
}

class GridCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    area_table_t table;
    table[kArea] = {0, {{0, 0}, {1, 0}, {0, 1}}};  // the origin, one column on, one row down
    grid = std::make_shared<grid_manager_t>(table);
    grid->setup({3, 4}, 2, 0);
    saved_ = g_Settings.BtlAreaVisible;
    g_Settings.BtlAreaVisible = 1;
  }
  void TearDown() override { g_Settings.BtlAreaVisible = saved_; }
  std::shared_ptr<grid_cursor_ix> Make(grid_cursor_ix::filter_t filter = nullptr) {
    auto cursor = make_grid_cursor(advancables, nullptr, grid.get(), std::move(filter), kArea, 42);
    cursor->pick = [this] { return picked; };
    return cursor;
  }
  std::shared_ptr<grid_manager_t> grid;
  velmora::advancer::advancables_t advancables;
  grid_t picked{0, 0};
  std::int32_t saved_ = 1;
};

TEST_F(GridCursor, FollowsThePointerAndHighlightsTheAreaBySide) {
  auto cursor = Make();
  EXPECT_EQ(cursor->priority(), -100);
  EXPECT_EQ(cursor->setting, 42);
  picked = {10002, 1};
  advancables.advance(Input());
  EXPECT_EQ(cursor->cell, (grid_t{10002, 1}));
  EXPECT_EQ(cursor->area_cells, grid->area_cells({10002, 1}, kArea, true));
  EXPECT_EQ(cursor->area_cells.size(), 3u);
  ASSERT_TRUE(cursor->highlight);
  ASSERT_EQ(grid->area_meshes.size(), 1u);
  EXPECT_EQ(grid->area_meshes.back().vertices.size(), 18u);
  EXPECT_FLOAT_EQ(grid->area_meshes.back().vertices[2].x - grid->area_meshes.back().vertices[0].x, 7.5f);

  picked = {-1, 2};  // the party side: party-sized quads
  advancables.advance(Input(false));  // input taken by somebody else: no move
  EXPECT_EQ(cursor->cell, (grid_t{10002, 1}));
  advancables.advance(Input());
  EXPECT_EQ(cursor->cell, (grid_t{-1, 2}));
  EXPECT_FLOAT_EQ(grid->area_meshes.back().vertices[2].x - grid->area_meshes.back().vertices[0].x, 6.0f);
  EXPECT_TRUE(grid->area_meshes.front().holder.expired());  // the first highlight fades

  picked = {0, 0};  // off the window
  advancables.advance(Input());
  EXPECT_EQ(cursor->cell, (grid_t{0, 0}));
  EXPECT_FALSE(cursor->highlight);
  EXPECT_TRUE(cursor->area_cells.empty());
  EXPECT_TRUE(cursor->units.empty());
}

TEST_F(GridCursor, ARefusedCellLeavesNothingAndIsAskedAgainEveryFrame) {
  int asked = 0;
  auto cursor = Make([&](grid_t cell, const cell_list_t& cells, const unit_list_t&) {
    ++asked;
    EXPECT_EQ(cells.size(), 3u);
    return cell.x != 10003;
  });
  picked = {10003, 0};
  advancables.advance(Input());
  advancables.advance(Input());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(cursor->cell, (grid_t{0, 0}));
  EXPECT_FALSE(cursor->highlight);
  EXPECT_TRUE(cursor->area_cells.empty());
  picked = {10001, 0};
  advancables.advance(Input());
  advancables.advance(Input());
  EXPECT_EQ(asked, 3);  // accepted: idle while the pointer stays
  EXPECT_TRUE(cursor->highlight);
}

TEST_F(GridCursor, TheRegistryHoldsTheCursorWeakly) {
  auto cursor = Make();
  advancables.advance(Input());
  EXPECT_EQ(advancables.size(), 1u);
  cursor.reset();
  picked = {10001, 0};
  advancables.advance(Input());  // nothing left to move
  EXPECT_TRUE(grid->area_meshes.empty());
}

}  // namespace
