// The floor map: the picture painted from the grid, its place at the viewport's bottom-right
// corner, the unit markers' colours, sizes and footprints.
#include <gtest/gtest.h>

#include <vector>

#include "../graphics/graphics_fixture.h"
#include "core/view.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_grid.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"
#include "graphics/d3d_texture.h"

namespace {

FieldCell Cell(std::int32_t kind, std::int32_t flags = 0) {
  FieldCell c;
  c.kind = kind;
  c.flags = flags;
  return c;
}

constexpr D3DCOLOR kBlue = 0xFF0000FFu, kGrey = 0xFFC0C0C0u;

TEST(MapPicture, WallOpenWallRow) {
  CDunMapLayer layer;
  layer.Init(3, 1, {Cell(2), Cell(3), Cell(2)});
  const std::vector<D3DCOLOR> p = layer.PaintPicture();
  ASSERT_EQ(p.size(), 18u * 6u);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 18; ++x) {
      D3DCOLOR expected = 0;
      if (x >= 6 && x < 12) expected = kBlue;
      if (x == 5 || x == 12) expected = kGrey;
      EXPECT_EQ(p[static_cast<std::size_t>(y) * 18 + x], expected) << x << "," << y;
    }
  }
}

TEST(MapPicture, WallSidesAndCornersFaceOpenNeighbours) {
  // A wall in the middle of open cells gets a grey ring; a wall between walls stays clear.
  CDunMapLayer layer;
  layer.Init(3, 3, {Cell(3), Cell(1), Cell(3), Cell(4), Cell(2), Cell(5), Cell(3), Cell(9), Cell(3)});
  const std::vector<D3DCOLOR> p = layer.PaintPicture();
  const auto at = [&](int x, int y) { return p[static_cast<std::size_t>(y) * 18 + x]; };
  for (int i = 6; i < 12; ++i) {
    EXPECT_EQ(at(i, 6), kGrey);
    EXPECT_EQ(at(i, 11), kGrey);
    EXPECT_EQ(at(6, i), kGrey);
    EXPECT_EQ(at(11, i), kGrey);
  }
  EXPECT_EQ(at(8, 8), 0u);
  CDunMapLayer closed;
  closed.Init(3, 3, std::vector<FieldCell>(9, Cell(2)));
  for (const D3DCOLOR c : closed.PaintPicture()) EXPECT_EQ(c, 0u);
  // Only a diagonal neighbour open: one corner pixel.
  CDunMapLayer diagonal;
  diagonal.Init(2, 2, {Cell(3), Cell(2), Cell(2), Cell(2)});
  const std::vector<D3DCOLOR> d = diagonal.PaintPicture();
  int grey = 0;
  for (const D3DCOLOR c : d) grey += c == kGrey;
  EXPECT_EQ(grey, 6 + 6 + 1);
  EXPECT_EQ(d[6 * 12 + 6], kGrey);
}

TEST(MapMarkers, ColourAndSizeByRecord) {
  CDunMapLayer layer;
  layer.Init(2, 1, {Cell(2, 1), Cell(2, 0)});
  struct Case {
    std::uint32_t record;
    bool passable, eventEnabled;
    std::int32_t cellX;
    MapMarkerStyle style;
  };
  const Case cases[] = {
      {100, false, true, 0, {true, 0xFFFF0000u, 1}},
      {999, false, true, 0, {true, 0xFFFF0000u, 1}},
      {0x00FF0000u + 150, false, true, 0, {true, 0xFFA0A0A0u, 1}},
      {1000, false, true, 0, {true, 0xFFA0A0A0u, 1}},
      {0x20000000u + 101, false, true, 0, {true, 0xFF00FFA0u, 1}},
      {0x20000000u + 200, false, true, 0, {true, 0xFF00FFA0u, 1}},
      {0x20000000u + 100, false, true, 0, {true, 0xFFA0A0A0u, 1}},
      {0x20000000u + 301, false, true, 0, {true, 0xFFFFFF00u, 2.0f / 3.0f}},
      {0x20000000u + 400, false, false, 0, {true, 0xFFFFFF00u, 2.0f / 3.0f}},
      {0x20000000u + 201, false, true, 0, {true, 0xFFFFFFFFu, 1}},
      {0x20000000u + 300, false, false, 0, {false, 0xFFFFFFFFu, 1}},  // an opened door: no marker
      {0x20000000u + 401, true, true, 0, {true, 0xFF0000FFu, 1}},     // passes through a walkable wall
      {0x20000000u + 401, true, true, 1, {true, 0xFFA0A0A0u, 1}},     // a wall that is not walkable
      {0x20000000u + 401, false, true, 0, {true, 0xFFA0A0A0u, 1}},
      {0x20000000u + 401, true, true, 5, {true, 0xFFA0A0A0u, 1}},     // outside the grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    UnitGridPlace place;
    place.record = c.record;
    place.passable = c.passable;
    place.eventEnabled = c.eventEnabled;
    place.cellX = c.cellX;
    const MapMarkerStyle style = layer.MarkerStyleOf(place);
    EXPECT_EQ(style.shown, c.style.shown);
    if (style.shown) {
      EXPECT_EQ(style.colour, c.style.colour);
      EXPECT_FLOAT_EQ(style.size, c.style.size);
    }
  }
}

TEST(MapMarkers, FootprintByFacing) {
  struct Case {
    std::int32_t width, depth, facing;
    GridRect cells;
  };
  const Case cases[] = {
      {2, 1, 2, {5, 4, 5, 5}},  // the cells (5, 4) and (5, 5)
      {2, 3, 2, {3, 4, 5, 5}},  // columns ox - 2..ox, rows oy - 1..oy
      {2, 3, 0, {4, 5, 5, 7}},
      {2, 3, 4, {5, 3, 6, 5}},
      {2, 3, 6, {5, 5, 7, 6}},
      {2, 3, 1, {5, 5, 6, 7}},
      {2, 3, 7, {5, 5, 6, 7}},
      {1, 1, 4, {5, 5, 5, 5}},
  };
  for (const Case& c : cases) {
    const GridRect r = GridFootprint(5, 5, c.width, c.depth, c.facing);
    EXPECT_EQ(r.left, c.cells.left) << c.facing;
    EXPECT_EQ(r.top, c.cells.top) << c.facing;
    EXPECT_EQ(r.right, c.cells.right) << c.facing;
    EXPECT_EQ(r.bottom, c.cells.bottom) << c.facing;
  }
}

// A dungeon unit is marked where the grid has it (its cell and footprint), not where its
// model happens to be on the way between two cells; a plain unit where it stands.
TEST(MapMarkers, ADungeonUnitIsPlacedByItsCellAndFootprint) {
  gamedata::dun_unit_row_t row{};
  row.id = 0x20000000u + 250;
  CDunUnit door(&row);
  door.position[0] = 7.5f;  // half way between cells 1 and 2
  door.cell[0] = 3, door.cell[1] = 4;
  door.footprintWidth = 2, door.footprintDepth = 3;
  door.passable = 1;
  door.eventActive = 1;
  const UnitGridPlace place = GridPlaceOf(door);
  EXPECT_EQ(place.cellX, 3);
  EXPECT_EQ(place.cellY, 4);
  EXPECT_EQ(place.width, 2);
  EXPECT_EQ(place.depth, 3);
  EXPECT_TRUE(place.passable);
  EXPECT_TRUE(place.eventEnabled);
  CBaseUnit plain(&row);
  plain.position[0] = 10.0f, plain.position[2] = -15.0f;
  const UnitGridPlace other = GridPlaceOf(plain);
  EXPECT_EQ(other.cellX, 2);
  EXPECT_EQ(other.cellY, 3);
  EXPECT_EQ(other.width, 1);
  EXPECT_FALSE(other.passable);
}

// The device with the view at screen scale 1 over the whole back buffer.
class MapLayerGpuTest : public GraphicsTest {
 protected:
  static constexpr int kW = 160, kH = 100;
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFailure()) return;
    ResizeBackBuffer(kW, kH);
    saved_ = CurrentView();
    CurrentView().scale = 1.0;
    CurrentView().rect = RECT{0, 0, kW, kH};
  }
  void TearDown() override {
    CurrentView() = saved_;
    delete DunMapLayer;
    DunMapLayer = nullptr;
    GraphicsTest::TearDown();
  }
  void Clear() { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0); }
  // A 20 x 10 grid of one cell kind, its picture drawn over a cleared frame as the overlay does.
  void DrawGrid(CDunMapLayer& layer, std::int32_t kind) {
    layer.Init(20, 10, std::vector<FieldCell>(200, Cell(kind)));
    ASSERT_TRUE(layer.BuildPicture());
    Clear();
    layer.Draw(6.0f);
  }
  ViewState saved_;
};

TEST_F(MapLayerGpuTest, PictureIsUploadedInSixteenBitsWithItsPixels) {
  CDunMapLayer layer;
  layer.Init(3, 1, {Cell(2), Cell(3), Cell(2)});
  ASSERT_TRUE(layer.BuildPicture());
  ASSERT_NE(layer.picture, nullptr);
  EXPECT_EQ(layer.picture->imageWidth, 18u);
  EXPECT_EQ(layer.picture->imageHeight, 6u);
  EXPECT_EQ(layer.picture->format, D3DFMT_A4R4G4B4);
  // The copy kept for a device reset holds what was uploaded.
  ASSERT_NE(layer.picture->backup, nullptr);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(layer.picture->backup->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 6; ++y) {
    const auto* bytes = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
    const auto* row = reinterpret_cast<const std::uint16_t*>(bytes);
    for (int x = 0; x < 18; ++x) {
      std::uint16_t expected = 0;
      if (x >= 6 && x < 12) expected = 0xF00F;
      if (x == 5 || x == 12) expected = 0xFBBB;  // 0xC0 rounds to 11 of 15
      EXPECT_EQ(row[x], expected) << x << "," << y;
    }
  }
  layer.picture->backup->UnlockRect(0);
  // Painting again replaces the picture.
  D3DTexture* before = layer.picture;
  EXPECT_TRUE(layer.BuildPicture());
  EXPECT_NE(layer.picture, nullptr);
  (void)before;
  // An empty grid has no picture, nor has one too large for a map, and drawing without one
  // draws nothing.
  CDunMapLayer empty;
  EXPECT_FALSE(empty.BuildPicture());
  CDunMapLayer huge;
  huge.Init(1000, 10, {});
  EXPECT_FALSE(huge.BuildPicture());
  EXPECT_EQ(huge.picture, nullptr);
  EXPECT_EQ(huge.cells.size(), 10000u);  // the grid itself stays usable
  Clear();
  empty.Draw(6.0f);
  empty.DrawMarker(0, 0, 1, 0xFFFFFFFFu);
  for (const std::uint32_t p : Frame()) EXPECT_EQ(p, 0xFF000000u);
}

TEST_F(MapLayerGpuTest, TwentyByTenGridCoversTheBottomRightCorner) {
  CDunMapLayer layer;
  DrawGrid(layer, 3);
  EXPECT_FLOAT_EQ(layer.pictureScale, 1.0f);
  const std::vector<std::uint32_t> frame = Frame();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t p = frame[static_cast<std::size_t>(y) * kW + x];
      const bool inside = x >= kW - 120 && y >= kH - 60;
      if (inside) {
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 3) << x << "," << y;  // blue at half opacity
        EXPECT_EQ(p & 0xFFFF00u, 0u) << x << "," << y;
      } else {
        EXPECT_EQ(p, 0xFF000000u) << x << "," << y;
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(MapLayerGpuTest, BoxMarkerIsFourPixelsCentredOnItsBlock) {
  CDunMapLayer layer;
  DrawGrid(layer, 2);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  layer.DrawMarker(3, 2, 2.0f / 3.0f, 0xFFFFFF00u);
  const std::vector<std::uint32_t> frame = Frame();
  const int left = kW - 120 + 3 * 6, top = kH - 60 + 2 * 6;
  for (int y = top - 1; y <= top + 6; ++y) {
    for (int x = left - 1; x <= left + 6; ++x) {
      const bool marked = x >= left + 1 && x < left + 5 && y >= top + 1 && y < top + 5;
      EXPECT_EQ(frame[static_cast<std::size_t>(y) * kW + x], marked ? 0xFFFFFF00u : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(MapLayerGpuTest, OverlayMarksUnitsAndTheLeaderLast) {
  CDunField field;
  ASSERT_TRUE(field.CreateMapLayer(20, 10, std::vector<FieldCell>(200, Cell(2))));
  ASSERT_TRUE(DunMapLayer->BuildPicture());
  gamedata::dun_unit_row_t monster{}, door{};
  monster.id = 150;
  door.id = 0x20000000u + 250;
  CBaseUnit red(&monster), white(&door), leader(nullptr);
  white.eventActive = 1;  // a closed door: its event still answers
  red.position[0] = 2 * 5.0f, red.position[2] = 1 * -5.0f;
  white.position[0] = 4 * 5.0f, white.position[2] = 1 * -5.0f;
  leader.position[0] = 2 * 5.0f, leader.position[2] = 1 * -5.0f;  // over the red unit
  DunLeader = &leader;
  Clear();
  DunMapLayer->DrawOverlay();
  const auto pixel = [&](int cx, int cy) {
    return Pixel(kW - 120 + cx * 6 + 3, kH - 60 + cy * 6 + 3);
  };
  EXPECT_EQ(pixel(2, 1), 0xFFFFE000u);
  EXPECT_EQ(pixel(4, 1), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(6, 1), 0xFF000000u);
  // No longer the leader: an ordinary unit, marked in list order after the others.
  DunLeader = nullptr;
  leader.position[0] = 6 * 5.0f;
  Clear();
  DunMapLayer->DrawOverlay();
  EXPECT_EQ(pixel(2, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(6, 1), 0xFFA0A0A0u);
}

}  // namespace
