// The grid of the floor being played (its size and a copy of its cells), which the floor
// building, the units and the walking step read, and the floor map drawn over the field: a
// picture of the grid, 6 x 6 pixels a cell, painted once per floor, in the bottom-right
// corner of the game viewport with a marker for every unit. One layer is live while a
// dungeon field exists (`DunMapLayer`).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/d3d9_types.h"

class D3DTexture;
struct UnitGridPlace;

// One cell of a floor: seven int32 as the map definitions store them.
struct FieldCell {
  std::int32_t reserved0 = 0;
  std::int32_t kind = 0;  // 1 empty, 2 wall, 3 and 4 floor, 5 slide, 6 to 9 moving floors
  std::int32_t reserved1 = 1;
  std::int32_t flags = 0;  // bit 0 walkable, bit 1 second piece set
  std::int32_t reserved2 = 0;
  std::int32_t point = 0;
  std::int32_t reserved3 = 0;
};
static_assert(sizeof(FieldCell) == 28);

// Colour and size (in cells) of a unit's marker; no marker when `shown` is false.
struct MapMarkerStyle {
  bool shown = true;
  D3DCOLOR colour = 0xFFA0A0A0u;
  float size = 1.0f;
};

class CDunMapLayer {
 public:
  static constexpr std::int32_t kPixelsPerCell = 6;

  CDunMapLayer() = default;
  ~CDunMapLayer();
  CDunMapLayer(const CDunMapLayer&) = delete;
  CDunMapLayer& operator=(const CDunMapLayer&) = delete;

  // Columns and rows, and a copy of the cells (row by row); a short list is padded with
  // empty cells so that every (x, y) inside the grid can be read, and a size beyond any
  // floor (over 4M cells) leaves an empty grid.
  void Init(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cellList);
  // (Re)paints the picture on the CPU and uploads it; false when the texture cannot be made.
  bool BuildPicture();
  // The picture at `scale` x the screen scale / 6 screen pixels per picture pixel, at the
  // viewport's bottom-right corner; nothing without a picture.
  void Draw(float scale);
  // A marker square of `size` cells centred on the cell (cell (0, 0) is the picture's
  // top-left block); nothing without a picture.
  void DrawMarker(float cellX, float cellY, float size, D3DCOLOR colour);
  // An untextured rectangle {left, top, right, bottom} in screen pixels.
  void DrawQuad(const float* rectangle, D3DCOLOR colour);
  // The floor map and its unit markers in the field's overlay pass.
  void DrawOverlay();

  // The picture's pixels, 0xAARRGGBB, painted as BuildPicture uploads them.
  std::vector<D3DCOLOR> PaintPicture() const;
  // The marker a unit gets: by its record number, then its door event or pass-through wall.
  MapMarkerStyle MarkerStyleOf(const UnitGridPlace& unit) const;

  D3DTexture* picture = nullptr;
  std::int32_t pixelsPerCell = kPixelsPerCell;
  std::uint8_t centred = 0;
  float pictureScale = 0;
  std::int32_t width = 0, height = 0;
  std::vector<FieldCell> cells;

 private:
  // The picture's top-left corner on the screen at the current picture scale.
  void Corner(float* x, float* y) const;
};

// The live map layer, or null.
extern CDunMapLayer* DunMapLayer;
// The player has the floor map switched on.
extern bool DunMapShown;
