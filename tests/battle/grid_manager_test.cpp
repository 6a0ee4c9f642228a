// The grid manager: extents, world positions, picks from screen points through a fixed
// camera and viewport, cell offsets, registrations, the view fit and camera adjustment,
// and the free-place search patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/grid/grid_manager.h"

namespace {

using namespace velmora::battle;

// Each test builds a grid_manager_t from an empty area table, calls it directly and checks both
// the returned values and the public state left behind, such as extents, pending flags,
// registration lists and zoom. Tests that need the state before setup() make their own grid, and
// the others start from MakeGrid(). Float world positions go through ExpectNear, while set_query_t
// supplies the occupied cells for picks, so a test can change them between two picks of the same
// point.
class set_query_t : public unit_cell_query_t {
 public:
  bool has_unit_at(grid_t cell) const override { return cells.count(cell) != 0; }
  std::set<grid_t> cells;
};

// The battle grid after set-up: enemy columns 10001..10003, rows 0..3.
std::shared_ptr<grid_manager_t> MakeGrid() {
  auto grid = std::make_shared<grid_manager_t>(area_table_t{});
  // Counts become inclusive bounds: 3 columns from 10001 end at 10003, and 4 rows from 0 end at 3.
  grid->setup({3, 4}, 2, 0);
  return grid;
}

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(GridManager, SetupAndWideningOfTheEnemyBlock) {
  grid_manager_t grid{area_table_t{}};
  EXPECT_EQ(grid.extent[side_enemy], (box_t{1, 0, 1, 0}));
  // A column count of 0 keeps the single column 1, 3 rows end at row 2, and the depth of 0 is
  // raised to 1.
  const auto drawers = grid.setup({0, 3}, 0, 4);
  EXPECT_EQ(grid.extent[side_enemy], (box_t{1, 0, 1, 2}));
  EXPECT_EQ(grid.near_depth, 1);
  EXPECT_EQ(grid.far_depth, 4);
  EXPECT_EQ(drawers.first->priority(), 3);
  EXPECT_EQ(drawers.second->priority(), 4);
  EXPECT_EQ(grid.setup({2, 0}, 1, 1).first, drawers.first);  // made once
  // A row count of 0 keeps the last row, 2, from the first call, while the 2 columns now start at
  // 10001.
  EXPECT_EQ(grid.extent[side_enemy], (box_t{10001, 0, 10002, 2}));
  EXPECT_EQ(grid.near_limit_column(), 10002);
  // Rows are 8 apart in z and centred on half their count: with 3 rows, row 1 lies at -2 + 0.5 * 8
  // = 2.
  ExpectNear(grid.cell_to_world({10001, 1}, false), {-20.5f, 0.0f, -2.0f - (1 - 1.5f) * 8.0f}, "enemy row 1");
  ExpectNear(grid.cell_to_world({-1, 0}, false), {11.0f, 0.0f, 18.0f}, "party row 0");

  // Setting the first column it already has counts as no change, so neither pending flag may be
  // raised.
  EXPECT_FALSE(grid.set_min_column(10001));
  EXPECT_FALSE(grid.update_pending || grid.rebuild_pending);
  // The new first column lies past the old last one, 10002, so the last column is pulled up with
  // it and one column remains.
  EXPECT_TRUE(grid.set_min_column(10005));
  EXPECT_EQ(grid.extent[side_enemy], (box_t{10005, 0, 10005, 2}));
  EXPECT_TRUE(grid.update_pending && grid.rebuild_pending);
  // The party line follows the enemy block: 7.5 for each column it starts further on.
  ExpectNear(grid.cell_to_world({-1, 0}, false), {11.0f - 4 * 7.5f, 0.0f, 18.0f}, "party row 0 after the move");
  EXPECT_FALSE(grid.extend_columns(10005));
  // Unlike set_min_column, this only grows the block: a column before it moves the first bound,
  // one after it the last.
  EXPECT_TRUE(grid.extend_columns(10003));
  EXPECT_EQ(grid.extent[side_enemy], (box_t{10003, 0, 10005, 2}));
  EXPECT_TRUE(grid.extend_columns(10009));
  EXPECT_EQ(grid.extent[side_enemy], (box_t{10003, 0, 10009, 2}));

  grid_manager_t low{area_table_t{}};
  low.extent[side_enemy] = {3, 0, 4, 0};
  EXPECT_TRUE(low.set_min_column(0));  // acts as column 1
  EXPECT_EQ(low.extent[side_enemy], (box_t{1, 0, 4, 0}));
  // -4 is also raised to column 1, which is already the first, so nothing changes.
  EXPECT_FALSE(low.set_min_column(-4));
}

TEST(GridManager, WorldPositionsAndCellOffsets) {
  auto grid = MakeGrid();
  // Party x repeats every three rows, while z falls by 6 a row, from 18 to -12.
  const float party_x[6] = {11, 14, 8, 11, 14, 8};
  for (int row = 0; row < 6; ++row)
    ExpectNear(grid->cell_to_world({-1, row}, true), {party_x[row], 0.0f, 18.0f - 6.0f * row}, "party row");
  // Column 0 belongs to neither side and gives the origin, whatever the row.
  EXPECT_EQ(grid->cell_to_world({0, 3}, true), D3DXVECTOR3(0, 0, 0));
  ExpectNear(grid->box_to_world({10002, 0}, {1, 0, 1}, false), {-28.0f - 7.5f, 0.0f, 14.0f - 8.0f}, "enemy box");
  // On the party side only the row step counts: z drops by 2 * 6, and x stays at row 2's value, 8.
  ExpectNear(grid->box_to_world({-1, 2}, {1, 0, 2}, false), {8.0f, 0.0f, 6.0f - 12.0f}, "party box");

  // A zero offset on a cell that has none changes nothing, so no rebuild is asked for.
  EXPECT_FALSE(grid->set_cell_offset({-1, 2}, {0, 0, 0}));
  EXPECT_FALSE(grid->rebuild_pending);
  EXPECT_TRUE(grid->set_cell_offset({-1, 2}, {1.5f, 2.0f, -0.5f}));
  EXPECT_TRUE(grid->rebuild_pending);
  // Cleared by hand, so that the next check sees only what the repeated call does.
  grid->rebuild_pending = false;
  EXPECT_FALSE(grid->set_cell_offset({-1, 2}, {1.5f, 2.0f, -0.5f}));
  EXPECT_FALSE(grid->rebuild_pending);
  const D3DXVECTOR3 d = grid->cell_to_world({-1, 2}, true) - grid->cell_to_world({-1, 2}, false);
  EXPECT_EQ(d, D3DXVECTOR3(1.5f, 2.0f, -0.5f));
  EXPECT_EQ(grid->cell_to_world({10001, 2}, true), grid->cell_to_world({10001, 2}, false));
  EXPECT_TRUE(grid->set_cell_offset({-1, 2}, {0, 0, 0}));  // removes
  EXPECT_TRUE(grid->cell_offsets.empty());
  EXPECT_FALSE(grid->remove_cell_offset({-1, 2}));
}

TEST(GridManager, PickTableThroughAFixedCameraAndViewport) {
  auto grid = MakeGrid();
  pick_view_t view;
  view.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
  const D3DXVECTOR3 eye(-5.0f, 70.0f, -45.0f), at(-8.0f, 0.0f, 2.0f), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&view.projection, static_cast<float>(M_PI / 4), 640.0f / 480.0f, 1.0f, 1000.0f);
  D3DXMatrixIdentity(&view.world);
  // Projects with D3DX itself, so the picks are checked against a forward path independent of the
  // grid's unprojection.
  const auto screen_of = [&](D3DXVECTOR3 world) {
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &world, &view.viewport, &view.projection, &view.view, &view.world);
    return D3DXVECTOR2(s.x, s.y);
  };

  // Points inside each cell (near its corners) picked back from the screen.
  const struct {
    grid_t cell;
    // The shifts stay just inside the half sizes: 2.8 of 3 for party squares, 3.6 of 3.75 by 4 for
    // enemy cells.
    float dx, dz;
  } cases[] = {
      {{-1, 0}, -2.8f, 2.8f},  {{-1, 0}, 2.8f, -2.8f}, {{-1, 1}, 0.0f, 0.0f},   {{-1, 2}, -2.8f, -2.8f},
      {{-1, 3}, 2.8f, 2.8f},   {{-1, 4}, 0.0f, 2.8f},  {{-1, 5}, 2.8f, -2.8f},  {{10001, 0}, 3.6f, 3.6f},
      {{10001, 3}, -3.6f, -3.6f}, {{10002, 1}, 0.0f, 0.0f}, {{10003, 2}, 3.6f, -3.6f}, {{10003, 0}, -3.6f, 3.6f},
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 p = grid->cell_to_world(c.cell, true);
    p.x += c.dx, p.z += c.dz;
    const D3DXVECTOR2 s = screen_of(p);
    // A point off the viewport would make the pick below meaningless, so the test stops here if
    // the camera no longer covers the cell.
    ASSERT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << c.cell.x << "," << c.cell.y;
    EXPECT_EQ(grid->cell_at_screen(view, s, nullptr), c.cell) << c.cell.x << "," << c.cell.y << " at " << s.x
                                                               << "," << s.y;
    ExpectNear(grid->unproject_to_ground(view, s, 0.0f), p, "ground point");
  }
  // Off the grid: beyond the last enemy column, between the sides, beyond the last row.
  for (D3DXVECTOR3 p : {D3DXVECTOR3(-44.0f, 0, 2.0f), D3DXVECTOR3(-6.0f, 0, 2.0f), D3DXVECTOR3(-28.0f, 0, -20.0f)})
    EXPECT_EQ(grid->cell_at_screen(view, screen_of(p), nullptr), (grid_t{0, 0})) << p.x << "," << p.z;

  // A ray parallel to the ground (a level orthographic view) misses it: NaN, no cell.
  pick_view_t level = view;
  D3DXMatrixIdentity(&level.view);
  D3DXMatrixOrthoLH(&level.projection, 64.0f, 48.0f, 1.0f, 65.0f);
  const D3DXVECTOR3 miss = grid->unproject_to_ground(level, {320.0f, 240.0f}, 5.0f);
  // NaN never equals itself, so isnan is needed here.
  EXPECT_TRUE(std::isnan(miss.x) && std::isnan(miss.z) && miss.y == 0.0f);
  EXPECT_EQ(grid->cell_at_world(miss, nullptr), (grid_t{0, 0}));
}

TEST(GridManager, PartyPicksPreferUnitsAndExcludeUpperBounds) {
  auto grid = MakeGrid();
  // Row 0 covers x 8..14, z 15..21; row 1 x 11..17, z 9..15.
  EXPECT_EQ(grid->cell_at_world({11.0f, 0, 15.0f}, nullptr), (grid_t{-1, 0}));
  // The lower z bound belongs to its row: 15 is still row 0, and 14.99 falls to row 1.
  EXPECT_EQ(grid->cell_at_world({11.0f, 0, 14.99f}, nullptr), (grid_t{-1, 1}));
  EXPECT_EQ(grid->cell_at_world({14.0f, 0, 18.0f}, nullptr), (grid_t{0, 0}));
  set_query_t units;
  EXPECT_EQ(grid->cell_at_world({12.0f, 0, 20.0f}, &units), (grid_t{-1, 0}));
  units.cells = {{-1, 1}};
  // Row 1's unit reaches 13.5 above its cell centre, over row 0's empty square.
  EXPECT_EQ(grid->cell_at_world({12.0f, 0, 20.0f}, &units), (grid_t{-1, 1}));
  // With units in both rows, the square's own unit wins over the one reaching up from row 1.
  units.cells = {{-1, 1}, {-1, 0}};
  EXPECT_EQ(grid->cell_at_world({12.0f, 0, 20.0f}, &units), (grid_t{-1, 0}));
}

TEST(GridManager, RegistrationsLastWhileHeld) {
  auto grid = MakeGrid();
  // The returned list is ordered, enemy cells before party cells, whatever order was passed in.
  auto area = grid->add_area({{-1, 3}, {-1, 1}, {10001, 0}});
  EXPECT_EQ(*area, (cell_list_t{{10001, 0}, {-1, 1}, {-1, 3}}));
  EXPECT_TRUE(grid->update_pending && grid->rebuild_pending);
  auto first = grid->add_area({});
  first.reset();
  auto second = grid->add_area({});
  EXPECT_EQ(grid->area_list.size(), 2u);  // the expired last entry was popped
  area.reset();
  // Only the tail is tidied on an add: the second entry is still held there, so the expired first
  // one stays and the size is 3. Code walking the list must expect expired entries.
  auto third = grid->add_area({});
  EXPECT_EQ(grid->area_list.size(), 3u);  // expired entries further in stay

  grid->set_selectable({{10002, 3}, {-1, 4}, {10001, 0}});
  EXPECT_EQ(grid->selectable, (cell_list_t{{10001, 0}, {10002, 3}, {-1, 4}}));
  EXPECT_TRUE(grid->is_selectable({-1, 4}));
  EXPECT_FALSE(grid->is_selectable({-1, 3}));

  auto flags = grid->add_group_flags();
  EXPECT_TRUE(flags->first && flags->second);
  auto cell = grid->add_cell(grid->lists[1], {-1, 2});
  auto marked = grid->add_marked_cell({10001, 1});
  const grid_t range[] = {{10001, 0}, {10002, 0}};
  // The end pointer is one past the last cell, as for standard ranges.
  auto group = grid->add_group_cell_range(grid->lists[2], 7, range, range + 2);
  EXPECT_EQ(group->second, (cell_list_t{{10001, 0}, {10002, 0}}));
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(grid->lists[i].size(), 1u) << i;

  // While held, the box narrows what counts as enemy ground: 10003 is within the extent but
  // outside the box. Releasing it brings the extent back into force.
  auto box = grid->add_box({10001, 0, 10002, 3});
  EXPECT_EQ(grid->cell_kind({10003, 1}), side_none);
  box.reset();
  EXPECT_EQ(grid->cell_kind({10003, 1}), side_enemy);
  auto unit_box = grid->add_unit_box({10001, 0, 10001, 1});
  EXPECT_EQ(grid->unit_boxes.size(), 1u);
}

TEST(GridManager, ViewFitAndCameraAdjustment) {
  auto grid = MakeGrid();
  // The height of 5 is raised to a least value of 12, as the zoom below shows; the 20 in the next
  // call is used as it is.
  EXPECT_FALSE(grid->fit_view(2, 3, 5.0f));
  // The six party cells' bounding sphere has the radius sqrt(3^2 + 15^2).
  EXPECT_NEAR(grid->zoom, std::sqrt(12.0f / std::sqrt(234.0f)) * 0.8f, 1e-4f);
  EXPECT_TRUE(grid->fit_view(3, 5, 20.0f));
  EXPECT_FLOAT_EQ(grid->party_z_offset, 9.0f);
  EXPECT_NEAR(grid->zoom, std::sqrt(20.0f / std::sqrt(234.0f)) * 0.8f, 1e-4f);
  // A first argument of 0 gives the fixed zoom 0.75 and clears the offset of 9 left by the call
  // before.
  EXPECT_FALSE(grid->fit_view(0, 5, 20.0f));
  EXPECT_FLOAT_EQ(grid->zoom, 0.75f);
  EXPECT_FLOAT_EQ(grid->party_z_offset, 0.0f);

  const camera_setting_t camera{1, 2, 3, 0.5f, 0.25f, 10.0f};
  const struct {
    float zoom;
    bool wide;
    // Without wide, distance scales by the root of the zoom: 10 * sqrt(0.5) is about 7.07. Wide is
    // no fixed factor, since the value under the root is 2.5 at zoom 1 but 1 at zoom 0.5; it takes
    // 5 off target x at both.
    float distance, target_x;
  } cases[] = {{1.0f, false, 10.0f, 1.0f},
               {1.0f, true, 10.0f * std::sqrt(2.5f), -4.0f},
               {0.5f, false, 10.0f * std::sqrt(0.5f), 1.0f},
               {0.5f, true, 10.0f, -4.0f}};
  for (const auto& c : cases) {
    grid->zoom = c.zoom;
    const camera_setting_t got = grid->adjust_camera(camera, c.wide);
    EXPECT_NEAR(got.distance, c.distance, 1e-4f) << c.zoom << " " << c.wide;
    EXPECT_FLOAT_EQ(got.target_x, c.target_x);
    EXPECT_EQ(got.yaw, 0.5f);
  }
  // A NaN zoom must come through to the distance and not be swallowed by a clamp.
  grid->zoom = std::nanf("");
  EXPECT_TRUE(std::isnan(grid->adjust_camera(camera, false).distance));
}

TEST(GridManager, SearchPatternsRingOutwardsWithinTheRows) {
  grid_manager_t grid{area_table_t{}};
  // The walk starts one column on, then tries the row before and the row after; backwards mirrors
  // the column step.
  EXPECT_EQ(grid.nearby_offset(0, 0, 0, false), (grid_t{1, 0}));
  EXPECT_EQ(grid.nearby_offset(1, 0, 0, false), (grid_t{0, -1}));
  EXPECT_EQ(grid.nearby_offset(2, 0, 0, false), (grid_t{0, 1}));
  EXPECT_EQ(grid.nearby_offset(0, 0, 0, true), (grid_t{-1, 0}));
  for (bool backwards : {false, true})
    for (int width : {0, 1, 2}) {
      std::set<grid_t> seen;
      for (std::size_t i = 0; i < 64; ++i) {
        // Sizes are last minus first, so 0 means one cell; the unequal pair makes these boxes
        // oblong.
        const grid_t o = grid.nearby_offset(i, width, width + 1, backwards);
        // insert reports false for a repeat, so no place may be offered twice.
        EXPECT_TRUE(seen.insert(o).second) << i;
        EXPECT_TRUE(o.y >= -5 && o.y <= 5) << i;
        // Forwards never goes before the box's first column, backwards never past its last.
        EXPECT_TRUE(backwards ? o.x <= width : o.x >= 0) << i;
        EXPECT_FALSE(o.x >= 0 && o.x <= width && o.y >= 0 && o.y <= width) << "inside the box at " << i;
      }
    }
  // A square box of 2 x 2 cells: whole blocks along the single-cell ring walk.
  const cell_list_t square = {{2, 0}, {2, 1}, {3, 0}, {3, 1}, {0, -1}, {0, -2}, {1, -1}, {1, -2}};
  for (std::size_t i = 0; i < square.size(); ++i) EXPECT_EQ(grid.nearby_offset(i, 1, 1, false), square[i]) << i;
  std::set<grid_t> seen;
  for (std::size_t i = 0; i < 200; ++i) EXPECT_TRUE(seen.insert(grid.nearby_offset(i, 1, 1, false)).second) << i;
}

}  // namespace
