// The grid menu's model, layout, cells, cursor moves over disabled cells and scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/view.h"
#include "menu2/grid_menu.h"
#include "menu2/widgets.h"

namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::GridT;

// cols x rows cells, disabled where listed, laid out for the reference view (the default row
// height follows the view's scale, which an earlier test in the same process may have changed).
std::shared_ptr<CMenu2> Grid(int cols, int rows, std::initializer_list<GridT> disabled, float h) {
  UpdateView(kReferenceWidth, kReferenceHeight);
  auto menu = CMenu2::CreateMenu({0, 0}, {100.0f * cols, h}, nullptr);
  menu->SetItemCount(static_cast<unsigned>(cols));
  for (int c = 0; c < cols; ++c) {
    menu->SetCurrentItem(c);
    for (int r = 0; r < rows; ++r) {
      std::uint32_t flags = 0;
      for (const GridT& d : disabled)
        if (d == GridT{c, r}) flags = menu2::kCellDisabled;
      menu->AddCell(CMenu2Item(flags, "cell", 0, ""));
    }
  }
  return menu;
}

TEST(GridMenuCells, MakeColorAndSetColor) {
  EXPECT_EQ(menu2::MakeColor(300, 0, 0, 1000), 0xFFFF0000u);
  CMenu2Item cell(0, "x", 0, "");
  EXPECT_EQ(cell.colours[2], 0xFF7F7F7Fu);
  cell.SetColor(0x80FF8040u);
  EXPECT_EQ(cell.colours[0], 0x80FF8040u);
  EXPECT_EQ(cell.colours[1], 0x80FF8040u);
  EXPECT_EQ(cell.colours[2], 0x807F4020u);
  EXPECT_EQ(cell.changes, 4u);
  CMenu2Item moved(std::move(cell));
  EXPECT_EQ(moved.changes, 1u);
  EXPECT_EQ(moved.caption, "x");
}

TEST(GridMenuLayout, RowHeightItemCountAndAutoSize) {
  UpdateView(kReferenceWidth, kReferenceHeight);  // the default font's height follows the view
  auto menu = CMenu2::CreateDefaultMenu(nullptr);
  EXPECT_EQ(menu->GetRowCount(), 0);
  EXPECT_TRUE(menu->SetItemCount(0));
  EXPECT_EQ(menu->ItemCount(), 1u);
  ASSERT_TRUE(menu->SetItemCount(3));
  for (int c = 0; c < 3; ++c) {
    menu->SetCurrentItem(c);
    menu->AddCell(CMenu2Item(0, "a", 0, ""));
    menu->AddCell(CMenu2Item(0, "b", 0, ""));
  }
  EXPECT_FALSE(menu->SetItemCount(2));  // the current item would be lost
  menu->AutoSize();
  menu->UpdateLayout();
  EXPECT_EQ(menu->RowHeight(), 24.0f);  // a 20-pixel font: 20 x 1.2 + 0.5 truncated
  EXPECT_EQ(menu->Size().y, 48.0f);     // two rows
  EXPECT_EQ(menu->y, 264.0f);           // centred
}

struct MoveCase {
  GridT start;
  const char* move;
  bool wrapRows, wrapColumns;
  GridT expected;
  bool moved;
};

TEST(GridMenuCursor, MovesSkipDisabledCellsWithAndWithoutWrap) {
  const MoveCase cases[] = {
      {{0, 0}, "right", false, false, {0, 0}, false},  // every later cell of the row disabled
      {{0, 1}, "down", false, false, {0, 3}, true},    // skips the disabled cell
      {{0, 3}, "down", false, false, {0, 3}, false},   // last row without wrap
      {{0, 3}, "down", true, false, {0, 0}, true},     // wraps to the first acceptable row
      {{0, 0}, "up", true, false, {0, 3}, true},
      {{0, 1}, "up", false, false, {0, 0}, true},
      {{1, 1}, "left", true, false, {0, 1}, true},     // wrap rows alone: no column wrap needed
      {{0, 1}, "left", true, true, {2, 1}, true},      // both flags: wraps round the columns
      {{0, 1}, "left", false, true, {0, 1}, false},    // wrap columns alone does not wrap
      {{2, 3}, "right", true, true, {0, 3}, true},
  };
  for (const MoveCase& c : cases) {
    auto menu = Grid(3, 4, {{1, 0}, {2, 0}, {0, 2}}, 96);
    menu->wrapRows = c.wrapRows;
    menu->wrapColumns = c.wrapColumns;
    menu->SetCursor(c.start, false);
    ASSERT_EQ(menu->GetCursor(), c.start);
    const std::string m = c.move;
    const int n = (m == "left" || m == "up") ? -1 : 1;
    const bool moved = (m == "left" || m == "right") ? menu->MoveColumns(n, false, true, false)
                                                     : menu->MoveRows(n, false, true, false);
    EXPECT_EQ(moved, c.moved) << m << " from " << c.start.column << "," << c.start.row;
    EXPECT_EQ(menu->GetCursor(), c.expected) << m << " from " << c.start.column << "," << c.start.row;
  }
}

TEST(GridMenuCursor, SettingADisabledCellSearchesAlongTheMove) {
  auto menu = Grid(1, 5, {{0, 2}, {0, 3}}, 120);
  EXPECT_TRUE(menu->SetCursor({0, 2}, false));
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 4}));
  EXPECT_TRUE(menu->SetCursor({0, 3}, false));  // upward from row 4
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 1}));
}

TEST(GridMenuScroll, PageMovesKeepTheScreenRowAndSnap) {
  auto menu = Grid(1, 20, {}, 120);  // five rows visible
  menu->SetCursor({0, 2}, true);
  float lastTarget = 0;
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(menu->MoveRows(5, true, false, false));
    const GridT at = menu->GetCursor();
    EXPECT_EQ(at.row - static_cast<int>(menu->ScrollOffset().y / 24), 2) << page;
    lastTarget = menu->ScrollTarget().y;
  }
  EXPECT_EQ(lastTarget, 360.0f);
  ASSERT_TRUE(menu->MoveRows(5, true, false, false));
  EXPECT_EQ(menu->GetCursor().row, 19);
  EXPECT_EQ(menu->ScrollTarget().y, 360.0f);  // stops at the content's end

  menu->SetScroll({0, 1.4f * 24});
  EXPECT_EQ(menu->ScrollOffset().y, 24.0f);  // snapped to one row
  menu->snap = false;
  menu->SetScroll({0, 35.4f});
  EXPECT_EQ(menu->ScrollOffset().y, 35.0f);
}

TEST(GridMenuInput, KeysMoveTheCursorAndDecideReportsTheCell) {
  GridT decided{-1, -1};
  bool decidedFlag = false;
  auto menu = Grid(2, 3, {{1, 1}}, 72);
  menu->OnDecide = [&](CMenu2&, bool d, const GridT* cell) {
    decidedFlag = d;
    decided = cell ? *cell : GridT{-9, -9};
  };
  auto press = [&](int id) { menu->Input({id, menu2::kEventPressed, 0, 0}, 0); };
  press(menu2::Input_Right);
  press(menu2::Input_Down);  // (1,1) disabled: skipped to (1,2)
  EXPECT_EQ(menu->GetCursor(), (GridT{1, 2}));
  press(menu2::Input_Decide);
  EXPECT_TRUE(decidedFlag);
  EXPECT_EQ(decided, (GridT{1, 2}));
  press(menu2::Input_Cancel);  // cancel reports no cell by default
  EXPECT_FALSE(decidedFlag);
  EXPECT_EQ(decided, (GridT{-9, -9}));
}

}  // namespace

namespace {

TEST(GridMenuInput, HoverMovesClickDecidesOnReleaseOverThePressedCellRightClickCancels) {
  auto menu = Grid(2, 3, {{1, 1}}, 72);  // cells 100 x 24 from (0, 0)
  std::vector<std::string> log;
  menu->OnDecide = [&](CMenu2&, bool d, const GridT* cell) {
    log.push_back(std::string(d ? "decide " : "cancel ") +
                  (cell ? std::to_string(cell->column) + "," + std::to_string(cell->row) : "none"));
  };
  using menu2::InputEvent;
  const std::uint32_t P = menu2::kEventPressed;
  EXPECT_EQ(menu->Input({menu2::Input_MouseMove, 0, 150, 60}, 0), menu2::kDispatchOverItem);
  EXPECT_EQ(menu->GetCursor(), (GridT{1, 2}));
  EXPECT_EQ(menu->Input({menu2::Input_MouseMove, 0, 150, 30}, 0), 0u);  // disabled: no hover
  EXPECT_EQ(menu->GetCursor(), (GridT{1, 2}));
  // Press on the cursor cell, release over it: decides.
  menu->Input({menu2::Input_MouseLeft, P, 150, 60}, 0);
  menu->Input({menu2::Input_MouseLeft, 0, 150, 60}, 0);
  // Press on it, release over another cell: nothing.
  menu->Input({menu2::Input_MouseLeft, P, 150, 60}, 0);
  EXPECT_EQ(menu->Input({menu2::Input_MouseMove, 0, 50, 10}, 0), menu2::kDispatchHandled);
  menu->Input({menu2::Input_MouseLeft, 0, 50, 10}, 0);
  EXPECT_EQ(menu->GetCursor(), (GridT{1, 2}));  // no hover while pressed
  // Right click anywhere cancels without a cell.
  menu->Input({menu2::Input_MouseRight, P, 900, 500}, 0);
  menu->Input({menu2::Input_MouseRight, 0, 900, 500}, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"decide 1,2", "cancel none"}));
}

TEST(GridMenuLayout, CurrentItemGuardAndCursorRowHelpers) {
  auto menu = Grid(3, 4, {{1, 2}}, 96);
  menu->SetCurrentItem(0);
  {
    CMenu2::SCurrentGuard guard(*menu);
    menu->SetCurrentItem(2);
    menu->AddCell(CMenu2Item(0, "extra", 0, ""));
  }
  EXPECT_EQ(menu->CurrentItem(), 0);
  EXPECT_EQ(menu->GetRowCount(), 5);
  menu->SetCurrentItem(2);
  {
    CMenu2::SCurrentGuard guard(*menu);
    menu->SetCurrentItem(0);
    ASSERT_TRUE(menu->SetItemCount(1));  // item 2 is gone: the guard leaves the index alone
  }
  EXPECT_EQ(menu->CurrentItem(), 0);
  ASSERT_TRUE(menu->SetItemCount(3));
  menu->SetCursor({0, 0}, false);  // the shrink dropped the cells of items 1 and 2
  EXPECT_TRUE(menu->SetCursorRow(3, false));
  EXPECT_EQ(menu->GetCursor(), (GridT{0, 3}));
  ASSERT_NE(menu->GetCursorItemCell(0), nullptr);
  EXPECT_EQ(menu->GetCursorItemCell(9), nullptr);
  menu->SetCurrentItem(0);
  int cells = 0;
  for (auto it = menu->CellsBegin(); it != menu->CellsEnd(); ++it) ++cells;
  EXPECT_EQ(cells, 4);
}

}  // namespace
