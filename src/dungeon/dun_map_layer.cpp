/*
 * Keeps the floor grid and turns it into a corner map of the viewport. Init must fill the cells
 * before BuildPicture, which has PaintPicture colour them in memory and then uploads the result to
 * the texture. Each frame DrawOverlay blends that texture through Draw and puts unit markers over
 * it through DrawMarker and DrawQuad. Draw stores pictureScale, which Corner and DrawMarker read,
 * so it has to run before the markers.
 */
#include "dungeon/dun_map_layer.h"

#include <algorithm>

#include "core/log.h"
#include "core/result_names.h"
#include "core/view.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_grid.h"
#include "dungeon/dun_unit.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_texture.h"

namespace {
// Far beyond any floor; a larger size is a broken definition, kept as an empty grid.
constexpr std::size_t kMaxCells = std::size_t{1} << 22;

// The picture's largest side in pixels: a definition naming a larger grid gets no floor map
// (its picture would be painted in hundreds of megabytes).
constexpr UINT kMaxPictureSide = 4096;

// Alpha 0 keeps wall interiors invisible under the source-alpha blends of DrawOverlay.
constexpr D3DCOLOR kBackground = 0x00000000u;
constexpr D3DCOLOR kOpenCell = 0xFF0000FFu;
constexpr D3DCOLOR kWallEdge = 0xFFC0C0C0u;
constexpr D3DCOLOR kPictureTint = 0x80FFFFFFu;
constexpr D3DCOLOR kLeaderMarker = 0xFFFFE000u;
constexpr float kMapScale = 6.0f;
constexpr std::int32_t kWallKind = 2;

// Sets only the two factors; alpha blending itself must already be enabled on the device.
void SetBlend(IDirect3DDevice9* d, DWORD source, DWORD destination) {
  d->SetRenderState(D3DRS_SRCBLEND, source);
  d->SetRenderState(D3DRS_DESTBLEND, destination);
}
}  // namespace

CDunMapLayer* DunMapLayer = nullptr;
bool DunMapShown = false;

CDunMapLayer::~CDunMapLayer() { ReleaseHeldTexture(picture); }

// Sides are clamped to 0 or more. A 5 x 4 grid given 15 cells copies those and appends 5 default
// ones; surplus cells in the list are ignored. The picture is not touched, so it shows the old
// grid until BuildPicture runs.
void CDunMapLayer::Init(std::int32_t columns, std::int32_t rows, const std::vector<FieldCell>& cellList) {
  width = columns > 0 ? columns : 0;
  height = rows > 0 ? rows : 0;
  auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (size > kMaxCells) width = height = 0, size = 0;
  cells.assign(cellList.begin(), cellList.begin() + static_cast<std::ptrdiff_t>(std::min(size, cellList.size())));
  cells.resize(size);
}

std::vector<D3DCOLOR> CDunMapLayer::PaintPicture() const {
  const std::int32_t pw = width * kPixelsPerCell, ph = height * kPixelsPerCell;
  std::vector<D3DCOLOR> pixels(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph), kBackground);
  // Outside the grid counts as closed, so border walls get no outward edge, and the bounds test
  // precedes the index. Any kind but wall is open, including the 0 of padded cells.
  const auto open = [&](std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x].kind != kWallKind;
  };
  const auto fill = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, D3DCOLOR c) {
    for (std::int32_t y = top; y < bottom; ++y)
      std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * pw + left, right - left, c);
  };
  // The sides and corners of a wall block that face an open neighbour.
  static constexpr struct {
    std::int32_t dx, dy, left, top, right, bottom;
  } kEdges[] = {{-1, -1, 0, 0, 1, 1}, {0, -1, 0, 0, 6, 1}, {1, -1, 5, 0, 6, 1}, {-1, 0, 0, 0, 1, 6},
                {1, 0, 5, 0, 6, 6},   {-1, 1, 0, 5, 1, 6}, {0, 1, 0, 5, 6, 6},  {1, 1, 5, 5, 6, 6}};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      // Cell (2, 1) starts at pixel (12, 6). If it is a wall with an open right neighbour, the
      // edge {5, 0, 6, 6} paints column 17, rows 6 to 11, since right and bottom are exclusive.
      const std::int32_t px = x * kPixelsPerCell, py = y * kPixelsPerCell;
      if (open(x, y)) {
        fill(px, py, px + kPixelsPerCell, py + kPixelsPerCell, kOpenCell);
        continue;
      }
      for (const auto& e : kEdges)
        if (open(x + e.dx, y + e.dy)) fill(px + e.left, py + e.top, px + e.right, py + e.bottom, kWallEdge);
    }
  }
  return pixels;
}

bool CDunMapLayer::BuildPicture() {
  ReleaseHeldTexture(picture);
  const UINT pw = static_cast<UINT>(width * kPixelsPerCell), ph = static_cast<UINT>(height * kPixelsPerCell);
  if (pw == 0 || ph == 0) return false;
  // With 6 pixels a cell, 682 cells a side (4092 pixels) still pass and 683 (4098) do not. The
  // check comes before PaintPicture, which has no limit of its own.
  if (pw > kMaxPictureSide || ph > kMaxPictureSide) {
    LogPrint("CDunMapLayer::BuildPicture: a grid of %d x %d cells is too large for the floor map", width, height);
    return false;
  }
  if (FAILED(D3D_CreateTexture(&picture, pw, ph, D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT)) ||
      !picture) {
    picture = nullptr;
    return false;
  }
  picture->ColorFill(nullptr, kBackground);
  // Painted here and uploaded in one copy.
  const std::vector<D3DCOLOR> pixels = PaintPicture();
  IDirect3DSurface9* surface = nullptr;
  if (SUCCEEDED(picture->texture->GetSurfaceLevel(0, &surface))) {
    const RECT area{0, 0, static_cast<LONG>(pw), static_cast<LONG>(ph)};
    // Converts the 32-bit pixels to the texture's 4 bits per channel, unscaled because both
    // rectangles match. A failure is only logged: the picture keeps its background fill and the
    // method still returns true.
    const HRESULT hr = D3DXLoadSurfaceFromMemory(surface, nullptr, &area, pixels.data(), D3DFMT_A8R8G8B8, pw * 4,
                                                 nullptr, &area, D3DX_FILTER_NONE, 0);
    if (FAILED(hr)) LogPrint("%s: %s", "D3DXLoadSurfaceFromMemory", ResultName(hr));
    // GetSurfaceLevel added a reference, which has to be given back here.
    surface->Release();
  }
  picture->Backup();
  return true;
}

// Dereferences the picture, so callers test it for null first.
void CDunMapLayer::Corner(float* x, float* y) const {
  const RECT& view = CurrentView().rect;
  *x = static_cast<float>(view.right) - static_cast<float>(picture->imageWidth) * pictureScale;
  *y = static_cast<float>(view.bottom) - static_cast<float>(picture->imageHeight) * pictureScale;
}

void CDunMapLayer::Draw(float scale) {
  centred = 0;
  // Screen pixels per picture pixel: scale 6 at a view scale of 1 gives 1, so a cell covers 6
  // screen pixels.
  pictureScale = scale * static_cast<float>(CurrentView().scale) / kPixelsPerCell;
  if (!picture) return;
  const RECT& view = CurrentView().rect;
  float destination[4];
  Corner(&destination[0], &destination[1]);
  destination[2] = static_cast<float>(view.right);
  destination[3] = static_cast<float>(view.bottom);
  picture->Draw(destination, nullptr, kPictureTint);
}

void CDunMapLayer::DrawMarker(float cellX, float cellY, float size, D3DCOLOR colour) {
  if (!picture) return;
  const float u = kPixelsPerCell * pictureScale;
  float cornerX = 0, cornerY = 0;
  Corner(&cornerX, &cornerY);
  // u is a cell's side on screen and a the growth on each side. With u = 6 and size 2/3, a is -1,
  // which leaves a centred 4-pixel square.
  const float x = cornerX + u * cellX, y = cornerY + u * cellY, a = (u * size - u) / 2;
  const float rectangle[4] = {x - a, y - a, x + u + a, y + u + a};
  DrawQuad(rectangle, colour);
}

void CDunMapLayer::DrawQuad(const float* r, D3DCOLOR colour) {
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  // Corners go top-left, top-right, bottom-left, bottom-right, as a two-triangle strip needs. The
  // positions are already in screen space (rhw 1), and the member order must match the vertex
  // format flags below.
  const Vertex strip[4] = {{r[0], r[1], 0, 1, colour, 0, 0},
                           {r[2], r[1], 0, 1, colour, 1, 0},
                           {r[0], r[3], 0, 1, colour, 0, 1},
                           {r[2], r[3], 0, 1, colour, 1, 1}};
  // Stage 0 unbound (a failure is logged) and the strip drawn.
  D3D_DrawTexturePrimitive(nullptr, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, strip, sizeof(Vertex));
}

// The first matching test wins, so a door never reaches the wall test even when it is passable.
MapMarkerStyle CDunMapLayer::MarkerStyleOf(const UnitGridPlace& unit) const {
  const std::uint32_t record = unit.record;
  if ((record >> 24) == 0 && (record & 0xFFFFFFu) >= 100 && (record & 0xFFFFFFu) <= 999)
    return {true, 0xFFFF0000u, 1.0f};
  // The unsigned subtraction checks both ends at once: 0x20000065 to 0x200000C8 pass, while
  // 0x20000064 wraps to a huge value and fails.
  if ((record >> 24) == 0x20 && record - 0x20000065u <= 99) return {true, 0xFF00FFA0u, 1.0f};
  if (IsBoxCode(record)) return {true, 0xFFFFFF00u, 2.0f / 3.0f};
  if (IsDoorCode(record)) return {unit.eventEnabled, 0xFFFFFFFFu, 1.0f};
  const bool inside = unit.cellX >= 0 && unit.cellY >= 0 && unit.cellX < width && unit.cellY < height;
  if (unit.passable && inside) {
    const FieldCell& cell = cells[static_cast<std::size_t>(unit.cellY) * static_cast<std::size_t>(width) + unit.cellX];
    // The colour equals kOpenCell, so a passable unit on a walkable wall cell looks like open
    // floor.
    if ((cell.flags & 1) && cell.kind == kWallKind) return {true, 0xFF0000FFu, 1.0f};
  }
  // The defaults have `shown` set, so a unit that matches nothing above still gets a grey marker
  // of one cell.
  return {};
}

void CDunMapLayer::DrawOverlay() {
  IDirect3DDevice9* d = AppDevice();
  if (!picture || !d) return;
  SetBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Draw(kMapScale);
  SetBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  Draw(kMapScale);
  if (!DunUnitList.empty()) {
    // One and zero overwrite the map, so markers come out opaque.
    SetBlend(d, D3DBLEND_ONE, D3DBLEND_ZERO);
    for (std::size_t i = 0; i < DunUnitList.size(); ++i) {
      const CBaseUnit* unit = DunUnitList[i];
      // The leader is drawn after the loop, on top of the other markers.
      if (unit == DunLeader) continue;
      const UnitGridPlace place = GridPlaceOf(*unit);
      if (!place.shown) continue;
      const MapMarkerStyle style = MarkerStyleOf(place);
      if (!style.shown) continue;
      if (place.width <= 1 && place.depth <= 1) {
        // A cell is 5 world units and rows grow towards negative z: world (10, -15) is column 2,
        // row 3. Using the world position lets the marker move between cells.
        DrawMarker(place.worldX / 5.0f, place.worldZ / -5.0f, style.size, style.colour);
        continue;
      }
      // Larger units are marked cell by cell from their grid cell; the bounds are inclusive.
      const GridRect covered = GridFootprint(place.cellX, place.cellY, place.width, place.depth, place.direction);
      for (std::int32_t y = covered.top; y <= covered.bottom; ++y)
        for (std::int32_t x = covered.left; x <= covered.right; ++x)
          DrawMarker(static_cast<float>(x), static_cast<float>(y), style.size, style.colour);
    }
    SetBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }
  if (DunLeader) DrawMarker(DunLeader->position[0] / 5.0f, DunLeader->position[2] / -5.0f, 1.0f, kLeaderMarker);
}
