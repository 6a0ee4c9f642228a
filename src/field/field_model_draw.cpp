// Culling and drawing the field models group by group and layer by layer, in list order or
// sorted far to near.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "field/field_model.h"
#include "field/model_blocks.h"
#include "graphics/d3d_application.h"
#include "graphics/model/model_services.h"
#include "graphics/model/skinning_workers.h"
#include "platform/result_codes.h"

namespace {

// Shared by the update and draw walks and read by subset handlers through DrawState(). The update
// walk writes only context and timeStep, so group, layer and mask then still hold the last draw's
// values.
SModelDrawState g_drawState;

void SyncWithSkinning() {
  if (SkinningPending()) D3DMesh::WaitForSkinning();
}

// Swaps clockwise and counter-clockwise culling while it lives (other modes stay).
class MirroredCull {
 public:
  explicit MirroredCull(bool mirrored) {
    if (!mirrored || !AppDevice() || FAILED(AppDevice()->GetRenderState(D3DRS_CULLMODE, &saved_))) return;
    active_ = true;
    // Both tests use the saved mode; rereading the current one would let the second line undo the
    // first.
    if (saved_ == D3DCULL_CW) AppDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (saved_ == D3DCULL_CCW) AppDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  }
  ~MirroredCull() {
    if (active_) AppDevice()->SetRenderState(D3DRS_CULLMODE, saved_);
  }
  MirroredCull(const MirroredCull&) = delete;
  MirroredCull& operator=(const MirroredCull&) = delete;

 private:
  bool active_ = false;
  DWORD saved_ = 0;
};

// One shared flag bit is enough: flags 0x3001 pass mask 0x1 or 0x2000, and a mask of 0 selects
// nothing.
bool Matches(const SModelSubsetInfo& s, int group, int layer, std::uint32_t mask) {
  return !s.vertices.empty() && (s.flags & mask) != 0 && s.layer == layer && s.drawGroup == group;
}

// The subset's handler, or its material, texture and faces.
HRESULT DrawSubset(CModel* model, D3DFrame* frame, D3DMesh* c, SModelSubsetInfo* s, void* context) {
  // A zero result from the handler falls through to the default drawing below. A handler cannot
  // report a failure through its result: non-zero counts as S_OK.
  if (s->draw && s->draw(model, c, s, context)) return S_OK;
  const auto i = static_cast<std::size_t>(s->subset);
  if (!c->MeshData.pMesh || i >= c->Materials.size()) return S_OK;
  ModelServices& services = GetModelServices();
  services.SetMaterial(c->Materials[i].MatD3D);
  const HRESULT textured = services.SetTexture(0, i < c->textures.size() ? c->textures[i] : nullptr);
  if (FAILED(textured)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(textured));
  return services.DrawSubset(*c->MeshData.pMesh, static_cast<DWORD>(s->subset));
}

struct ModelDraw {
  CModel* model;
  int group, layer;
  std::uint32_t mask;
  void* context;
  HRESULT result;
};

// Returning 0 ends the enumeration after a failed draw; DrawGroup then reads the cause from
// d.result.
int DrawContainer(void*, D3DFrame* frame, D3DMesh* c, void* user) {
  auto& d = *static_cast<ModelDraw*>(user);
  if (!c->subsetInfo) return 1;
  bool worldSet = false;
  for (SModelSubsetInfo& s : *c->subsetInfo) {
    if (!Matches(s, d.group, d.layer, d.mask)) continue;
    if (!worldSet) D3DMesh::SetWorld(frame, c);
    worldSet = true;
    d.result = DrawSubset(d.model, frame, c, &s, d.context);
    if (FAILED(d.result)) return 0;
  }
  return 1;
}

struct Collect {
  CModel* model;
  int group, layer;
  std::uint32_t mask;
  SModelDrawList* list;
};

int CollectContainer(void*, D3DFrame* frame, D3DMesh* c, void* user) {
  auto& d = *static_cast<Collect*>(user);
  if (!c->subsetInfo) return 1;
  const D3DXMATRIX world = c->pSkinInfo ? d3dx::MatrixIdentity() : frame->combined;
  const D3DXMATRIX toView = d3dx::MatrixMultiply(world, d.list->view);
  for (SModelSubsetInfo& s : *c->subsetInfo) {
    if (!Matches(s, d.group, d.layer, d.mask)) continue;
    D3DXVECTOR3 position;
    D3DXVec3TransformCoord(&position, &s.centre, &toView);
    d.list->items.push_back({position, d.model, frame, c, &s});
  }
  return 1;
}

}  // namespace

const SModelDrawState& CModel::DrawState() { return g_drawState; }

void CModel::SetUpdateState(void* context, double step) {
  g_drawState.context = context;
  g_drawState.timeStep = step;
}

// The draw walks leave out the blocks of models that cannot pass this test (model_blocks.cpp
// bounds it block by block): the two change together.
bool CModel::IsVisible() const {
  const SModelBounds* bounds = Bounds();
  if (!bounds) return false;
  if (!g_d3dApp) return true;
  const D3DApplication& app = *g_d3dApp;
  const D3DXMATRIX toView = d3dx::MatrixMultiply(RootMatrix(), app.view);
  D3DXVECTOR3 c;
  D3DXVec3TransformCoord(&c, &bounds->centre, &toView);
  const float z = c.z, r = bounds->radius;
  // Drops a sphere wholly before the near plane or beyond the far one: with near 1 and radius 5, z
  // = -4 still touches and stays, z = -4.5 goes.
  if (app.nearPlane > z + r || z - r > app.farPlane) return false;
  DWORD fog = FALSE, fogEnd = 0;
  if (AppDevice() && SUCCEEDED(AppDevice()->GetRenderState(D3DRS_FOGENABLE, &fog)) && fog &&
      SUCCEEDED(AppDevice()->GetRenderState(D3DRS_FOGEND, &fogEnd))) {
    float end;
    // Direct3D hands the fog end back as the bits of a float in a DWORD, so the bits are copied,
    // not converted.
    std::memcpy(&end, &fogEnd, sizeof end);
    if (z - r > end) return false;
  }
  // Looking steeply up or down widens the sphere: with a unit view direction, y = -1 turns radius
  // 10 into 15, while a level view leaves it at 10.
  const float grown = r * (1.0f + std::fabs(app.viewDirection.y) / 2.0f);
  const D3DXMATRIX identity = d3dx::MatrixIdentity();
  // The nearest depth gives the largest projected radius. The clamp keeps both points between the
  // planes, since a sphere around the camera would otherwise project from behind it.
  const D3DXVECTOR3 edge(grown, -grown, std::clamp(z - r, app.nearPlane, app.farPlane));
  const D3DXVECTOR3 middle(c.x, c.y, std::clamp(z, app.nearPlane, app.farPlane));
  D3DXVECTOR3 a, p;
  D3DXVec3Project(&a, &edge, &app.viewport, &app.projection, &identity, &identity);
  D3DXVec3Project(&p, &middle, &app.viewport, &app.projection, &identity, &identity);
  const auto w = static_cast<float>(app.presentParams.BackBufferWidth);
  const auto h = static_cast<float>(app.presentParams.BackBufferHeight);
  // The projected edge counts from the screen's corner, not its middle, so the margin is half the
  // screen plus the projected radius: with a centred view 800 wide and a radius of 50 pixels, a.x
  // is 450 and p.x may lie between -450 and 1250.
  return -a.x < p.x && p.x < w + a.x && -a.y < p.y && p.y < h + a.y;
}

HRESULT CModel::DrawGroup(int group, int layer, std::uint32_t mask, void* context) {
  SyncWithSkinning();
  int first = layer, last = layer;
  // A group whose highest layer is negative leaves first above last and draws nothing.
  if (layer == kAllLayers) first = 0, last = GetMaxLayer(group);
  if (first > last) return S_OK;
  // The models of the blocks the camera may see, in list order (model_blocks.h).
  const std::vector<CModel*> models = ModelBlocks::Candidates();
  for (int i = first; i <= last; ++i)
    for (CModel* model : models) {
      if (!(model->flags & kDrawable) || !model->object || !model->IsVisible()) continue;
      g_drawState.context = context;
      g_drawState.group = group;
      g_drawState.layer = i;
      g_drawState.mask = mask;
      // Models can share an object, whose frames hold one pose at a time, so they are set for this
      // model just before its containers are drawn.
      model->UpdateFrames();
      SyncWithSkinning();
      MirroredCull cull(model->IsMirrored());
      ModelDraw d{model, group, i, mask, context, S_OK};
      D3D_EnumMeshContainers(nullptr, model->object->rootFrame, DrawContainer, &d);
      if (FAILED(d.result)) return d.result;
    }
  return S_OK;
}

HRESULT CModel::DrawGroupSorted(bool, int group, int layer, std::uint32_t mask, void* context) {
  SModelDrawList list;
  list.view = g_d3dApp ? g_d3dApp->view : d3dx::MatrixIdentity();
  list.context = context;
  SyncWithSkinning();
  int first = layer, last = layer;
  if (layer == kAllLayers) first = 0, last = GetMaxLayer(group);
  if (first > last) return S_OK;
  const std::vector<CModel*> models = ModelBlocks::Candidates();
  for (int i = first; i <= last; ++i) {
    for (CModel* model : models) {
      if (!(model->flags & kDrawable) || !model->object || !model->IsVisible()) continue;
      model->UpdateFrames();
      Collect d{model, group, i, mask, &list};
      D3D_EnumMeshContainers(nullptr, model->object->rootFrame, CollectContainer, &d);
    }
    // The sort covers one layer at a time, so a lower layer is drawn first whatever its depth.
    // Larger view z is farther; equal depths keep their collection order.
    std::stable_sort(list.items.begin(), list.items.end(),
                     [](const SModelDrawItem& a, const SModelDrawItem& b) { return a.position.z > b.position.z; });
    g_drawState.context = context;
    g_drawState.group = group;
    g_drawState.layer = i;
    g_drawState.mask = mask;
    for (const SModelDrawItem& item : list.items) {
      // Collecting went on to other models after this one, so a shared object's frames may hold
      // another model's pose by now.
      item.model->UpdateFrames();
      D3DMesh::SetWorld(item.frame, item.container);
      MirroredCull cull(item.model->IsMirrored());
      const HRESULT hr = DrawSubset(item.model, item.frame, item.container, item.subset, context);
      if (FAILED(hr)) return hr;
    }
    // Without this the next layer would draw these items again.
    list.items.clear();
  }
  return S_OK;
}
