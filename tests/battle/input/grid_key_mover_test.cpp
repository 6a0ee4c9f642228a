// The grid key mover: party rows and the command queue, the enemy box, jumps between the
// sides, the interrupt button on a fresh press, and the first press with the pointer off
// the grid.
#include <gtest/gtest.h>

#include "battle/bare_unit.h"
#include "battle/input/grid_key_mover.h"
#include "battle/unit/unit.h"
#include "input_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class GridKeyMover : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    grid_manager_t& g = battle_->grid_manager;
    g.extent[1] = {-1, 0, -1, 3};
    g.extent[2] = {1, 0, 3, 2};
    g.set_selectable({{-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}});
    for (int row : {0, 1, 2}) {
      auto u = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle_);
      u->group = 1;
      u->cell_box = {-1, row, -1, row};
      u->points[0] = 10;
      battle_->unit_list.add(u);
      party_.push_back(u);
    }
    mover_ = std::make_unique<grid_key_mover_t>(*phase_, true, true);
    mover_->warp_to_interrupt = [this] { ++interrupt_warps_; };
  }
  // The cell the pointer was put on (read back through the test projection).
  grid_t warped_cell() {
    const D3DXVECTOR2 q = battle_->warps.back();
    for (const auto& cell : all_cells()) {
      D3DXVECTOR3 p = battle_->grid_manager.cell_to_world(cell, true);
      if (cell.x < 0) p.z -= 6.0f * 0.35f;
      else {
        p.x -= 7.5f * 0.05f;
        p.z += 8.0f * 0.25f;
      }
      const D3DXVECTOR2 s = battle_->project(p, battle_->camera());
      if (std::nearbyint(s.x) == q.x && std::nearbyint(s.y) == q.y) return cell;
    }
    return {0, 0};
  }
  static std::vector<grid_t> all_cells() {
    std::vector<grid_t> cells;
    for (int y = 0; y <= 3; ++y) cells.push_back({-1, y});
    for (int x = 1; x <= 3; ++x)
      for (int y = 0; y <= 2; ++y) cells.push_back({x, y});
    return cells;
  }
  // One key press from a cell: where the pointer went ({0, 0}: nowhere).
  grid_t press(grid_t from, int input, bool fresh = true) {
    if (fresh) (*mover_)(kInputNone);
    battle_->cell = from;
    const std::size_t before = battle_->warps.size();
    (*mover_)(input);
    return battle_->warps.size() > before ? warped_cell() : grid_t{0, 0};
  }
  std::vector<std::shared_ptr<unit_t>> party_;
  std::unique_ptr<grid_key_mover_t> mover_;
  int interrupt_warps_ = 0;
};

TEST_F(GridKeyMover, MovesAcrossTheCellsOfBothSides) {
  struct row_t {
    grid_t from;
    int input;
    grid_t want;
  } rows[] = {
      {{-1, 1}, kInputDown, {-1, 2}},   {{-1, 1}, kInputUp, {-1, 0}},    {{-1, 3}, kInputDown, {0, 0}},
      {{-1, 1}, kInputRight, {0, 0}},   {{2, 1}, kInputUp, {2, 0}},      {{2, 2}, kInputDown, {0, 0}},
      {{2, 1}, kInputLeft, {3, 1}},     {{3, 1}, kInputLeft, {0, 0}},    {{2, 1}, kInputRight, {1, 1}},
      {{2, 1}, kInputPageUp, {2, 0}},   {{2, 0}, kInputPageDown, {2, 2}}, {{1, 1}, kInputFirst, {3, 1}},
      {{3, 1}, kInputLast, {1, 1}},
  };
  for (const row_t& row : rows) {
    EXPECT_EQ(press(row.from, row.input), row.want) << row.from.x << "," << row.from.y << " input " << row.input;
  }
}

TEST_F(GridKeyMover, CommandedUnitsGoByTheirPlaceInTheList) {
  for (int i : {2, 0}) {
    ASSERT_TRUE(phase_->begin_command(party_[i], false));
    phase_->commit_command(false);
  }
  // Commands: 0 → row 2, 1 → row 0. Up walks the list forward, down back.
  EXPECT_EQ(press({-1, 2}, kInputUp), grid_t({-1, 0}));
  EXPECT_EQ(press({-1, 0}, kInputDown), grid_t({-1, 2}));
  // Right from a commanded unit: the nearest unit without a command.
  EXPECT_EQ(press({-1, 2}, kInputRight), grid_t({-1, 1}));
  // Rows skip the units that have a command.
  EXPECT_EQ(press({-1, 1}, kInputDown), grid_t({-1, 3}));
  // Left from a unit without a command: the nearest commanded unit.
  EXPECT_EQ(press({-1, 1}, kInputLeft), grid_t({-1, 0}));
}

TEST_F(GridKeyMover, UpAtTheTopGoesToTheInterruptButtonOnlyOnAFreshPress) {
  EXPECT_EQ(press({-1, 0}, kInputUp), grid_t({0, 0}));
  EXPECT_EQ(interrupt_warps_, 1);
  press({-1, 0}, kInputUp, false);  // held: stays
  EXPECT_EQ(interrupt_warps_, 1);
  press({2, 0}, kInputUp);
  EXPECT_EQ(interrupt_warps_, 2);
}

TEST_F(GridKeyMover, ReleaseClearsTheActiveStateAndOffTheGridTheNearestCellIsTaken) {
  (*mover_)(kInputDown);
  EXPECT_TRUE(mover_->active);
  EXPECT_EQ((*mover_)(kInputNone), 0.0);
  EXPECT_FALSE(mover_->active);
  // Off the grid: the party's front cells and the enemy border cells nearest the pointer.
  auto over = [&](grid_t cell) {
    const D3DXVECTOR2 s = battle_->project(battle_->grid_manager.cell_to_world(cell, true), battle_->camera());
    battle_->mouse = {s.x, s.y, true};
  };
  over({3, 1});
  EXPECT_EQ(press({0, 0}, kInputDown), grid_t({3, 1}));
  over({-1, 2});
  EXPECT_EQ(press({0, 0}, kInputDown), grid_t({-1, 2}));
  // Right on the enemy box's first column jumps to the party side.
  EXPECT_LT(press({1, 1}, kInputRight).x, 0);
}

// Nearest units are measured at their drawn places: a commanded unit drawn far from its
// cell loses to one drawn nearer, though both cells lie as near.
TEST_F(GridKeyMover, NearestUnitsAreMeasuredWhereTheyAreDrawn) {
  for (int i : {0, 2}) {
    ASSERT_TRUE(phase_->begin_command(party_[i], false));
    phase_->commit_command(false);
  }
  EXPECT_EQ(press({-1, 1}, kInputLeft), grid_t({-1, 0}));  // a tie: the first one
  party_[0]->set_display_cell({-1, 3});
  EXPECT_EQ(press({-1, 1}, kInputLeft), grid_t({-1, 2}));
}

// An enemy cell outside the band of the view (16 px in from the left, 80 % of the width
// less 16 px) moves the camera's target x once so that the cell comes into the band; the
// repeat wait is the glide's √d / 20. A cell in the band leaves the camera.
TEST_F(GridKeyMover, AnEnemyCellOutsideTheBandBringsTheCameraAlong) {
  battle_->camera_follows = true;
  const float cell_x = battle_->grid_manager.cell_to_world({3, 1}, true).x;
  struct {
    float target_x;  // the camera's before the move
    bool moves;
  } cases[] = {{cell_x + 100.0f, true}, {cell_x - 60.0f, true}, {cell_x, false}};
  for (const auto& c : cases) {
    battle_->set_camera({c.target_x, 0, 0, 0, 0.5f, 40});
    battle_->camera_moves.clear();
    (*mover_)(kInputNone);
    battle_->cell = {2, 1};
    const double wait = (*mover_)(kInputLeft);
    // Ground under x = 1024 and under the band's right edge (803.2): half of 22.08 units.
    const float want_x = c.moves ? cell_x + 11.04f : c.target_x;
    EXPECT_NEAR(battle_->camera().target_x, want_x, 1e-3f) << c.target_x;
    EXPECT_NEAR(wait, std::fabs(want_x - c.target_x) / 20.0, 1e-4) << c.target_x;
    EXPECT_EQ(battle_->camera_moves.size(), c.moves ? 1u : 0u);
    const D3DXVECTOR2 pointer = battle_->warps.back();
    EXPECT_GE(pointer.x, 16.0f);
    EXPECT_LT(pointer.x, 803.2f);
  }
}

}  // namespace
