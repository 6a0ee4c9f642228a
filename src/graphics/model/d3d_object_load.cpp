// Loading a model from a file, and turning its animation sets into sets with event keys.
#include <cstring>

#include "core/files/file_access.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/allocate_hierarchy.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/model_services.h"
#include "graphics/model/skinning_workers.h"
#include "platform/cp932.h"
#include "platform/local_memory.h"
#include "platform/result_codes.h"

namespace {

// Steps by whole characters because the second byte of a CP932 double-byte character can equal a
// backslash. "a\b/c.x" gives "c.x", and a path ending in a separator gives an empty string.
std::string FileNamePart(const char* path) {
  const char* end = path + std::strlen(path);
  const char* start = path;
  for (const char* p = path; p < end; p = Cp932CharNext(p, end))
    if (*p == '\\' || *p == '/') start = p + 1;
  return start;
}

}  // namespace

// AssignEvent runs only for a model that came with animation; a file without a controller is still
// a successful load. On failure the half-built model is released and the caller's pointer is set
// to null, so it need not be initialised.
HRESULT D3DObject::Load(const char* path, D3DObject** out) {
  auto* model = new D3DObject;
  HRESULT hr = model->LoadObject(path);
  if (SUCCEEDED(hr) && model->controller) hr = model->AssignEvent();
  if (FAILED(hr)) {
    LogPrint("%s: %s \"%s\"", "D3DObject::Load", ResultName(hr), path ? path : "(NULL)");
    model->Release();
    model = nullptr;
  }
  if (out) *out = model;
  return hr;
}

// Pending skinning is waited for before LoadFromMemory destroys the old frame tree. A null file
// name takes the same path as a file that cannot be read. The bytes are needed only during the
// parse and are freed whether or not it succeeded.
HRESULT D3DObject::LoadObject(const char* file) {
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  DWORD size = 0;
  void* bytes = file ? LoadWholeFile(file, &size) : nullptr;
  if (!bytes) {
    LogPrint("%s: %s \"%s\"", "D3DObject::LoadObject", ResultName(E_FAIL), file ? file : "(NULL)");
    return E_FAIL;
  }
  const HRESULT hr = LoadFromMemory(bytes, size, file);
  LocalFree(bytes);
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "D3DObject::LoadObject", ResultName(hr), file);
  return hr;
}

// The old frames and controller are dropped before parsing starts, so a failed load does not bring
// the previous content back.
HRESULT D3DObject::LoadFromMemory(const void* bytes, std::size_t size, const char* file) {
  path = file;
  if (rootFrame) {
    DestroyFrameTree(rootFrame);
    rootFrame = nullptr;
  }
  controller.reset();
  AllocateHierarchy allocate(this);
  D3DObjLoadUserData userData(this);
  d3dx::Frame* root = nullptr;
  // The file is read once for the material names and the load. The names' own reading knows
  // the program's template even where the file does not declare it, so a file the load cannot
  // read goes through both readings as it always did, each saying what it found.
  d3dx::XDocument doc;
  std::string error;
  HRESULT hr = d3dx::ParseXFile(bytes, size, d3dx::StandardXTemplates(), &doc, &error);
  if (SUCCEEDED(hr)) {
    allocate.CollectMaterialNames(doc);
    hr = d3dx::LoadMeshHierarchyFromXDocument(doc, d3dx::MESH_MANAGED, &allocate, &userData, &root, &controller);
  } else {
    allocate.LoadMaterialNames(bytes, size);
    LogPrint("X file: %s", error.c_str());
  }
  // Stored whatever hr says, so that frames handed back by a failing load still belong to the
  // model; root is still null when the parse itself failed.
  rootFrame = static_cast<D3DFrame*>(root);
  if (SUCCEEDED(hr)) hr = D3D_BindBones(rootFrame);
  if (SUCCEEDED(hr)) {
    // A name or index that is already there survives a reload. Load refreshes the index later
    // through AssignEvent.
    if (name.empty()) name = FileNamePart(file);
    if (controller && animationIndex.empty()) RebuildAnimationIndex();
  }
  return hr;
}

// Names are keyed in lower case, so sets that differ only in case share one entry and the later
// index wins. "Walk", "walk" and "Run" give walk = 1, run = 2 and an animationCount of 2.
void D3DObject::RebuildAnimationIndex() {
  animationIndex.clear();
  if (controller)
    for (UINT i = 0; i < controller->GetNumAnimationSets(); ++i) {
      std::shared_ptr<d3dx::AnimationSet> set;
      controller->GetAnimationSet(i, &set);
      animationIndex[Cp932ToLower(set->GetName())] = static_cast<int>(i);
    }
  animationCount = static_cast<int>(animationIndex.size());
}

// All the new sets are built before the controller is touched, so an error part way leaves the old
// sets registered.
HRESULT D3DObject::ConvertAnimationSets() {
  const UINT count = controller->GetNumAnimationSets();
  std::vector<std::shared_ptr<d3dx::AnimationSet>> oldSets(count), newSets(count);
  for (UINT i = 0; i < count; ++i) {
    controller->GetAnimationSet(i, &oldSets[i]);
    const d3dx::AnimationSet& set = *oldSets[i];
    auto playback = set.GetPlaybackType();
    const double ticks = set.GetSourceTicksPerSecond();
    const double period = set.GetPeriod();
    std::shared_ptr<AnimationEventTable> table;
    // A set without a table keeps its own playback type and gets only the end key.
    if (eventMap) {
      auto it = eventMap->find(set.GetName());
      if (it != eventMap->end()) table = it->second;
    }
    // Key times are in ticks, while the period is in seconds. A 2 second set at 4800 ticks per
    // second ends at tick 9600, and its end key goes to 9600 - 160 = 9440.
    std::vector<d3dx::CallbackKey> keys;
    if (table) {
      playback = static_cast<d3dx::PlaybackType>(table->playback);
      // The keys point straight into the table's records. Passing the table to Create as owner
      // keeps those addresses valid for as long as the set lives, even if eventMap later drops the
      // table.
      for (AnimationEventTable::Record& r : table->records)
        keys.push_back({static_cast<float>(r.time), &r.data});
    }
    // The end key, a thirtieth of a second before the end, tells the model a pass is over.
    keys.push_back({static_cast<float>(period * ticks - ticks / 30), nullptr});
    d3dx::CompressedBuffer data;
    HRESULT hr;
    // A set that was converted before takes the first branch, so conversion can be repeated; its
    // old callback keys are not carried over but rebuilt from eventMap. Anything else is assumed
    // to be a keyframed set, as the static_cast does not check.
    if (auto* compressed = dynamic_cast<const d3dx::CompressedAnimationSet*>(&set)) {
      hr = compressed->GetCompressedData(&data);
    } else {
      hr = static_cast<const d3dx::KeyframedAnimationSet&>(set).Compress(0, 0.0f, &data);
    }
    std::shared_ptr<d3dx::CompressedAnimationSet> made;
    if (SUCCEEDED(hr))
      hr = d3dx::CompressedAnimationSet::Create(set.GetName(), ticks, playback, data, static_cast<UINT>(keys.size()),
                                                keys.data(), table, &made);
    if (FAILED(hr)) return hr;
    newSets[i] = std::move(made);
  }
  // Removing one before adding one keeps within the controller's set limit and also preserves the
  // order: with three sets, (o0 o1 o2) becomes (o1 o2 n0), then (o2 n0 n1), then (n0 n1 n2).
  for (UINT i = 0; i < count; ++i) {
    controller->UnregisterAnimationSet(oldSets[i].get());
    controller->RegisterAnimationSet(newSets[i]);
  }
  flags |= kSetsConverted;
  return S_OK;
}

// The conversion comes first and the index last, since the index must describe the sets registered
// after the swap. Clock and controller time return to 0 together, and pending track events are
// shifted to match. The handler is made once and reused by later calls.
HRESULT D3DObject::AssignEvent() {
  if (!controller) {
    LogPrint("%s: %s", "D3DObject::AssignEvent", ResultName(E_FAIL));
    return E_FAIL;
  }
  HRESULT hr = ConvertAnimationSets();
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DObject::AssignEvent", ResultName(hr));
    return hr;
  }
  flags |= kTimeChangePending;
  clock = 0;
  controller->ResetTime();
  if (!handler) handler = std::make_unique<D3DObjectHandler>(this);
  RebuildAnimationIndex();
  return S_OK;
}
