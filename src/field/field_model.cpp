// The model's life on the global list, loading and sharing the X-file object, preparing its
// mesh containers once per container, and the draw-group layer tables.
#include "field/field_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "field/field_model_setup.h"
#include "field/geometry_mesh.h"
#include "field/model_blocks.h"
#include "field/model_clocks.h"
#include "graphics/model/skinning_workers.h"
#include "platform/cp932.h"
#include "platform/result_codes.h"

double g_modelClock = 0;
double g_modelClockSpeed = 1.0;

namespace {

std::vector<CModel*>& List() {
  static std::vector<CModel*> models;
  return models;
}

// Counts models taken off the list, so a walk over a copy of it knows when to check.
std::atomic<std::uint64_t> g_removals{0};

// The list changes on the main thread only; an object may be destroyed on a skinning worker
// (which then reads the list), so changes and those reads hold this lock.
std::mutex& ListLock() {
  static std::mutex lock;
  return lock;
}

// The objects the listed models hold, with how many models hold each: the slot table is
// the highest of their tables, and a floor of thousands of pieces holds a few objects.
std::unordered_map<D3DObject*, std::size_t>& HeldObjects() {
  static std::unordered_map<D3DObject*, std::size_t> held;
  return held;
}

// A model went away since the table was filled.
bool g_slotUsageStale = false;
int g_maxLayer[kModelDrawGroups] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

const char* FileNamePart(const char* path) {
  const char* end = path + std::strlen(path);
  const char* start = path;
  for (const char* p = path; p < end; p = Cp932CharNext(p, end))
    if (*p == '\\' || *p == '/') start = p + 1;
  return start;
}

void RaiseLayers(int* table, const std::vector<SModelSubsetInfo>& records) {
  for (const SModelSubsetInfo& r : records)
    if (r.drawGroup >= 0 && r.drawGroup < kModelDrawGroups) table[r.drawGroup] = std::max(table[r.drawGroup], r.layer);
}

void FreeRecords(D3DObject* object) {
  D3D_EnumMeshContainers(nullptr, object->rootFrame, [](void*, D3DFrame*, D3DMesh* c, void*) -> int {
    if (c->subsetInfoUses > 0 && --c->subsetInfoUses == 0) c->subsetInfo.reset();
    return 1;
  }, nullptr);
}

// The object's release handler: this object no longer uses its containers' records. When
// the device's teardown destroys every object, models still holding it let go of it.
void ReleaseFieldRecords(D3DObject* object, void*) {
  FreeRecords(object);
  std::lock_guard<std::mutex> lock(ListLock());
  for (CModel* model : List())
    if (model->object == object) model->object = nullptr;
  // Only an object that models hold has resting models; one released on a skinning worker
  // is held by none.
  if (HeldObjects().erase(object) > 0) ModelClocks::ObjectGone(object);
}

struct PrepareState {
  CModel* model;
  SModelLoadContext* context;
  SModelBounds* bounds;
  HRESULT result;
};

int PrepareContainer(void*, D3DFrame* frame, D3DMesh* c, void* user) {
  auto& state = *static_cast<PrepareState*>(user);
  if (++c->subsetInfoUses == 1 && c->MeshData.pMesh) {
    d3dx::Mesh& mesh = *c->MeshData.pMesh;
    if (c->attributeTable.empty()) {
      DWORD count = 0;
      mesh.GetAttributeTable(nullptr, &count);
      c->attributeTable.resize(count);
      mesh.GetAttributeTable(c->attributeTable.data(), &count);
      c->attributeRangeCount = count;
    }
    const std::size_t subsets = c->Materials.size();
    c->secondTextures.resize(subsets, nullptr);
    c->subsetInfo = std::make_shared<std::vector<SModelSubsetInfo>>(subsets);
    D3DMesh::SetWorld(frame, c);
    if (c->pSkinInfo) D3DMesh::UpdateSkin(c);
    const D3DXMATRIX world = c->pSkinInfo ? d3dx::MatrixIdentity() : frame->combined;
    D3DXVECTOR3 lo, hi;
    if (SUCCEEDED(ComputeBoundingBoxInWorld(&mesh, &lo, &hi, &world))) {
      D3DXVec3Minimize(&state.bounds->minimum, &state.bounds->minimum, &lo);
      D3DXVec3Maximize(&state.bounds->maximum, &state.bounds->maximum, &hi);
    }
    const SubsetSetupFunction setup =
        state.context && state.context->setup ? state.context->setup : ApplyMaterialExtension;
    for (std::size_t i = 0; i < subsets; ++i) {
      SModelSubsetInfo& record = (*c->subsetInfo)[i];
      record.subset = static_cast<int>(i);
      CollectSubsetVertices(&record.vertices, c, static_cast<DWORD>(i));
      if (record.vertices.empty()) continue;
      GetSubsetCentre(c, record.vertices, &record.centre);
      state.result = setup(state.model, frame, c, &record, state.context);
      if (FAILED(state.result)) return 0;
    }
  }
  if (c->subsetInfo) RaiseLayers(state.bounds->maxLayer, *c->subsetInfo);
  return 1;
}

}  // namespace

SModelBounds::SModelBounds() { std::fill(std::begin(maxLayer), std::end(maxLayer), -1); }

CModel::CModel() {
  D3DXMatrixIdentity(&modelMatrix);
  D3DXMatrixIdentity(&offsetMatrix);
  std::lock_guard<std::mutex> lock(ListLock());
  static std::uint64_t made = 0;
  serial_ = made++;
  List().push_back(this);
  ModelBlocks::Add(this);
  ModelClocks::Add(this);
}

CModel::~CModel() {
  ReleaseObject();
  {
    std::lock_guard<std::mutex> lock(ListLock());
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ++g_removals;
    ModelBlocks::Remove(this);
    ModelClocks::Remove(this);
  }
  // Collected again when next read: releasing a floor's thousands of models walks once.
  g_slotUsageStale = true;
}

int CModel::Release() {
  const int count = --refCount;
  if (count <= 0) delete this;
  return count;
}

const std::vector<CModel*>& CModel::Models() { return List(); }

std::uint64_t CModel::Removals() { return g_removals.load(); }

void CModel::ReleaseObject() {
  if (!object) return;
  D3DObject* held = object;
  object = nullptr;
  {
    std::lock_guard<std::mutex> lock(ListLock());
    auto& objects = HeldObjects();
    const auto found = objects.find(held);
    if (found != objects.end() && --found->second == 0) objects.erase(found);
  }
  // A preparation that failed before the handler was set leaves its records to free here.
  if (held->refCount.load() == 1 && !held->releaseCallback && held->modelBounds) {
    FreeRecords(held);
    held->modelBounds.reset();
  }
  held->Release();
}

HRESULT CModel::Load(const char* path, SModelLoadContext* context, const D3DXMATRIX* matrix, bool privateCopy) {
  ModelClocks::Wake(this);  // its kind was one of its object's
  ReleaseObject();
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  if (!path) return E_FAIL;
  HRESULT hr = S_OK;
  if (D3DObject* found = D3D_FindObject(FileNamePart(path))) {
    if (!privateCopy && !found->controller) {
      found->AddRef();
      object = found;
    } else if ((object = found->Duplicate()) != nullptr) {
      object->eventCallback = nullptr;
      object->eventArg = nullptr;
    }
  } else {
    hr = D3DObject::Load(path, &object);
    if (FAILED(hr)) {
      object = nullptr;
      return hr;
    }
  }
  if (!object) return E_FAIL;
  HoldObject();
  offsetMatrix = object->baseMatrix;
  if (matrix) D3DXMatrixMultiply(&offsetMatrix, &offsetMatrix, matrix);
  if (!object->modelBounds) hr = Prepare(context);
  if (FAILED(hr)) {
    ReleaseObject();
    return hr;
  }
  UpdateFrames();
  ModelBlocks::Place(this);
  return hr;
}

void CModel::HoldObject() {
  std::lock_guard<std::mutex> lock(ListLock());
  ++HeldObjects()[object];
}

HRESULT CModel::Prepare(SModelLoadContext* context) {
  object->AdvanceTime(0);
  object->rootMatrix = d3dx::MatrixIdentity();
  D3D_UpdateFrameMatrices(object->rootFrame, object->rootMatrix);
  try {
    object->modelBounds = std::make_shared<SModelBounds>();
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  object->releaseCallback = ReleaseFieldRecords;
  object->releaseArg = nullptr;
  PrepareState state{this, context, object->modelBounds.get(), S_OK};
  D3D_EnumMeshContainers(nullptr, object->rootFrame, PrepareContainer, &state);
  CollectSlotUsage();
  SModelBounds& b = *object->modelBounds;
  if (b.minimum.x <= b.maximum.x) {
    b.centre = (b.minimum + b.maximum) * 0.5f;
    const D3DXVECTOR3 size = b.maximum - b.minimum;
    b.radius = D3DXVec3Length(&size) * 0.5f;
  }
  return state.result;
}

D3DXMATRIX CModel::RootMatrix() const { return d3dx::MatrixMultiply(offsetMatrix, modelMatrix); }

void CModel::UpdateFrames() {
  if (!object) return;
  object->rootMatrix = RootMatrix();
  D3D_UpdateFrameMatrices(object->rootFrame, object->rootMatrix);
  object->flags &= ~D3DObject::kMatricesOutOfDate;
}

void CModel::SetMatrix(const D3DXMATRIX& matrix) {
  modelMatrix = matrix;
  ModelBlocks::Place(this);
  if (!object) return;
  object->rootMatrix = RootMatrix();
  object->flags |= D3DObject::kMatricesOutOfDate;
}

void CModel::SetMirrored(bool mirrored) {
  if (mirrored)
    flags |= kMirrored;
  else
    flags &= ~kMirrored;
}

const SModelBounds* CModel::Bounds() const { return object ? object->modelBounds.get() : nullptr; }

void CModel::CollectSlotUsage() {
  g_slotUsageStale = false;
  std::fill(std::begin(g_maxLayer), std::end(g_maxLayer), -1);
  // Once for each object the listed models hold: a floor of thousands of pieces holds a few.
  std::lock_guard<std::mutex> lock(ListLock());
  for (const auto& held : HeldObjects()) {
    D3DObject* object = held.first;
    if (!object->modelBounds) continue;
    SModelBounds& bounds = *object->modelBounds;
    int* table = bounds.maxLayer;
    std::fill(table, table + kModelDrawGroups, -1);
    D3D_EnumMeshContainers(nullptr, object->rootFrame, [](void*, D3DFrame*, D3DMesh* c, void* user) -> int {
      if (c->subsetInfo) RaiseLayers(static_cast<int*>(user), *c->subsetInfo);
      return 1;
    }, table);
    for (int g = 0; g < kModelDrawGroups; ++g) g_maxLayer[g] = std::max(g_maxLayer[g], table[g]);
  }
}

int CModel::GetMaxLayer(int group) {
  if (g_slotUsageStale) CollectSlotUsage();
  return group >= 0 && group < kModelDrawGroups ? g_maxLayer[group] : -1;
}
