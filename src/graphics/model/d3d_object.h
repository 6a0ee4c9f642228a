// One loaded X-file model: its frame hierarchy with mesh containers, its animation
// controller, its placement and its animation state (the current set and track, the
// cross-fade into the next set, the event tables of its sets and who hears their events).
// Models are reference-counted and listed in the model registry from construction to
// destruction; a skinning job holds a reference until it is done.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/model/d3d_frame.h"
#include "graphics/model/d3d_mesh.h"
#include "graphics/model/d3dx/animation_controller.h"

class DSSound;
class D3DObject;
struct SModelBounds;  // the field model's bounds block

// What an animation event carries: the record's kind and value and, for a sound event
// (kind 0), the sound made from the value.
struct AnimationEventData {
  std::uint32_t kind;
  std::uint32_t value;
  DSSound* sound;
};

struct AnimationEventTable {
  AnimationEventTable() = default;
  AnimationEventTable(const AnimationEventTable& other);  // the copy holds its own sound references
  AnimationEventTable& operator=(const AnimationEventTable&) = delete;
  ~AnimationEventTable();

  std::uint32_t playback = 0;  // 0 loop, 1 once, 2 ping-pong
  struct Record {
    std::uint32_t time;  // source ticks of the set
    AnimationEventData data;
  };
  std::vector<Record> records;
};

class D3DObjectHandler final : public d3dx::AnimationCallbackHandler {
 public:
  explicit D3DObjectHandler(D3DObject* model) : model_(model) {}
  HRESULT HandleCallback(UINT track, void* data) override;

 private:
  D3DObject* model_;
};

class D3DObject {
 public:
  using EventCallback = void (*)(D3DObject* model, const char* setName, const AnimationEventData* data, void* arg);
  using ReleaseCallback = void (*)(D3DObject* model, void* arg);

  enum Flags : std::uint32_t {
    kRootPoseChanged = 1u << 0,
    kTimeChangePending = 1u << 1,
    kMatricesOutOfDate = 1u << 2,
    kSetsConverted = 1u << 24,
  };

  D3DObject();
  D3DObject(const D3DObject&) = delete;
  D3DObject& operator=(const D3DObject&) = delete;

  static HRESULT Load(const char* path, D3DObject** out);
  HRESULT LoadObject(const char* path);
  // The load of LoadObject from bytes already read; `file` names the model and its folder.
  HRESULT LoadFromMemory(const void* bytes, std::size_t size, const char* file);
  D3DObject* Duplicate();

  void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; destroys the model at zero.
  void Release();
  // A shared pointer holding one reference (its deleter releases it).
  std::shared_ptr<D3DObject> SharedReference();

  HRESULT SetAnimation(double transition, int set);
  HRESULT SetAnimationByName(const char* name, double transition);
  HRESULT ResetAnimation();
  double GetAnimationPeriod(const char* name);
  HRESULT AssignEvent();
  // Stores the event table of a set from the data after the set name's zero.
  HRESULT AddEventTable(const char* setName, const std::uint8_t* data, std::size_t size);
  HRESULT OnAnimationEvent(UINT track, void* data);

  void AdvanceTime(double seconds);
  void Update(double seconds);
  void BuildRootMatrix();
  HRESULT Render();
  // Skins the container now, or queues it for the workers while a model batch is open.
  HRESULT QueueSkinning(D3DMesh* container);

  std::atomic<int> refCount{1};
  std::uint32_t flags = kTimeChangePending | kMatricesOutOfDate;
  std::string name;
  std::string path;
  std::shared_ptr<d3dx::AnimationController> controller;
  double clock = 0;
  int currentTrack = 0;
  int animationCount = 0;
  std::unordered_map<std::string, int> animationIndex;
  int trackArmed[2] = {0, 0};
  float position[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float rotation[3] = {0, 0, 0};
  std::unique_ptr<std::map<std::string, std::shared_ptr<AnimationEventTable>>> eventMap;
  std::unique_ptr<D3DObjectHandler> handler;
  EventCallback eventCallback = nullptr;
  void* eventArg = nullptr;
  int currentSet = -1;
  double currentPeriod = 0;
  D3DFrame* rootFrame = nullptr;
  d3dx::Matrix baseMatrix = d3dx::MatrixIdentity();
  d3dx::Matrix rootMatrix = d3dx::MatrixIdentity();
  // Kept here for the field model: the bounds block of the first field model that loads the
  // object (copies start without), and the handler that frees its records with the object.
  std::shared_ptr<SModelBounds> modelBounds;
  ReleaseCallback releaseCallback = nullptr;
  void* releaseArg = nullptr;

 private:
  ~D3DObject();
  void RebuildAnimationIndex();
  HRESULT ConvertAnimationSets();
  friend void D3D_ReleaseAllModels();
};

// The first live model with that name (ignoring case); no reference is added.
D3DObject* D3D_FindObject(const char* name);
// Binds every skinned container under the root to its bones' combined matrices.
HRESULT D3D_BindBones(D3DFrame* root);
void D3D_UpdateFrameMatrices(D3DFrame* frame, const d3dx::Matrix& parent);
// Visits the containers of a frame, then its sibling subtree, then its first-child subtree;
// false as soon as the callback returns 0.
using MeshContainerCallback = int (*)(void* context, D3DFrame* frame, D3DMesh* container, void* user);
bool D3D_EnumMeshContainers(void* context, D3DFrame* frame, MeshContainerCallback callback, void* user);
// Sets the alpha of every container of a model (callback for D3D_EnumMeshContainers; user
// points at the int alpha).
int D3D_SetAlphaCallback(void* context, D3DFrame* frame, D3DMesh* container, void* user);
// At device shut-down: the workers end, then every model and container is destroyed.
void D3D_ReleaseAllModels();
