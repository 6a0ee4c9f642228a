#include "dungeon/piece_batches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "field/draw_groups.h"
#include "field/field_map.h"
#include "field/field_map_material.h"
#include "field/field_model.h"
#include "field/material_extend.h"
#include "graphics/model/d3d_mesh.h"
#include "graphics/model/d3d_object.h"

std::vector<CFieldMap*> FieldPieceBatchList;

namespace piece_batches {

constexpr float kBatchCellSize = 5.0f;
// Subset flags whose drawing is the same for every copy of the subset wherever it stands:
// the plain draw, the shadow and reflection roles, fog and light switched off.
constexpr std::uint32_t kBatchableFlags = kMaterialPlain | kMaterialCaster | kMaterialReceiver |
                                          kMaterialReflectCaster | kMaterialNotReflectCaster |
                                          kMaterialFogDisable | kMaterialLightDisable;

// Positions and normals of three floats, colours and texture coordinates: what a copy can
// be moved into place by.
bool BatchableLayout(const d3dx::Mesh& mesh) {
  const d3dx::VertexElement* decl = mesh.Declaration();
  for (const d3dx::VertexElement* e = decl; !d3dx::IsDeclEnd(*e); ++e) {
    if (e->Stream != 0 || e->Method != D3DDECLMETHOD_DEFAULT) return false;
    if (e->Usage == D3DDECLUSAGE_POSITION || e->Usage == D3DDECLUSAGE_NORMAL) {
      if (e->UsageIndex != 0 || e->Type != D3DDECLTYPE_FLOAT3) return false;
    } else if (e->Usage != D3DDECLUSAGE_COLOR && e->Usage != D3DDECLUSAGE_TEXCOORD) {
      return false;
    }
  }
  return d3dx::FindElementOffset(decl, D3DDECLUSAGE_POSITION, 0) >= 0;
}

// An opaque ordinary subset that no model clock, camera, light or fade changes (or one that
// is never drawn).
bool BatchableSubset(const SModelSubsetInfo& s) {
  if (s.vertices.empty()) return true;
  const SFieldMaterialExtend* m = s.material.get();
  return m && s.draw == DrawFieldSubset && !s.update && s.drawGroup == field_group::kCopy &&
         (s.flags & ~kBatchableFlags) == 0 && m->animeFrames.empty() && m->scrollMode == 0;
}

bool BatchableContainer(const D3DMesh& c) {
  if (c.pSkinInfo || !c.MeshData.pMesh || !c.subsetInfo || !BatchableLayout(*c.MeshData.pMesh)) return false;
  for (const SModelSubsetInfo& s : *c.subsetInfo)
    if (!BatchableSubset(s)) return false;
  return true;
}

// The containers of a still, ordinary piece with the world matrix each is drawn at; empty
// when the piece must be drawn as it is.
std::vector<std::pair<D3DMesh*, D3DXMATRIX>> BatchableParts(CModel& model) {
  std::vector<std::pair<D3DMesh*, D3DXMATRIX>> parts;
  D3DObject* object = model.object;
  if (!object || object->controller || !(model.flags & CModel::kDrawable) ||
      (model.flags & (CModel::kSharedClock | CModel::kMirrored)))
    return parts;
  D3DXMATRIX root;
  D3DXMatrixMultiply(&root, &model.offsetMatrix, &model.modelMatrix);
  D3D_UpdateFrameMatrices(object->rootFrame, root);
  bool batchable = true;
  struct Walk {
    std::vector<std::pair<D3DMesh*, D3DXMATRIX>>* parts;
    bool* batchable;
  } walk{&parts, &batchable};
  D3D_EnumMeshContainers(nullptr, object->rootFrame, [](void*, D3DFrame* frame, D3DMesh* c, void* user) -> int {
    auto& w = *static_cast<Walk*>(user);
    if (!BatchableContainer(*c)) {
      *w.batchable = false;
      return 0;
    }
    w.parts->emplace_back(c, frame->combined);
    return 1;
  }, &walk);
  if (!batchable) parts.clear();
  return parts;
}

// What makes two containers draw alike: the vertex layout, the materials with their names,
// textures and texture paths (which the material extension is looked up by), the vertex
// alpha and the extension itself.
std::string DrawStateKey(const D3DMesh& c, const CXFileExtend* extend) {
  std::string key;
  auto add = [&key](const void* bytes, std::size_t size) { key.append(static_cast<const char*>(bytes), size); };
  auto addText = [&](const std::string& text) {
    const std::size_t size = text.size();
    add(&size, sizeof size);
    key += text;
  };
  add(&extend, sizeof extend);
  add(&c.alpha, sizeof c.alpha);
  const d3dx::VertexElement* decl = c.MeshData.pMesh->Declaration();
  for (const d3dx::VertexElement* e = decl;; ++e) {
    add(e, sizeof *e);
    if (d3dx::IsDeclEnd(*e)) break;
  }
  for (std::size_t i = 0; i < c.Materials.size(); ++i) {
    add(&c.Materials[i].MatD3D, sizeof c.Materials[i].MatD3D);
    const D3DTexture* texture = i < c.textures.size() ? c.textures[i] : nullptr;
    add(&texture, sizeof texture);
    const bool named = i < c.materialNames.size() && c.materialNames[i].has_value();
    add(&named, sizeof named);
    if (named) addText(*c.materialNames[i]);
    addText(i < c.texturePaths.size() ? c.texturePaths[i] : std::string());
  }
  return key;
}

struct BatchPart {
  D3DMesh* container;
  D3DXMATRIX world;
};

struct Batch {
  CXFileExtend* extend = nullptr;
  std::vector<BatchPart> parts;
  std::vector<CModel*> pieces;  // undrawn once the batch stands
};

std::int64_t BlockOf(float position) {
  const auto cell = static_cast<std::int64_t>(std::floor(position / kBatchCellSize + 0.5f));
  return cell >= 0 ? cell / kPieceBatchCells : -((-cell + kPieceBatchCells - 1) / kPieceBatchCells);
}

void Transform(std::uint8_t* vertex, int offset, const D3DXMATRIX& m, bool normal) {
  if (offset < 0) return;
  D3DXVECTOR3 v;
  std::memcpy(&v, vertex + offset, sizeof v);
  if (normal)
    D3DXVec3TransformNormal(&v, &v, &m);
  else
    D3DXVec3TransformCoord(&v, &v, &m);
  std::memcpy(vertex + offset, &v, sizeof v);
}

// One mesh holding every part's vertices moved into place, its faces grouped by attribute.
std::shared_ptr<d3dx::Mesh> MergedMesh(const std::vector<BatchPart>& parts) {
  const d3dx::Mesh& first = *parts.front().container->MeshData.pMesh;
  std::uint64_t vertices = 0, faces = 0;
  for (const BatchPart& p : parts) {
    vertices += p.container->MeshData.pMesh->GetNumVertices();
    faces += p.container->MeshData.pMesh->GetNumFaces();
  }
  if (vertices == 0 || faces == 0 || vertices > 0xFFFFFFu || faces > 0xFFFFFFu) return nullptr;
  const DWORD options = (first.GetOptions() & ~d3dx::MESH_32BIT) | (vertices > 0xFFFF ? d3dx::MESH_32BIT : 0u);
  std::shared_ptr<d3dx::Mesh> mesh;
  if (FAILED(d3dx::Mesh::Create(static_cast<DWORD>(faces), static_cast<DWORD>(vertices), options, first.Declaration(),
                                &mesh)))
    return nullptr;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const int position = d3dx::FindElementOffset(mesh->Declaration(), D3DDECLUSAGE_POSITION, 0);
  const int normal = d3dx::FindElementOffset(mesh->Declaration(), D3DDECLUSAGE_NORMAL, 0);
  std::uint8_t* out = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&out));
  std::vector<DWORD> bases;
  std::set<DWORD> attributes;
  DWORD base = 0;
  for (const BatchPart& p : parts) {
    d3dx::Mesh& source = *p.container->MeshData.pMesh;
    void* in = nullptr;
    source.LockVertexBuffer(d3dx::D3DLOCK_READONLY, &in);
    const std::size_t bytes = std::size_t{source.GetNumVertices()} * stride;
    std::memcpy(out + std::size_t{base} * stride, in, bytes);
    source.UnlockVertexBuffer();
    // Normals go by the inverse transpose of the world matrix, as the device turns them.
    D3DXMATRIX inverse, normals;
    if (!D3DXMatrixInverse(&inverse, nullptr, &p.world)) D3DXMatrixIdentity(&inverse);
    D3DXMatrixTranspose(&normals, &inverse);
    for (DWORD v = 0; v < source.GetNumVertices(); ++v) {
      std::uint8_t* vertex = out + (std::size_t{base} + v) * stride;
      Transform(vertex, position, p.world, false);
      Transform(vertex, normal, normals, true);
    }
    bases.push_back(base);
    base += source.GetNumVertices();
    DWORD count = 0;
    source.GetAttributeTable(nullptr, &count);
    std::vector<d3dx::AttributeRange> table(count);
    source.GetAttributeTable(table.data(), &count);
    for (const d3dx::AttributeRange& r : table)
      if (r.FaceCount) attributes.insert(r.AttribId);
  }
  mesh->UnlockVertexBuffer();

  const bool wide = (options & d3dx::MESH_32BIT) != 0;
  void* indices = nullptr;
  DWORD* faceAttributes = nullptr;
  mesh->LockIndexBuffer(0, &indices);
  mesh->LockAttributeBuffer(0, &faceAttributes);
  std::vector<d3dx::AttributeRange> ranges;
  DWORD face = 0;
  for (const DWORD attribute : attributes) {
    d3dx::AttributeRange range{attribute, face, 0, 0xFFFFFFFFu, 0};
    DWORD highest = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const d3dx::Mesh& source = *parts[k].container->MeshData.pMesh;
      DWORD count = 0;
      source.GetAttributeTable(nullptr, &count);
      std::vector<d3dx::AttributeRange> table(count);
      source.GetAttributeTable(table.data(), &count);
      for (const d3dx::AttributeRange& r : table) {
        if (r.AttribId != attribute) continue;
        for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount && f < source.GetNumFaces(); ++f, ++face) {
          for (int corner = 0; corner < 3; ++corner) {
            const DWORD index = bases[k] + source.Index(f, corner);
            range.VertexStart = std::min(range.VertexStart, index);
            highest = std::max(highest, index);
            if (wide)
              static_cast<std::uint32_t*>(indices)[std::size_t{face} * 3 + corner] = index;
            else
              static_cast<std::uint16_t*>(indices)[std::size_t{face} * 3 + corner] = static_cast<std::uint16_t>(index);
          }
          faceAttributes[face] = attribute;
        }
      }
    }
    range.FaceCount = face - range.FaceStart;
    if (range.FaceCount == 0) continue;
    range.VertexCount = highest - range.VertexStart + 1;
    ranges.push_back(range);
  }
  mesh->UnlockAttributeBuffer();
  mesh->UnlockIndexBuffer();
  // Faces no attribute range named were never drawn; the mesh keeps them unnamed at its end.
  if (FAILED(mesh->SetAttributeTable(ranges.data(), static_cast<DWORD>(ranges.size())))) return nullptr;
  return mesh;
}

// The batch's map: a model of one container, its parts in world space, loaded under a name
// of its own with the pieces' material extension. Null when it cannot be made.
CFieldMap* MakeBatchMap(const Batch& batch) {
  static std::uint64_t serial = 0;
  std::shared_ptr<d3dx::Mesh> mesh = MergedMesh(batch.parts);
  if (!mesh) return nullptr;
  D3DMesh* container = batch.parts.front().container->Clone();
  if (!container) return nullptr;
  container->MeshData.pMesh = std::move(mesh);
  container->attributeTable.clear();
  container->attributeRangeCount = 0;
  container->Adjacency.clear();
  container->baseColors.clear();
  auto* frame = new D3DFrame;
  frame->pMeshContainer = container;
  auto* object = new D3DObject;
  object->rootFrame = frame;
  object->name = "floor pieces #" + std::to_string(++serial);
  object->path = object->name;
  auto* map = new CFieldMap;
  const bool loaded = map->LoadFromFile(object->name.c_str(), batch.extend, nullptr, nullptr, false) != nullptr;
  object->Release();  // the map's model holds it now
  if (!loaded) {
    map->Release();
    return nullptr;
  }
  return map;
}

}  // namespace piece_batches

void BatchFloorPieces(const std::vector<std::pair<CFieldMap*, CXFileExtend*>>& pieces) {
  using namespace piece_batches;
  // Batches by draw state (in the order the states first appear), then block.
  std::unordered_map<std::string, std::size_t> rank;
  std::map<std::tuple<std::size_t, std::int64_t, std::int64_t>, Batch> batches;
  for (const auto& [map, extend] : pieces) {
    if (!map || !map->model) continue;
    CModel& model = *map->model;
    const std::vector<std::pair<D3DMesh*, D3DXMATRIX>> parts = BatchableParts(model);
    if (parts.empty()) continue;
    D3DXMATRIX root;
    D3DXMatrixMultiply(&root, &model.offsetMatrix, &model.modelMatrix);
    const std::int64_t blockX = BlockOf(root._41), blockZ = BlockOf(-root._43);
    for (const auto& [container, world] : parts) {
      const std::size_t state = rank.emplace(DrawStateKey(*container, extend), rank.size()).first->second;
      Batch& batch = batches[{state, blockZ, blockX}];
      batch.extend = extend;
      batch.parts.push_back({container, world});
      if (batch.pieces.empty() || batch.pieces.back() != &model) batch.pieces.push_back(&model);
    }
  }
  // A piece is left undrawn only when every batch holding a part of it stands.
  std::unordered_map<CModel*, bool> made;
  for (const auto& entry : batches)
    for (CModel* model : entry.second.pieces) made.emplace(model, true);
  for (const auto& entry : batches) {
    CFieldMap* map = MakeBatchMap(entry.second);
    if (map) {
      FieldPieceBatchList.push_back(map);
    } else {
      for (CModel* model : entry.second.pieces) made[model] = false;
    }
  }
  for (const auto& [model, undrawn] : made)
    if (undrawn) model->flags &= ~CModel::kDrawable;
}

bool StillOpaquePiece(const CModel& model) {
  const D3DObject* object = model.object;
  if (!object || object->controller) return false;
  bool still = true;
  D3D_EnumMeshContainers(nullptr, object->rootFrame, [](void*, D3DFrame*, D3DMesh* c, void* user) -> int {
    if (piece_batches::BatchableContainer(*c)) return 1;
    *static_cast<bool*>(user) = false;
    return 0;
  }, &still);
  return still;
}

void ReleaseFloorPieceBatches() {
  std::vector<CFieldMap*> batches;
  batches.swap(FieldPieceBatchList);
  for (CFieldMap* map : batches) ReleaseFieldMap(map);
}
