// Advancing the models on their clocks, the box of the current pose and the subset walk.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "core/log.h"
#include "field/field_model.h"
#include "field/geometry_mesh.h"
#include "field/model_clocks.h"
#include "graphics/model/skinning_workers.h"
#include "platform/result_codes.h"

namespace {

struct AdvanceState {
  CModel* model;
  void* context;
  double step;
};

int AdvanceContainer(void*, D3DFrame* frame, D3DMesh* c, void* user) {
  auto& a = *static_cast<AdvanceState*>(user);
  if (c->pSkinInfo) a.model->object->QueueSkinning(c);
  if (!c->subsetInfo) return 1;
  bool worldSet = false;
  for (SModelSubsetInfo& s : *c->subsetInfo) {
    if (s.vertices.empty() || !s.update) continue;
    if (!worldSet) D3DMesh::SetWorld(frame, c);
    worldSet = true;
    s.update(a.model, c, &s, a.model->timeRate * a.step);
  }
  return 1;
}

struct BoxState {
  D3DXVECTOR3 minimum{FLT_MAX, FLT_MAX, FLT_MAX};
  D3DXVECTOR3 maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  HRESULT result = S_OK;
};

// The box of a container in the pose its frame (or its skin) has now.
int ContainerBox(void*, D3DFrame* frame, D3DMesh* c, void* user) {
  auto& box = *static_cast<BoxState*>(user);
  if (!c->MeshData.pMesh) return 1;
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  HRESULT placed = D3DMesh::SetWorld(frame, c);
  if (SUCCEEDED(placed) && c->pSkinInfo) placed = D3DMesh::UpdateSkin(c);
  D3DXVECTOR3 lo, hi;
  box.result = ComputeBoundingBoxInWorld(c->MeshData.pMesh.get(), &lo, &hi, nullptr);
  if (FAILED(box.result)) return 0;
  if (lo.x > hi.x) return 1;  // no vertices
  if (FAILED(placed)) {
    LogPrint("ComputeBoundingBoxMesh: warning.");
  } else if (!c->pSkinInfo) {
    // All eight corners: a turned frame's box is not spanned by two of them.
    const D3DXVECTOR3 from = lo, to = hi;
    lo = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int k = 0; k < 8; ++k) {
      D3DXVECTOR3 corner(k & 1 ? to.x : from.x, k & 2 ? to.y : from.y, k & 4 ? to.z : from.z);
      D3DXVec3TransformCoord(&corner, &corner, &frame->combined);
      D3DXVec3Minimize(&lo, &lo, &corner);
      D3DXVec3Maximize(&hi, &hi, &corner);
    }
  }
  D3DXVec3Minimize(&box.minimum, &box.minimum, &lo);
  D3DXVec3Maximize(&box.maximum, &box.maximum, &hi);
  return 1;
}

std::size_t g_advancedInFull = 0, g_advancedByClock = 0;

}  // namespace

double CModel::StepClock(double timeStep) {
  double step = timeStep;
  if (flags & kSharedClock) {
    step = std::max(0.0, g_modelClock - clock_);
    clock_ = g_modelClock;
  } else {
    clock_ += timeRate * timeStep;
  }
  return step;
}

void CModel::AdvanceClock(double timeStep, void* context) {
  const double step = StepClock(timeStep);
  if (!object) return;
  // The frames are set again before every use; a model that moved has them set as Advance does.
  if (object->flags & D3DObject::kMatricesOutOfDate) UpdateFrames();
  SetUpdateState(context, timeRate * step);
}

void CModel::Advance(double timeStep, void* context) {
  ModelClocks::Wake(this);
  const double step = StepClock(timeStep);
  if (!object) return;
  object->AdvanceTime(step);
  UpdateFrames();
  SetUpdateState(context, timeRate * step);
  AdvanceState state{this, context, step};
  D3D_EnumMeshContainers(nullptr, object->rootFrame, AdvanceContainer, &state);
}

void CModel::UpdateAnimatedModels(double timeStep, void* context) {
  BeginSkinningBatch();
  static std::uint64_t walk = 0;
  static int depth = 0;  // a walk started by a subset handler during another
  ++walk;
  const bool outermost = ++depth == 1;
  g_advancedInFull = g_advancedByClock = 0;
  // The resting models' clocks first (model_clocks.h); the kinds that wake join the walk.
  ModelClocks::AdvanceResting(timeStep, walk);
  // A subset handler may release a model; walk a copy and skip the ones gone meanwhile. The
  // list is searched only once something has left it, so the walk stays linear in the models.
  const std::vector<CModel*> models = ModelClocks::Awake();
  const std::uint64_t removals = Removals();
  for (CModel* model : models) {
    if (Removals() != removals) {
      const auto& live = Models();
      if (std::find(live.begin(), live.end(), model) == live.end()) continue;
    }
    // Only a walk inside another meets a model that came to rest in the outer one: its
    // kind's clock has moved already.
    if (!(model->flags & kAnimated) || model->rest_) continue;
    if (model->object && ModelClocks::OnlyClockAdvances(*model->object, walk)) {
      model->AdvanceClock(timeStep, context);
      if (outermost) ModelClocks::Rest(model);
      ++g_advancedByClock;
    } else {
      model->Advance(timeStep, context);
      ++g_advancedInFull;
    }
  }
  if (outermost) ModelClocks::EndWalk();
  --depth;
  EndSkinningBatch();
}

std::size_t CModel::AdvancedInFull() { return g_advancedInFull; }

std::size_t CModel::AdvancedByClock() { return g_advancedByClock; }

HRESULT CModel::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  BoxState box;
  if (object) {
    UpdateFrames();
    D3D_EnumMeshContainers(nullptr, object->rootFrame, ContainerBox, &box);
  }
  if (minimum) *minimum = box.minimum;
  if (maximum) *maximum = box.maximum;
  return box.result;
}

int CModel::ForEachSubset(void* context, SubsetVisitor visitor) {
  if (!object || !visitor) return 0;
  int last = 1;
  std::vector<D3DFrame*> stack{object->rootFrame};
  while (!stack.empty()) {
    D3DFrame* f = stack.back();
    stack.pop_back();
    if (!f) continue;
    last = visitor(context, this, f, nullptr, nullptr);
    if (last == 0) return 0;
    if (last > 0)
      for (d3dx::MeshContainer* m = f->pMeshContainer; m; m = m->pNextMeshContainer) {
        auto* c = static_cast<D3DMesh*>(m);
        last = visitor(context, this, f, c, nullptr);
        if (last == 0) return 0;
        if (last < 0 || !c->subsetInfo) continue;
        for (SModelSubsetInfo& s : *c->subsetInfo) {
          last = visitor(context, this, f, c, &s);
          if (last == 0) return 0;
        }
      }
    stack.push_back(static_cast<D3DFrame*>(f->pFrameFirstChild));
    stack.push_back(static_cast<D3DFrame*>(f->pFrameSibling));
  }
  return last < 0 ? -last : last;
}
