/*
 * Turns an X document into a tree of caller-allocated frames and mesh containers, and its
 * animation sets into a controller bound to that tree. The in-memory entry point parses and hands
 * over to the document one, which walks the top-level objects once while Loader recurses through
 * nested frames. Animation sets are set aside during the walk and built last, when the frames
 * exist and the tick rate is settled. Frames and containers are linked into their chains before
 * errors are acted on, so that one FrameDestroy call can release a partly built tree.
 */
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/d3dx/animation_from_x.h"
#include "graphics/model/d3dx/hierarchy.h"
#include "graphics/model/d3dx/mesh_from_x.h"
#include "graphics/model/d3dx/x_data_reader.h"
#include "graphics/model/d3dx/x_guids.h"
#include "platform/result_codes.h"

namespace d3dx {

namespace {

// Limits given to the controller; BuildController puts the first set on track 0 and leaves track 1
// without one.
constexpr UINT kTracks = 2;
constexpr UINT kEvents = 30;

// Follows the link pointers instead of the frames, so an empty chain needs no special case and
// siblings keep file order.
void AppendFrame(Frame** chain, Frame* frame) {
  while (*chain) chain = &(*chain)->pFrameSibling;
  *chain = frame;
}

void AppendContainer(MeshContainer** chain, MeshContainer* container) {
  while (*chain) chain = &(*chain)->pNextMeshContainer;
  *chain = container;
}

class Loader {
 public:
  Loader(AllocateHierarchyInterface* allocate, LoadUserDataInterface* userData, DWORD options)
      : allocate_(allocate), userData_(userData), options_(options) {}

  // The new frame reaches *out before its children are read, so a failure deeper down still leaves
  // the caller a partial subtree to link and later destroy.
  HRESULT LoadFrame(const XData& object, d3dx::Frame** out) {
    HRESULT hr = allocate_->CreateFrame(object.name.c_str(), out);
    if (FAILED(hr) || !*out) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    d3dx::Frame* frame = *out;
    for (const XData::Child& c : object.children) {
      const XData& d = *c.object;
      if (d.Is(kTidFrameTransformMatrix)) {
        XDataReader r(d.bytes);
        if (!r.Floats(&frame->TransformationMatrix.m[0][0], 16)) return Fail(D3DXFERR_BADVALUE, "short FrameTransformMatrix");
      } else if (d.Is(kTidMesh)) {
        // References are accepted here, unlike for frames: a mesh referred to by two frames is
        // built twice, once for each.
        hr = LoadMesh(d, &frame->pMeshContainer);
      } else if (d.Is(kTidFrame)) {
        if (c.isReference) continue;  // a frame is placed once, where it is declared
        d3dx::Frame* child = nullptr;
        hr = LoadFrame(d, &child);
        // Linked before hr is tested below; otherwise a child that failed halfway would be out of
        // reach of FrameDestroy.
        if (child) AppendFrame(&frame->pFrameFirstChild, child);
      } else if (!c.isReference && userData_) {
        hr = userData_->LoadFrameChildData(frame, d);
      }
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  HRESULT LoadMesh(const XData& object, MeshContainer** chain) {
    LoadedMesh loaded;
    std::string error;
    HRESULT hr = BuildMeshFromX(object, options_, &loaded, &error);
    if (FAILED(hr)) return Fail(hr, error);
    // S_FALSE means the mesh has no face of three or more corners; the frame then simply gets no
    // container for it.
    if (hr == S_FALSE) return S_OK;
    MeshData data{MESHTYPE_MESH, loaded.mesh};
    MeshContainer* container = nullptr;
    hr = allocate_->CreateMeshContainer(object.name.c_str(), data, loaded.materials.data(), nullptr,
                                        static_cast<DWORD>(loaded.materials.size()), loaded.adjacency.data(),
                                        loaded.skin, &container);
    if (FAILED(hr)) return hr;
    if (!container) return E_OUTOFMEMORY;
    // Linked before the user callbacks run, so a failing callback leaves the container where
    // FrameDestroy finds it.
    AppendContainer(chain, container);
    if (userData_)
      for (const XData* child : loaded.userChildren) {
        hr = userData_->LoadMeshChildData(container, *child);
        if (FAILED(hr)) return hr;
      }
    ++meshes_;
    return S_OK;
  }

  HRESULT Fail(HRESULT hr, const std::string& text) {
    LogPrint("X file: %s", text.c_str());
    return hr;
  }

  int meshes() const { return meshes_; }

 private:
  AllocateHierarchyInterface* allocate_;
  LoadUserDataInterface* userData_;
  DWORD options_;
  int meshes_ = 0;
};

// Needs the finished hierarchy, because it registers the frames' matrices and passes root on to
// the building of each set. On failure the controller is reset.
HRESULT BuildController(const std::vector<const XData*>& sets, double ticksPerSecond, Frame* root,
                        std::shared_ptr<AnimationController>* controller) {
  // FrameCount is an upper bound for the outputs, since unnamed frames are counted but not
  // registered.
  HRESULT hr = AnimationController::Create(FrameCount(root), static_cast<UINT>(sets.size()), kTracks, kEvents,
                                           controller);
  if (FAILED(hr)) return hr;
  hr = FrameRegisterNamedMatrices(root, controller->get());
  for (const XData* s : sets) {
    if (FAILED(hr)) break;
    std::shared_ptr<KeyframedAnimationSet> set;
    std::string error;
    hr = BuildAnimationSetFromX(*s, ticksPerSecond, root, &set, &error);
    if (FAILED(hr)) {
      LogPrint("X file: %s", error.empty() ? ResultName(hr) : error.c_str());
      break;
    }
    hr = (*controller)->RegisterAnimationSet(set);
  }
  if (SUCCEEDED(hr) && (*controller)->GetNumAnimationSets() > 0) {
    std::shared_ptr<AnimationSet> first;
    (*controller)->GetAnimationSet(0, &first);
    (*controller)->SetTrackAnimationSet(0, first);
    (*controller)->SetTrackEnable(0, TRUE);
  }
  // Released before the caller destroys the frames, whose matrices are the controller's outputs.
  if (FAILED(hr)) controller->reset();
  return hr;
}

}  // namespace

HRESULT LoadMeshHierarchyFromXInMemory(const void* data, std::size_t size, DWORD options,
                                       AllocateHierarchyInterface* allocate, LoadUserDataInterface* userData,
                                       Frame** root, std::shared_ptr<AnimationController>* controller) {
  if (!root || !allocate) return D3DERR_INVALIDCALL;
  *root = nullptr;
  if (controller) controller->reset();
  // The document lives only for this call, so userData must not hold on to the XData objects it is
  // shown.
  XDocument doc;
  std::string error;
  HRESULT hr = ParseXFile(data, size, StandardXTemplates(), &doc, &error);
  if (FAILED(hr)) {
    LogPrint("X file: %s", error.c_str());
    return hr;
  }
  return LoadMeshHierarchyFromXDocument(doc, options, allocate, userData, root, controller);
}

HRESULT LoadMeshHierarchyFromXDocument(const XDocument& doc, DWORD options, AllocateHierarchyInterface* allocate,
                                       LoadUserDataInterface* userData, Frame** root,
                                       std::shared_ptr<AnimationController>* controller) {
  if (!root || !allocate) return D3DERR_INVALIDCALL;
  *root = nullptr;
  if (controller) controller->reset();
  HRESULT hr = S_OK;
  Loader loader(allocate, userData, options);
  Frame* frames = nullptr;       // the top-level frames, chained as siblings
  Frame* meshHolder = nullptr;   // the unnamed frame of top-level meshes
  std::vector<const XData*> sets;
  // Stays in force unless the file gives a positive rate; with several such objects the last
  // positive one wins.
  double ticksPerSecond = kDefaultTicksPerSecond;
  for (const XData* object : doc.topLevel) {
    if (object->Is(kTidFrame)) {
      Frame* frame = nullptr;
      hr = loader.LoadFrame(*object, &frame);
      if (frame) AppendFrame(&frames, frame);
    } else if (object->Is(kTidMesh)) {
      if (!meshHolder) {
        hr = allocate->CreateFrame("", &meshHolder);
        if (SUCCEEDED(hr) && !meshHolder) hr = E_OUTOFMEMORY;
      }
      if (SUCCEEDED(hr)) hr = loader.LoadMesh(*object, &meshHolder->pMeshContainer);
    } else if (object->Is(kTidAnimationSet)) {
      // Only collected here: the tick rate and the frames a set animates may come later in the
      // file.
      sets.push_back(object);
    } else if (object->Is(kTidAnimTicksPerSecond)) {
      XDataReader r(object->bytes);
      DWORD tps = 0;
      if (r.U32(&tps) && tps > 0) ticksPerSecond = tps;
    } else if (userData) {
      hr = userData->LoadTopLevelData(*object);
    }
    if (FAILED(hr)) break;
  }
  // The mesh holder goes to the front and so becomes the root. This happens before the error
  // check, so that a failed load destroys it too.
  if (meshHolder) {
    meshHolder->pFrameSibling = frames;
    frames = meshHolder;
  }
  if (SUCCEEDED(hr) && !frames) {
    LogPrint("X file: no frames and no meshes");
    hr = D3DXERR_LOADEDMESHASNODATA;
  }
  // A caller that passes no controller gets the frames alone, and a file without sets succeeds
  // with a null controller.
  if (SUCCEEDED(hr) && !sets.empty() && controller) hr = BuildController(sets, ticksPerSecond, frames, controller);
  if (FAILED(hr)) {
    FrameDestroy(frames, allocate);
    return hr;
  }
  *root = frames;
  return S_OK;
}

// Destroys the given frame, its later siblings and all their descendants, so passing a frame from
// the middle of a chain takes the rest of the chain along. Results of the destroy calls are
// ignored.
HRESULT FrameDestroy(Frame* frame, AllocateHierarchyInterface* allocate) {
  if (!allocate) return D3DERR_INVALIDCALL;
  while (frame) {
    // The links are read before the frame that holds them is destroyed.
    Frame* next = frame->pFrameSibling;
    FrameDestroy(frame->pFrameFirstChild, allocate);
    MeshContainer* c = frame->pMeshContainer;
    while (c) {
      MeshContainer* nextContainer = c->pNextMeshContainer;
      allocate->DestroyMeshContainer(c);
      c = nextContainer;
    }
    allocate->DestroyFrame(frame);
    frame = next;
  }
  return S_OK;
}

// The comparison is exact, and an empty name matches the first unnamed frame. For A with child B
// and sibling C the order tried is A, B, C.
Frame* FrameFind(Frame* frame, const char* name) {
  if (!name) return nullptr;
  for (; frame; frame = frame->pFrameSibling) {
    if (frame->Name == name) return frame;
    if (Frame* found = FrameFind(frame->pFrameFirstChild, name)) return found;
  }
  return nullptr;
}

// Stops at the first failure and leaves earlier registrations in place; BuildController then drops
// the whole controller.
HRESULT FrameRegisterNamedMatrices(Frame* frame, AnimationController* controller) {
  if (!controller) return D3DERR_INVALIDCALL;
  for (; frame; frame = frame->pFrameSibling) {
    if (!frame->Name.empty()) {
      HRESULT hr = controller->RegisterAnimationOutput(frame->Name.c_str(), &frame->TransformationMatrix);
      if (FAILED(hr)) return hr;
    }
    HRESULT hr = FrameRegisterNamedMatrices(frame->pFrameFirstChild, controller);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Counts the siblings that follow as well: A with children B and C, followed by D, gives 4, and
// null gives 0.
UINT FrameCount(const Frame* frame) {
  UINT n = 0;
  for (; frame; frame = frame->pFrameSibling) n += 1 + FrameCount(frame->pFrameFirstChild);
  return n;
}

}  // namespace d3dx
