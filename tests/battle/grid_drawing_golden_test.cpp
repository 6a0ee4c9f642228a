// A frame of the battle grid drawn by its layers: the shaded sides, a selected cell, target
// frames with a move arrow, and the cursor's area highlight, the cursor following the
// pointer picked through the frame's own camera. Compared with a golden picture and with
// the colours the layers are given.
#include <gtest/gtest.h>

#include "battle/grid/grid_cursor.h"
#include "battle_preview_fixture.h"
#include "core/cursor.h"
#include "core/settings.h"
#include "framework/renderer/picking.h"
#include "graphics/d3d_camera.h"

namespace {

using namespace velmora::battle;
using velmora::advancer::advance_context_t;

class FixedPointer : public CursorPlatform {
 public:
  POINT PointerPosition() override { return point; }
  POINT point{0, 0};
};

class GridDrawing : public BattlePreviewTest {
 protected:
  void SetUp() override {
    BattlePreviewTest::SetUp();
    ResizeBackBuffer(kW, kH);
    UpdateView(kW, kH);
    saved_ = g_Settings;
    g_Settings.BtlAreaVisible = 1;
    SetCursorPlatform(&pointer);
    D3DVIEWPORT9 vp{0, 0, kW, kH, 0, 1};
    D3D_SetViewport(&vp);
    const D3DXVECTOR3 eye(-8, 70, -30), at(-8, 0, 6), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 4, static_cast<float>(kW) / kH, 1.0f, 500.0f);
    velmora::renderer::fill_picking_cache();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  void TearDown() override {
    SetCursorPlatform(nullptr);
    g_Settings = saved_;
    BattlePreviewTest::TearDown();
  }
  // The pixel a grid cell's centre is drawn at.
  POINT ScreenOf(const grid_manager_t& grid, grid_t cell) {
    const D3DXVECTOR3 w = grid.cell_to_world(cell, true);
    auto& cache = velmora::renderer::picking_cache();
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &w, &cache.viewport, &cache.projection, &cache.view, &cache.world);
    return POINT{static_cast<LONG>(s.x), static_cast<LONG>(s.y)};
  }
  static constexpr int kW = 320, kH = 180;
  FixedPointer pointer;
  Settings saved_;
};

TEST_F(GridDrawing, ShadedSidesSelectionFramesArrowAndTheCursorArea) {
  area_table_t table;
  table[0x11000004] = {0, {{0, 0}, {1, 0}, {0, 1}}};
  auto grid = std::make_shared<grid_manager_t>(table);
  const auto arrows = grid->setup({3, 4}, 2, 0);
  grid->set_selectable({{-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}});
  auto flags = grid->add_group_flags();
  auto selected = grid->add_cell(grid->lists[1], {-1, 1});
  auto frames = grid->add_group_cells(grid->lists[3], 1, {{-1, 1}, {-1, 2}});
  auto move = grid->add_marked_cell({1, 0});

  velmora::advancer::advancables_t advancables;
  auto cursor = make_grid_cursor(advancables, nullptr, grid.get(), nullptr, 0x11000004, 0);
  pointer.point = ScreenOf(*grid, {10002, 1});
  advance_context_t context;
  context.flags = advance_context_t::kClockRuns | advance_context_t::kOverlayInput;
  context.elapsed = 0.1;
  for (int i = 0; i < 6; ++i) {
    advancables.advance(context);
    grid->advance(context);
  }
  ASSERT_EQ(cursor->cell, (grid_t{10002, 1}));
  ASSERT_TRUE(cursor->highlight);

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  grid->draw();
  arrows.first->draw();
  arrows.second->draw();
  ExpectGolden("battle_grid_area_cursor");

  // The selected cell is yellow (1, 1, 64/255) over the light tile.
  const POINT s = ScreenOf(*grid, {-1, 1});
  const std::uint32_t yellow = Region(s.x, s.y + 6, 1, 1)[0];
  EXPECT_GT((yellow >> 16) & 0xFF, 150u);
  EXPECT_GT((yellow >> 8) & 0xFF, 150u);
  EXPECT_LT(yellow & 0xFF, 110u);
  // The states the draw left are the caller's again.
  DWORD z = 7;
  device->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE));
  DWORD cull = 0;
  device->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(GridDrawing, AMissingPictureDrawsTheLayerUntexturedWithALogLine) {
  std::filesystem::remove(folder_.path() / "game" / "bmp" / "battle" / "bt_grid_11.png");
  platform::ClearDiskCaseCache();
  auto grid = std::make_shared<grid_manager_t>(area_table_t{});
  grid->setup({3, 4}, 2, 0);
  auto flags = grid->add_group_flags();
  advance_context_t context;
  context.flags = advance_context_t::kClockRuns;
  context.elapsed = 0.2;
  for (int i = 0; i < 3; ++i) grid->advance(context);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  grid->draw();
  EXPECT_NE(LogText().find("battle\\bt_grid_11"), std::string::npos) << LogText();
  // The light shading still shows: white at alpha 96/255 over black.
  const POINT s = ScreenOf(*grid, {10001, 1});
  const std::uint32_t p = Region(s.x, s.y, 1, 1)[0];
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 96, 3);
}

}  // namespace
