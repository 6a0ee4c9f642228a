// The grid's meshes checked headless: the colour conversion and fade, cell quads, what a
// rebuild makes of each registration (side shading, highlighted and selected cells, unit
// boxes, target frames, arrows), the fade of cell states and area highlights, and the
// errors of the layer accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "battle/grid/grid_manager.h"
#include "core/settings.h"
#include "framework/shape/image_info.h"

namespace {

using namespace velmora::battle;
using velmora::advancer::advance_context_t;

advance_context_t Clock(double elapsed) {
  advance_context_t c;
  c.flags = advance_context_t::kClockRuns;
  c.elapsed = elapsed;
  return c;
}

class GridLayers : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_shared<grid_manager_t>(area_table_t{});
    grid->setup({3, 4}, 2, 0);  // enemy columns 10001..10003 (near limit 10003), rows 0..3
    saved_area_visible_ = g_Settings.BtlAreaVisible;
  }
  void TearDown() override {
    g_Settings.BtlAreaVisible = saved_area_visible_;
    set_image_rows({});
  }
  std::uint32_t Colour(int layer, grid_t cell) {
    const cell_layer_t& l = grid->cell_layer(layer);
    const auto it = l.states.find(cell);
    if (it == l.states.end() || it->second.first_vertex == cell_state_t::npos) return 0xDEADBEEFu;
    return l.vertices[it->second.first_vertex].colour;
  }
  std::shared_ptr<grid_manager_t> grid;
  std::int32_t saved_area_visible_ = 1;
};

TEST(GridColours, ConversionAndStraightLineFade) {
  EXPECT_EQ(to_argb({1.0, 0.5, 0.0, 2.0}), 0xFFFF8000u);
  EXPECT_EQ(to_argb({-1.0, 16.0 / 255.0, 0.999, 96.0 / 255.0}), 0x600010FFu);
  // The largest difference (alpha 1.0) moves by the step; the others keep in proportion.
  const grid_colour_t half = fade_towards({0, 0, 0, 0}, {0.5, 0, 0, 1.0}, 0.5);
  EXPECT_DOUBLE_EQ(half.a, 0.5);
  EXPECT_DOUBLE_EQ(half.r, 0.25);
  EXPECT_EQ(fade_towards({0, 0, 0, 0}, {0.5, 0, 0, 1.0}, 3.0), (grid_colour_t{0.5, 0, 0, 1.0}));
}

TEST(GridColours, CellQuadCornersBoxesAndMatrix) {
  std::vector<grid_vertex_t> v;
  add_cell_quad(v, {100, 5, 50}, 7.5f, 8.0f, nullptr, nullptr, 0x11223344u);
  ASSERT_EQ(v.size(), 6u);
  const float want[6][4] = {{-3.75f, -4, 1, 1}, {3.75f, -4, 0, 1}, {3.75f, 4, 0, 0},
                            {3.75f, 4, 0, 0},   {-3.75f, 4, 1, 0}, {-3.75f, -4, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, 100 + want[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, 0.025f) << i;  // the centre's height is not used
    EXPECT_FLOAT_EQ(v[i].z, 50 + want[i][1]) << i;
    EXPECT_EQ(v[i].u, want[i][2]);
    EXPECT_EQ(v[i].v, want[i][3]);
    EXPECT_EQ(v[i].colour, 0x11223344u);
  }
  v.clear();
  const box_t box{1, 1, 3, 2};  // two further widths and one further depth towards -x, -z
  add_cell_quad(v, {0, 0, 0}, 6, 6, &box, nullptr, 0);
  EXPECT_FLOAT_EQ(v[0].x, -15.0f);
  EXPECT_FLOAT_EQ(v[0].z, -9.0f);
  EXPECT_FLOAT_EQ(v[2].x, 3.0f);
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, static_cast<float>(M_PI) / 2);
  v.clear();
  add_cell_quad(v, {0, 0, 0}, 2, 4, nullptr, &turn, 0);
  EXPECT_NEAR(v[0].x, -2.0f, 1e-5f);  // (-1, -2) turned a quarter about y
  EXPECT_NEAR(v[0].z, 1.0f, 1e-5f);
}

TEST_F(GridLayers, SideShadingNearAndFarColumnsAndTheFadeIn) {
  grid->set_selectable({{-1, 0}, {-1, 2}});
  auto flags = grid->add_group_flags();
  grid->advance(Clock(0.0));
  EXPECT_TRUE(grid->has_content && grid->update_pending);
  // Party cells only where selectable; 12 enemy cells.
  EXPECT_EQ(grid->cell_layer(0).states.size(), 14u);
  EXPECT_EQ(grid->cell_layer(1).vertices.size(), 14u * 6);
  const cell_state_t& near = grid->cell_layer(1).states.at({10002, 1});
  const cell_state_t& far = grid->cell_layer(1).states.at({10003, 1});
  EXPECT_EQ(to_argb(near.target), 0x60FFFFFFu);
  EXPECT_EQ(to_argb(far.target), 0x20FFFFFFu);
  EXPECT_EQ(to_argb(grid->cell_layer(0).states.at({10003, 1}).target), 0x00202020u);
  EXPECT_EQ(to_argb(grid->cell_layer(0).states.at({-1, 2}).target), 0x00101010u);
  // New states start transparent in their final colour and fade in at 5 per second.
  EXPECT_EQ(Colour(1, {10002, 1}), 0x00FFFFFFu);
  grid->advance(Clock(0.05));
  EXPECT_EQ(Colour(1, {10002, 1}), 0x40FFFFFFu);  // 0.25 of the way: alpha 64
  grid->advance(Clock(0.05));
  EXPECT_EQ(Colour(1, {10002, 1}), 0x60FFFFFFu);

  // Released: everything fades out and the states go; then the update stops.
  flags.reset();
  grid->advance(Clock(0.0));
  for (int i = 0; i < 4; ++i) grid->advance(Clock(0.1));
  EXPECT_TRUE(grid->cell_layer(0).states.empty());
  EXPECT_TRUE(grid->cell_layer(1).states.empty());
  EXPECT_FALSE(grid->update_pending);
}

TEST_F(GridLayers, OnlyTheSecondFlagShadesTheEnemyBlock) {
  auto flags = grid->add_group_flags();
  flags->first = false;
  grid->set_selectable({{-1, 0}});
  grid->advance(Clock(0.0));
  for (const auto& [cell, state] : grid->cell_layer(1).states) EXPECT_GT(cell.x, 0);
  EXPECT_EQ(grid->cell_layer(1).states.size(), 12u);
}

TEST_F(GridLayers, HighlightedAndSelectedCellsReplaceTheShading) {
  auto flags = grid->add_group_flags();
  auto outside = grid->add_cell(grid->lists[1], {10007, 0});  // outside the enemy block
  grid->advance(Clock(0.0));
  EXPECT_TRUE(grid->cell_layer(2).states.empty());

  auto group = grid->add_group_cells(grid->lists[2], 2, {{10001, 0}, {-1, 0}, {10002, 3}});
  auto selected = grid->add_cell(grid->lists[1], {10003, 2});
  grid->advance(Clock(0.0));
  const cell_layer_t& l2 = grid->cell_layer(2);
  ASSERT_EQ(l2.states.size(), 3u);  // two of the group's cells lie on side 2, and the selection
  EXPECT_EQ(to_argb(l2.states.at({10001, 0}).target), 0xFF4040FFu);
  EXPECT_EQ(to_argb(l2.states.at({10003, 2}).target), 0xFFFFFF40u);
  for (grid_t c : {grid_t{10001, 0}, grid_t{10002, 3}, grid_t{10003, 2}}) {
    EXPECT_EQ(grid->cell_layer(0).states.count(c), 0u);
    EXPECT_EQ(grid->cell_layer(1).states.count(c), 0u);
  }
}

TEST_F(GridLayers, AUnitOnSeveralCellsShowsOneQuadOverItsBox) {
  auto flags = grid->add_group_flags();
  auto box = grid->add_unit_box({10001, 0, 10002, 1});
  grid->advance(Clock(0.0));
  const cell_layer_t& l1 = grid->cell_layer(1);
  EXPECT_EQ(l1.states.size(), 9u);  // 12 less the three other cells of the box
  ASSERT_EQ(grid->cell_boxes.count({10001, 0}), 1u);
  const cell_state_t& s = l1.states.at({10001, 0});
  const D3DXVECTOR3 w = grid->cell_to_world({10001, 0}, true);
  // The quad reaches one further cell towards -x and -z.
  EXPECT_FLOAT_EQ(l1.vertices[s.first_vertex].x, w.x - 3.75f - 7.5f);
  EXPECT_FLOAT_EQ(l1.vertices[s.first_vertex].z, w.z - 4.0f - 8.0f);
}

TEST_F(GridLayers, TargetFramesBrightAndDim) {
  grid->set_selectable({{-1, 0}, {-1, 1}});
  // Group 1: only cells of the reference list, bright on the party side.
  auto party = grid->add_group_cells(grid->lists[3], 1, {{-1, 0}, {-1, 3}, {10001, 0}});
  grid->advance(Clock(0.0));
  ASSERT_EQ(grid->layer(3).vertices.size(), 6u);
  EXPECT_EQ(grid->layer(3).vertices[0].colour, 0x60FFFFFFu);
  // An area list takes the reference's place.
  auto area = grid->add_area({{10001, 0}, {-1, 3}});
  grid->advance(Clock(0.0));
  ASSERT_EQ(grid->layer(3).vertices.size(), 12u);
  EXPECT_EQ(grid->layer(3).vertices[6].colour, 0x30FFFFFFu);  // (10001, 0) is not a party cell

  // Other groups: side-2 cells bright while one of them is of kind 2, else all dim.
  auto enemy = grid->add_group_cells(grid->lists[3], 2, {{-1, 0}, {10002, 1}});
  grid->advance(Clock(0.0));
  ASSERT_EQ(grid->layer(3).vertices.size(), 12u);
  EXPECT_EQ(grid->layer(3).vertices[0].colour, 0x30FFFFFFu);
  EXPECT_EQ(grid->layer(3).vertices[6].colour, 0x60FFFFFFu);
  auto limit = grid->add_box({10001, 0, 10001, 3});  // only column 10001 is of kind 2 now
  grid->rebuild_pending = grid->update_pending = true;
  grid->advance(Clock(0.0));
  EXPECT_EQ(grid->layer(3).vertices[6].colour, 0x30FFFFFFu);
}

TEST_F(GridLayers, ArrowsTakeTheShortOrLongPictureAndTurnTowardsTheMove) {
  image_info_t short_row{}, long_row{};
  short_row.id = 900, short_row.right = 16, short_row.bottom = 16;
  long_row.id = 901, long_row.left = 16, long_row.right = 32, long_row.bottom = 32;
  std::strcpy(short_row.file_name, "btl_arrow");
  std::strcpy(long_row.file_name, "btl_arrow");
  set_image_rows({short_row, long_row});
  auto frames = grid->add_group_cells(grid->lists[3], 2, {{10002, 1}});
  auto move = grid->add_marked_cell({1, 0});
  grid->advance(Clock(0.0));
  const arrow_layer_t& arrows = grid->arrow_layer();
  ASSERT_EQ(arrows.vertices.size(), 6u);
  EXPECT_FALSE(arrows.long_arrow);
  EXPECT_STREQ(arrows.texture_name, "battle\\arrow");
  // Group 2 moves towards -x: the arrow sits half a cell (3.75) and 0.25 further in -x.
  const D3DXVECTOR3 centre = grid->cell_to_world({10002, 1}, true);
  float mean_x = 0;
  for (const grid_vertex_t& v : arrows.vertices) mean_x += v.x / 6.0f;
  EXPECT_NEAR(mean_x, centre.x - 4.0f, 1e-3f);

  move = grid->add_marked_cell({2, 0});
  grid->advance(Clock(0.0));
  EXPECT_TRUE(grid->arrow_layer().long_arrow);
  EXPECT_STREQ(grid->arrow_layer().texture_name, "battle\\arrow2");

  set_image_rows({short_row});  // no row 901: no long arrow
  grid->rebuild_pending = grid->update_pending = true;
  grid->advance(Clock(0.0));
  EXPECT_TRUE(grid->arrow_layer().vertices.empty());
}

TEST_F(GridLayers, AreaHighlightsFadeOutOverTwoThirdsOfASecondOnceReleased) {
  g_Settings.BtlAreaVisible = 0;
  EXPECT_FALSE(grid->add_area_highlight({{10001, 0}, {{0, 0, 0}}}));
  g_Settings.BtlAreaVisible = 1;
  EXPECT_FALSE(grid->add_area_highlight({{10001, 0}, {}}));

  auto token = grid->add_area_highlight({{10001, 0}, {{0, 0, 0}, {7.5f, 0, 0}}});
  ASSERT_TRUE(token);
  ASSERT_EQ(grid->area_meshes.size(), 1u);
  const area_mesh_t& mesh = grid->area_meshes.front();
  ASSERT_EQ(mesh.vertices.size(), 12u);
  EXPECT_FLOAT_EQ(mesh.vertices[2].x, 3.75f);  // (+, +) corner with the enemy half size
  EXPECT_FLOAT_EQ(mesh.vertices[2].z, 4.0f);
  EXPECT_EQ(mesh.vertices[2].u, 1.0f);
  grid->advance(Clock(1.0));
  EXPECT_EQ(grid->area_meshes.front().vertices[0].colour, 0xFFFFFFFFu);  // held: fully shown

  token.reset();
  grid->advance(Clock(0.5));  // level 0.25: alpha round_half_even(0.5 x 255) = 128
  ASSERT_EQ(grid->area_meshes.size(), 1u);
  EXPECT_EQ(grid->area_meshes.front().vertices[0].colour, 0x80FFFFFFu);
  grid->advance(Clock(1.0 / 6.0 + 1e-9));
  EXPECT_TRUE(grid->area_meshes.empty());

  // A third highlight shares the first one's picture.
  auto a = grid->add_area_highlight({{-1, 0}, {{0, 0, 0}}});
  auto b = grid->add_area_highlight({{-1, 0}, {{0, 0, 0}}});
  EXPECT_EQ(grid->area_meshes[1].texture, grid->area_meshes[0].texture);
}

TEST_F(GridLayers, LayerIndexesOutsideTheirRangeThrow) {
  EXPECT_NO_THROW(grid->layer(4));
  for (int bad : {-1, 5}) {
    try {
      grid->layer(bad);
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "out of range");
    }
  }
  EXPECT_THROW(grid->cell_layer(3), std::out_of_range);
}

TEST_F(GridLayers, NothingHappensWhileTheClockStands) {
  auto flags = grid->add_group_flags();
  advance_context_t stopped;
  stopped.elapsed = 1.0;
  grid->advance(stopped);
  EXPECT_TRUE(grid->cell_layer(1).states.empty());
  EXPECT_TRUE(grid->update_pending);
}

}  // namespace
