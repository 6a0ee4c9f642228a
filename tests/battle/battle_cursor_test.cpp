// The battle's grid cursor: made by the battle, it joins the battle's advancables, takes
// the cell the pointer picks through the battle's grid and collects the units standing in
// the area; a pointer outside the view picks no cell.
#include <gtest/gtest.h>

#include "battle/battle_port.h"
#include "battle_fixture.h"
#include "core/cursor.h"
#include "core/settings.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class OutsidePointer : public CursorPlatform {
 public:
  POINT PointerPosition() override { return POINT{-5, -5}; }
};

using BattleCursor = BattleFixture;

TEST_F(BattleCursor, TheBattlesCursorCollectsTheUnitsOfItsArea) {
  Member(1);
  ASSERT_TRUE(battle::port_initialize(12, 5));
  system_t* b = Battle();
  ASSERT_NE(b, nullptr);
  OutsidePointer pointer;
  SetCursorPlatform(&pointer);
  EXPECT_EQ(b->cell_under_mouse(), (grid_t{0, 0}));
  SetCursorPlatform(nullptr);

  std::vector<std::size_t> seen;
  auto cursor = b->make_grid_cursor(
      [&](grid_t, const cell_list_t&, const unit_list_t& units) {
        seen.push_back(units.size());
        return true;
      },
      0x11000001, 3);
  cursor->pick = [] { return grid_t{10003, 1}; };  // the far cell of the size-2 enemy
  advancer::advance_context_t context;
  context.flags = advancer::advance_context_t::kClockRuns | advancer::advance_context_t::kOverlayInput;
  b->advancables.advance(context);
  ASSERT_EQ(seen, (std::vector<std::size_t>{1}));
  ASSERT_EQ(cursor->units.size(), 1u);
  EXPECT_EQ(cursor->units[0]->cell_box, (box_t{10002, 0, 10003, 1}));
  EXPECT_EQ(cursor->cell, (grid_t{10003, 1}));
  EXPECT_TRUE(cursor->highlight || !g_Settings.BtlAreaVisible);
}

}  // namespace
