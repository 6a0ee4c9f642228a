// The grid of the floor being played (its size and a copy of its cells), which the floor
// building, the units and the walking step read, and the floor map drawn over the field. One
// layer is live while a dungeon field exists (`DunMapLayer`).
#pragma once

#include <cstdint>
#include <vector>

class D3DTexture;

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

class CDunMapLayer {
 public:
  CDunMapLayer() = default;
  ~CDunMapLayer();
  CDunMapLayer(const CDunMapLayer&) = delete;
  CDunMapLayer& operator=(const CDunMapLayer&) = delete;

  // Columns and rows, and a copy of the cells (row by row); a short list is padded with
  // empty cells so that every (x, y) inside the grid can be read, and a size beyond any
  // floor (over 4M cells) leaves an empty grid.
  void Init(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cellList);
  // The floor map and its unit markers in the field's overlay pass; nothing without a picture.
  void DrawOverlay();

  D3DTexture* picture = nullptr;
  std::int32_t pixelsPerCell = 6;
  float pictureScale = 0;
  std::int32_t width = 0, height = 0;
  std::vector<FieldCell> cells;
};

// The live map layer, or null.
extern CDunMapLayer* DunMapLayer;
// The player has the floor map switched on.
extern bool DunMapShown;
