// Building a dungeon floor: one field map per cell of the grid and of the border around it,
// its model picked from the piece set by the cell's piece number and a weighted variant, the
// still pieces drawn in batches (piece_batches.h), then the water tiles under everything
// (left out under a floor that seals them from every view).
// Each distinct model path is resolved once and its material extension read once per build;
// the shared model loader loads each file once.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/random.h"
#include "core/settings.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_grid.h"
#include "dungeon/floor_layout.h"
#include "dungeon/piece_batches.h"
#include "dungeon/piece_weights.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/material_extend.h"
#include "field/render_pass_rules.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/d3d_mesh.h"
#include "graphics/model/d3d_object.h"

namespace {

constexpr resource_kind kMapModels = 26;
constexpr resource_kind kObjectModels = 29;
constexpr float kCellSize = 5.0f;
constexpr int kWaterSpacing = 3;
constexpr int kWaterAlpha = 128;

// What one build keeps: resolved model paths by name, and material extensions by path.
class FloorBuildCache {
 public:
  // The resource path of the name (empty when the name is refused), the first one resolved
  // for that name.
  const std::string& GetCachedPath(resource_kind kind, const std::string& name) {
    auto found = paths_.find(name);
    if (found == paths_.end()) found = paths_.emplace(name, GetResourcePath(kind, name.c_str())).first;
    return found->second;
  }
  // The material extension beside the model (null when it has none), read once per path.
  CXFileExtend* Extend(const std::string& path) {
    auto found = extends_.find(path);
    if (found == extends_.end())
      found = extends_.emplace(path, std::unique_ptr<CXFileExtend>(LoadXFileExtend(path.c_str()))).first;
    return found->second.get();
  }

 private:
  std::unordered_map<std::string, std::string> paths_;
  std::unordered_map<std::string, std::unique_ptr<CXFileExtend>> extends_;
};

// Loads a field map at the cell's place; null (nothing kept) when the model does not load.
CFieldMap* PlaceMap(const std::string& path, CXFileExtend* extend, std::int32_t x, std::int32_t z) {
  D3DXMATRIX at;
  D3DXMatrixTranslation(&at, static_cast<float>(x) * kCellSize, 0.0f, static_cast<float>(z) * -kCellSize);
  auto* map = new CFieldMap;
  if (path.empty() || !map->LoadFromFile(path.c_str(), extend, nullptr, &at, false)) {
    map->Release();
    return nullptr;
  }
  if (map->model->object && map->model->object->animationCount > 0) map->model->object->SetAnimation(0.0, 0);
  FieldPieceList.push_back(map);
  return map;
}

// "<set>_<pp><letter>": the variant's model of a piece.
std::string PieceModelName(const char* set, std::int32_t piece, std::int32_t variant) {
  char number[16];
  std::snprintf(number, sizeof number, "_%02d%c", piece, static_cast<char>('a' + variant));
  return std::string(set) + number;
}

// Whether the cell's variant is drawn (else variant a): walls inside the grid that are walkable
// and floors that no unit may stand on keep their first variant.
bool DrawsVariant(const CDunMapLayer& grid, std::int32_t x, std::int32_t z, std::int32_t piece) {
  const bool inside = x >= 0 && z >= 0 && x < grid.width && z < grid.height;
  if (piece == kFloorPiece) return IsCellFree(x, z);
  if (inside && grid.cells[static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.width) + x].kind == 2)
    return !IsCellWalkable(x, z);
  return true;
}

// Calls `triangle` with the world positions of every drawn face of the model (its frames'
// matrices set from its place).
template <class Triangle>
void ForEachDrawnTriangle(CModel& model, Triangle triangle) {
  D3DObject* object = model.object;
  if (!object) return;
  D3DXMATRIX root;
  D3DXMatrixMultiply(&root, &model.offsetMatrix, &model.modelMatrix);
  D3D_UpdateFrameMatrices(object->rootFrame, root);
  D3D_EnumMeshContainers(nullptr, object->rootFrame, [](void*, D3DFrame* frame, D3DMesh* c, void* user) -> int {
    d3dx::Mesh* mesh = c->MeshData.pMesh.get();
    const int position = mesh ? d3dx::FindElementOffset(mesh->Declaration(), D3DDECLUSAGE_POSITION, 0) : -1;
    if (position < 0) return 1;
    const DWORD stride = mesh->GetNumBytesPerVertex();
    const std::uint8_t* vertices = nullptr;
    if (FAILED(mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, reinterpret_cast<void**>(const_cast<std::uint8_t**>(&vertices)))))
      return 1;
    DWORD count = 0;
    mesh->GetAttributeTable(nullptr, &count);
    std::vector<d3dx::AttributeRange> table(count);
    mesh->GetAttributeTable(table.data(), &count);
    for (const d3dx::AttributeRange& r : table) {
      for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount && f < mesh->GetNumFaces(); ++f) {
        D3DXVECTOR3 corner[3];
        for (int k = 0; k < 3; ++k) {
          const DWORD index = mesh->Index(f, k);
          if (index >= mesh->GetNumVertices()) continue;
          std::memcpy(&corner[k], vertices + std::size_t{index} * stride + position, sizeof corner[k]);
          D3DXVec3TransformCoord(&corner[k], &corner[k], &frame->combined);
        }
        (*static_cast<Triangle*>(user))(corner);
      }
    }
    mesh->UnlockVertexBuffer();
    return 1;
  }, &triangle);
}

// Whether the opaque faces of the pieces cover every cell of the floor (the grid and its
// border) from above, all higher than `level`: then nothing under them can be seen from
// anywhere above the floor. A cell counts when its piece is still and opaque (batched, or a
// special floor piece without animation) and faces turned upwards cover each of 11 x 11
// points over it, its edges too.
bool FloorSealedAbove(const CDunMapLayer& grid, const std::vector<CFieldMap*>& cells, float level) {
  constexpr int kPoints = 11;
  const std::int32_t columns = grid.width + kBorderLeft + kBorderRight;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    CFieldMap* map = cells[i];
    if (!map || !map->model) return false;
    const bool batched = !(map->model->flags & CModel::kDrawable);
    if (!batched && !((map->model->flags & CModel::kSharedClock) && StillOpaquePiece(*map->model))) return false;
    const float centreX = static_cast<float>(static_cast<std::int32_t>(i % columns) - kBorderLeft) * kCellSize;
    const float centreZ = static_cast<float>(static_cast<std::int32_t>(i / columns) - kBorderTop) * -kCellSize;
    bool covered[kPoints][kPoints] = {};
    ForEachDrawnTriangle(*map->model, [&](const D3DXVECTOR3* t) {
      if (t[0].y <= level || t[1].y <= level || t[2].y <= level) return;
      // Front faces are clockwise: one seen from above turns clockwise in x, z.
      const float turn = (t[1].z - t[0].z) * (t[2].x - t[0].x) - (t[1].x - t[0].x) * (t[2].z - t[0].z);
      if (turn <= 0.0f) return;
      for (int a = 0; a < kPoints; ++a) {
        for (int b = 0; b < kPoints; ++b) {
          const float x = centreX + kCellSize * (static_cast<float>(a) / (kPoints - 1) - 0.5f);
          const float z = centreZ + kCellSize * (static_cast<float>(b) / (kPoints - 1) - 0.5f);
          bool inside = true;
          for (int e = 0; e < 3 && inside; ++e) {
            const D3DXVECTOR3& p = t[e];
            const D3DXVECTOR3& q = t[(e + 1) % 3];
            inside = (q.z - p.z) * (x - p.x) - (q.x - p.x) * (z - p.z) >= -1e-4f * turn;
          }
          covered[a][b] = covered[a][b] || inside;
        }
      }
    });
    for (const auto& row : covered)
      for (bool point : row)
        if (!point) return false;
  }
  return !cells.empty();
}

// The water sheets under the floor; none under a floor sealed above them, which no view
// from above can see through (a sheet is drawn after the pieces, and every pixel of it was
// tested against their depth for nothing).
void PlaceWater(const char* set, const CDunMapLayer& grid, const std::vector<CFieldMap*>& cells) {
  const std::string path = GetResourcePath(kMapModels, (std::string(set) + "_water01a").c_str());
  if (path.empty() || !LocateFile(path.c_str(), nullptr, nullptr)) return;
  std::unique_ptr<CXFileExtend> extend(LoadXFileExtend(path.c_str()));
  {
    // The sheet's highest point, from one loaded where the first sheet goes.
    float top = -std::numeric_limits<float>::infinity();
    auto* probe = new CFieldMap;
    D3DXMATRIX at;
    D3DXMatrixIdentity(&at);
    if (probe->LoadFromFile(path.c_str(), extend.get(), nullptr, &at, false) && probe->model)
      ForEachDrawnTriangle(*probe->model, [&](const D3DXVECTOR3* t) {
        top = std::max({top, t[0].y, t[1].y, t[2].y});
      });
    probe->Release();
    if (std::isfinite(top) && FloorSealedAbove(grid, cells, top)) return;
  }
  int alpha = kWaterAlpha;
  for (std::int32_t z = -kBorderTop; z < grid.height + kBorderBottom; z += kWaterSpacing) {
    for (std::int32_t x = -kBorderLeft; x < grid.width + kBorderRight; x += kWaterSpacing) {
      CFieldMap* tile = PlaceMap(path, extend.get(), x, z);
      if (tile && tile->model->object)
        D3D_EnumMeshContainers(nullptr, tile->model->object->rootFrame, D3D_SetAlphaCallback, &alpha);
    }
  }
}

}  // namespace

bool CDunField::LoadFloor(const char* set, const char* set2, const char* env) {
  CDunMapLayer* grid = DunMapLayer;
  if (!grid) return false;
  if (!set) set = "";
  const char* environment = env ? env : set;
  LoadEnvironment(*environment ? GetResourcePath(kMapModels, environment) : nullptr);
  SFieldMapInfo& info = CurrentFieldInfo();
  info.fogReference = info.camera.distance;
  grid->BuildPicture();

  auto mainSet = std::make_unique<PieceTables>();
  auto secondSet = std::make_unique<PieceTables>();
  LoadPieceWeights(set, mainSet.get());
  const bool useSecond = set2 && *set2 && LoadPieceWeights(set2, secondSet.get());

  TextureSizeDivisorScope divisor(static_cast<UINT>(FieldTextureDivisor(g_Settings.FieldReduce)));
  // Each cell's piece (null where none stands), row by row from the border's corner.
  std::vector<CFieldMap*> cells;
  {
    FloorBuildCache cache;  // the paths and extensions go with the scan
    std::vector<std::pair<CFieldMap*, CXFileExtend*>> placed;
    cells.assign(static_cast<std::size_t>(grid->width + kBorderLeft + kBorderRight) *
                     static_cast<std::size_t>(grid->height + kBorderTop + kBorderBottom),
                 nullptr);
    auto cellOf = [&](std::int32_t x, std::int32_t z) -> CFieldMap*& {
      return cells[static_cast<std::size_t>(z + kBorderTop) * static_cast<std::size_t>(grid->width + kBorderLeft + kBorderRight) +
                   static_cast<std::size_t>(x + kBorderLeft)];
    };
    for (std::int32_t z = -kBorderTop; z < grid->height + kBorderBottom; ++z) {
      for (std::int32_t x = -kBorderLeft; x < grid->width + kBorderRight; ++x) {
        const std::int32_t piece = PieceNumberAt(*grid, x, z);
        if (piece == 0) continue;
        if (piece >= kSpecialPieceBase) {
          char name[16];
          std::snprintf(name, sizeof name, "sp%02d", piece - kSpecialPieceBase);
          const std::string& path = cache.GetCachedPath(kObjectModels, name);
          if (CFieldMap* map = PlaceMap(path, cache.Extend(path), x, z)) {
            map->model->flags |= CModel::kSharedClock;
            cellOf(x, z) = map;
          }
          continue;
        }
        const bool second = useSecond && UsesSecondSet(*grid, x, z, piece);
        const PieceTables& tables = second ? *secondSet : *mainSet;
        if (tables.counts[piece] == 0) continue;
        const std::int32_t variant = DrawsVariant(*grid, x, z, piece)
                                         ? PickPieceVariant(tables, piece, static_cast<std::uint32_t>(Random31()))
                                         : 0;
        if (variant < 0) continue;
        const std::string& path = cache.GetCachedPath(
            kMapModels, PieceModelName(second ? set2 : set, piece, variant));
        CXFileExtend* extend = cache.Extend(path);
        if (CFieldMap* map = PlaceMap(path, extend, x, z)) {
          placed.emplace_back(map, extend);
          cellOf(x, z) = map;
        }
      }
    }
    BatchFloorPieces(placed);
  }
  PlaceWater(set, *grid, cells);
  SetCamera(info.camera);
  return true;
}
