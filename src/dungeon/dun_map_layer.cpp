#include "dungeon/dun_map_layer.h"

#include <algorithm>

#include "graphics/d3d_texture.h"

namespace {
// Far beyond any floor; a larger size is a broken definition, kept as an empty grid.
constexpr std::size_t kMaxCells = std::size_t{1} << 22;
}  // namespace

CDunMapLayer* DunMapLayer = nullptr;
bool DunMapShown = false;

CDunMapLayer::~CDunMapLayer() { ReleaseHeldTexture(picture); }

void CDunMapLayer::Init(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cellList) {
  width = columns > 0 ? columns : 0;
  height = rows > 0 ? rows : 0;
  auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (size > kMaxCells) width = height = 0, size = 0;
  cells.assign(cellList.begin(), cellList.begin() + static_cast<std::ptrdiff_t>(std::min(size, cellList.size())));
  cells.resize(size);
}

void CDunMapLayer::DrawOverlay() {
  if (!picture) return;
}
