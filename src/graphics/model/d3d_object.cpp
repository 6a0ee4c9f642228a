// The model's life: construction into the registry, references, destruction, lookup by
// name, the global release at device shut-down, frame matrices and drawing.
#include "graphics/model/d3d_object.h"

#include <algorithm>
#include <vector>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/allocate_hierarchy.h"
#include "graphics/model/model_registry.h"
#include "graphics/model/model_services.h"
#include "graphics/model/skinning_workers.h"
#include "platform/cp932.h"
#include "platform/result_codes.h"

D3DObject::D3DObject() {
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  LiveObjects().push_back(this);
}

D3DObject::~D3DObject() {
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  // The callback runs first, while the frames, controller and event tables still exist for it to
  // use.
  if (releaseCallback) releaseCallback(this, releaseArg);
  // The root frame counts the models that share the tree, and the one that brings the count to
  // zero destroys it.
  if (rootFrame && --rootFrame->shareCount <= 0) DestroyFrameTree(rootFrame);
  rootFrame = nullptr;
  controller.reset();
  animationIndex.clear();
  eventMap.reset();
  handler.reset();
  auto& live = LiveObjects();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void D3DObject::Release() {
  // fetch_sub returns the count before the subtraction, so 1 marks the last reference. The
  // acquire-release order makes writes by other threads, done before they dropped theirs, visible
  // to the destructor.
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  delete this;
}

std::shared_ptr<D3DObject> D3DObject::SharedReference() {
  AddRef();
  return std::shared_ptr<D3DObject>(this, [](D3DObject* m) { m->Release(); });
}

D3DObject* D3D_FindObject(const char* name) {
  if (!name) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  // The list is in construction order, so when a model and its duplicate share a name, the older
  // one is found.
  for (D3DObject* m : LiveObjects())
    if (Cp932CompareNoCase(m->name, name) == 0) return m;
  return nullptr;
}

void D3D_ReleaseAllModels() {
  // Must come before the lock: a job that drops the last reference to its model needs the same
  // lock in Release, and waiting for it while holding the lock could hang.
  D3D_ShutdownSkinning();
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  // Each destructor removes its entry from the list, so the loop takes the front until nothing is
  // left. Setting the count to 1 makes the single Release destroy the model whatever references
  // remain. Containers still live after that get the same treatment.
  while (!LiveObjects().empty()) {
    D3DObject* m = LiveObjects().front();
    m->refCount.store(1);
    m->Release();
  }
  while (!LiveMeshes().empty()) {
    D3DMesh* c = LiveMeshes().front();
    c->refCount = 1;
    c->Release();
  }
}

void DestroyFrameTree(D3DFrame* root) {
  AllocateHierarchy allocate(nullptr);
  d3dx::FrameDestroy(root, &allocate);
}

// Walks the siblings in a loop and the children by recursion. A null source also gives null, so
// callers check for a source before they read null as failure. The share count and bone matrices
// are not carried over.
D3DFrame* D3DFrame::Clone(const D3DFrame* source) {
  D3DFrame* first = nullptr;
  D3DFrame** link = &first;
  for (const D3DFrame* f = source; f; f = static_cast<const D3DFrame*>(f->pFrameSibling)) {
    auto* copy = new D3DFrame;
    copy->Name = f->Name;
    copy->TransformationMatrix = f->TransformationMatrix;
    copy->combined = f->combined;
    *link = copy;
    // The copy is linked in before its containers and children are filled, so destroying the chain
    // from `first` after a failure also reaches the half-built frame.
    link = reinterpret_cast<D3DFrame**>(&copy->pFrameSibling);
    d3dx::MeshContainer** containers = &copy->pMeshContainer;
    for (const d3dx::MeshContainer* c = f->pMeshContainer; c; c = c->pNextMeshContainer) {
      D3DMesh* mesh = static_cast<const D3DMesh*>(c)->Clone();
      if (!mesh) {
        DestroyFrameTree(first);
        return nullptr;
      }
      *containers = mesh;
      containers = &mesh->pNextMeshContainer;
    }
    if (f->pFrameFirstChild) {
      copy->pFrameFirstChild = Clone(static_cast<const D3DFrame*>(f->pFrameFirstChild));
      if (!copy->pFrameFirstChild) {
        DestroyFrameTree(first);
        return nullptr;
      }
    }
  }
  return first;
}

// The containers store pointers into the frames, not copies of the matrices. New poses are
// therefore seen without binding again, but the frames must outlive the binding, and a cloned tree
// needs its own call.
HRESULT D3D_BindBones(D3DFrame* root) {
  std::pair<D3DFrame*, HRESULT> state(root, S_OK);
  D3D_EnumMeshContainers(nullptr, root, [](void*, D3DFrame*, D3DMesh* c, void* user) -> int {
    auto* state = static_cast<std::pair<D3DFrame*, HRESULT>*>(user);
    if (!c->pSkinInfo) return 1;
    const DWORD bones = c->pSkinInfo->GetNumBones();
    c->boneMatrices.assign(bones, nullptr);
    for (DWORD i = 0; i < bones; ++i) {
      // The search starts at the root, as a bone's frame may lie outside the branch that holds the
      // container.
      auto* frame = static_cast<D3DFrame*>(d3dx::FrameFind(state->first, c->pSkinInfo->GetBoneName(i)));
      if (!frame) {
        LogPrint("X file: bone \"%s\" has no frame", c->pSkinInfo->GetBoneName(i));
        state->second = E_FAIL;
        // Returning 0 ends the enumeration, so containers after this one stay unbound; the error
        // travels back through the state.
        return 0;
      }
      c->boneMatrices[i] = &frame->combined;
    }
    return 1;
  }, &state);
  return state.second;
}

bool D3D_EnumMeshContainers(void* context, D3DFrame* frame, MeshContainerCallback callback, void* user) {
  // Containers of a frame, then its sibling subtree, then its first-child subtree.
  std::vector<D3DFrame*> stack;
  if (frame) stack.push_back(frame);
  while (!stack.empty()) {
    D3DFrame* f = stack.back();
    stack.pop_back();
    // The next pointer is read after the callback returns, so a callback must not free the
    // container it is given.
    for (d3dx::MeshContainer* c = f->pMeshContainer; c; c = c->pNextMeshContainer)
      if (!callback(context, f, static_cast<D3DMesh*>(c), user)) return false;
    // The child is pushed first and so popped last: for a frame A with child B and sibling C the
    // order is A, C with its subtree, then B.
    if (f->pFrameFirstChild) stack.push_back(static_cast<D3DFrame*>(f->pFrameFirstChild));
    if (f->pFrameSibling) stack.push_back(static_cast<D3DFrame*>(f->pFrameSibling));
  }
  return true;
}

int D3D_SetAlphaCallback(void*, D3DFrame*, D3DMesh* container, void* user) {
  // The result is dropped, so one container that fails does not keep the rest from being changed.
  D3DMesh::SetAlpha(container, *static_cast<int*>(user));
  return 1;
}

void D3D_UpdateFrameMatrices(D3DFrame* frame, const d3dx::Matrix& parent) {
  for (; frame; frame = static_cast<D3DFrame*>(frame->pFrameSibling)) {
    // A frame's own matrix must be finished before its children are visited, because they take it
    // as their parent.
    frame->combined = d3dx::MatrixMultiply(frame->TransformationMatrix, parent);
    if (frame->pFrameFirstChild) D3D_UpdateFrameMatrices(static_cast<D3DFrame*>(frame->pFrameFirstChild), frame->combined);
  }
}

HRESULT D3DObject::Render() {
  // The workers may still be writing the meshes about to be drawn.
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  HRESULT hr = S_OK;
  D3D_EnumMeshContainers(nullptr, rootFrame, [](void*, D3DFrame* frame, D3DMesh* c, void* user) -> int {
    HRESULT& result = *static_cast<HRESULT*>(user);
    // For each container the world matrix is set, the skin updated and the mesh drawn, and the
    // first failure ends the pass. The frame matrices are used as they stand, so Update has to
    // come before.
    result = D3DMesh::SetWorld(frame, c);
    if (SUCCEEDED(result)) result = D3DMesh::UpdateSkin(c);
    if (SUCCEEDED(result)) result = D3DMesh::Draw(c, -1);
    return SUCCEEDED(result);
  }, &hr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3DObject::Render", ResultName(hr));
  return hr;
}
