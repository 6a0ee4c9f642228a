// The field model: an X-file model whose subsets carry field material settings, placed by a
// model matrix, animated on its own or the shared model clock, culled against the view and
// drawn draw group by draw group and layer by layer. Every live model is on one global list;
// the update walk goes through the models that are not resting (model_clocks.h) and the draw
// walks through those of the blocks the camera may see (model_blocks.h), both in list order.
// The module also owns the table of the highest layer each draw group uses over all models,
// and the shared model clock.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/model/d3d_object.h"
#include "platform/gpu/d3dx_math.h"

class CModel;
class CXFileExtend;
struct ModelClockKind;
struct SFieldMaterialExtend;
struct SModelSubsetInfo;
struct SModelLoadContext;

inline constexpr int kModelDrawGroups = 32;
// The layer argument of the draw walks that means every layer in ascending order.
inline constexpr int kAllLayers = 0x7FFFFFFF;

// What the first field model that loads an object adds to it (freed with the object).
struct SModelBounds {
  D3DXVECTOR3 minimum{FLT_MAX, FLT_MAX, FLT_MAX};
  D3DXVECTOR3 maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  D3DXVECTOR3 centre{0, 0, 0};
  float radius = 0;
  int maxLayer[kModelDrawGroups];  // highest layer of any subset per draw group, -1 when none
  std::uint64_t updateWalk = 0;     // the update walk that last filled onlyClock
  bool onlyClock = false;           // advancing changes nothing but a model's clock

  SModelBounds();
};

// Called by CModel::Advance for a subset with a non-empty vertex list, with the step scaled
// by the model's time rate; the container's world transform is set, and the context given to
// the update walk is in CModel::DrawState().
using SubsetUpdateHandler = void (*)(CModel* model, D3DMesh* container, SModelSubsetInfo* subset, double step);
// Replaces the default drawing (material, texture, subset draw) when it returns non-zero.
// The container's world transform is set; the context is the one given to the draw walk
// (the field map).
using SubsetDrawHandler = int (*)(CModel* model, D3DMesh* container, SModelSubsetInfo* subset, void* context);

// One subset (material) of a mesh container, shared by every model that uses the container.
struct SModelSubsetInfo {
  int subset = 0;
  int drawGroup = 1;
  int layer = 0;
  std::uint32_t flags = 0;  // the material entry's flags; also the pass mask that selects it
  // The distinct vertex indices of the subset's faces, ascending; empty: never drawn.
  std::vector<DWORD> vertices;
  D3DXVECTOR3 centre{0, 0, 0};  // model space
  SubsetUpdateHandler update = nullptr;
  SubsetDrawHandler draw = nullptr;
  // The field renderer's per-subset material; the record is its only owner.
  std::shared_ptr<SFieldMaterialExtend> material;
};

// Prepares one subset of a freshly loaded container for the field renderer (material,
// handlers, vertex format); a failure code stops the load.
using SubsetSetupFunction = HRESULT (*)(CModel* model, D3DFrame* frame, D3DMesh* container, SModelSubsetInfo* subset,
                                        SModelLoadContext* context);

// Handed to the subset set-up during a load. Without a set-up function a subset takes its
// draw group, layer and flags from its material extension entry (or the defaults).
struct SModelLoadContext {
  CXFileExtend* extend = nullptr;
  void* value = nullptr;       // the caller's
  std::uint32_t features = 0;  // union of the feature bits of the prepared subsets
  D3DXVECTOR3 waterUpperSum{0, 0, 0};
  D3DXVECTOR3 waterLowerSum{0, 0, 0};
  D3DXVECTOR3 waterNormalSum{0, 0, 0};
  int waterCount = 0;
  SubsetSetupFunction setup = nullptr;
};

// A subset chosen by the sorted draw: its view-space centre and where it belongs.
struct SModelDrawItem {
  D3DXVECTOR3 position;  // view space
  CModel* model;
  D3DFrame* frame;
  D3DMesh* container;
  SModelSubsetInfo* subset;
};

struct SModelDrawList {
  std::vector<SModelDrawItem> items;
  D3DXMATRIX view;   // the view transform when the list was made
  void* context = nullptr;
};

// What the draw and update walks hand to the subset handlers besides their arguments.
struct SModelDrawState {
  void* context = nullptr;
  int group = 0;
  int layer = 0;
  std::uint32_t mask = 0;
  double timeStep = 0;
};

class CModel {
 public:
  enum Flags : std::uint32_t {
    kDrawable = 0x1,
    kAnimated = 0x2,
    kSharedClock = 0x4,  // runs on the shared model clock
    kMirrored = 0x8,     // drawing swaps clockwise and counter-clockwise culling
  };

  // Reference count 1, no object, identity matrices; appended to the global list.
  CModel();
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; destroys the model at zero. Returns the new count.
  int Release();

  // Loads (or shares) the model of the file, prepares its subsets and returns the loader's
  // code, or E_FAIL; on failure the model holds no object.
  HRESULT Load(const char* path, SModelLoadContext* context, const D3DXMATRIX* matrix, bool privateCopy);
  // Model matrix := matrix; the object's root transformation := offset x model.
  void SetMatrix(const D3DXMATRIX& matrix);
  void SetMirrored(bool mirrored);
  bool IsMirrored() const { return (flags & kMirrored) != 0; }

  void Advance(double timeStep, void* context);
  // The animation time in seconds (a resting model's is its kind's, model_clocks.h).
  double Clock() const;
  void SetClock(double seconds);
  // The box of the model's current pose (all containers, skinned where they are skinned).
  HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
  // The bounds block of the object (null without an object).
  const SModelBounds* Bounds() const;
  // Culling by the bounding sphere against the current camera, viewport and fog.
  bool IsVisible() const;

  // The visitor gets each frame with a null container (a zero result stops everything, a
  // positive one visits the frame's containers, a negative one skips them), then each
  // container with a null subset and, on a positive result, each of its subsets.
  using SubsetVisitor = int (*)(void* context, CModel* model, D3DFrame* frame, D3DMesh* container,
                                SModelSubsetInfo* subset);
  int ForEachSubset(void* context, SubsetVisitor visitor);

  // The walks over every live model.
  static void UpdateAnimatedModels(double timeStep, void* context);
  static void CollectSlotUsage();
  static int GetMaxLayer(int group);
  static HRESULT DrawGroup(int group, int layer, std::uint32_t mask, void* context);
  static HRESULT DrawGroupSorted(bool copy, int group, int layer, std::uint32_t mask, void* context);
  static const std::vector<CModel*>& Models();
  // How many models have left the list so far (a walk over a copy checks only after a change).
  static std::uint64_t Removals();
  // How many models the last UpdateAnimatedModels advanced in full, and by their clock
  // alone (not counting the resting ones); diagnostics and tests.
  static std::size_t AdvancedInFull();
  static std::size_t AdvancedByClock();
  static const SModelDrawState& DrawState();

  int refCount = 1;
  D3DObject* object = nullptr;
  // Both change only through Load and SetMatrix, which file the model in the draw walks'
  // blocks again (model_blocks.h).
  D3DXMATRIX modelMatrix;
  D3DXMATRIX offsetMatrix;  // the file's root transformation times the matrix given to Load
  double timeRate = 1.0;
  std::uint32_t flags = kDrawable | kAnimated;

  // Owners normally go through Release.
  virtual ~CModel();

 private:
  friend class ModelBlocks;
  friend class ModelClocks;

  static void SetUpdateState(void* context, double step);
  void ReleaseObject();
  void HoldObject();
  HRESULT Prepare(SModelLoadContext* context);
  D3DXMATRIX RootMatrix() const;
  void UpdateFrames();
  // Advance for a model whose object has nothing to advance but the clock.
  void AdvanceClock(double timeStep, void* context);
  // Step 1 of Advance: moves the clock; the step the object's animation takes.
  double StepClock(double timeStep);

  double clock_ = 0;
  std::uint64_t serial_ = 0;  // the model's place in the list: made before those with higher ones
  // Where the draw walks' blocks keep the model (model_blocks.h).
  int block_ = -1;
  std::size_t slot_ = 0;
  // The kind the model rests with, or null while it is awake (model_clocks.h).
  ModelClockKind* rest_ = nullptr;
  std::size_t restSlot_ = 0;
};

// The shared model clock (seconds) that the scenes advance by each frame's step times the
// shared speed (the game's global time speed, which the dungeon scripts set and the save
// keeps) before they update the models.
extern double g_modelClock;
extern double g_modelClockSpeed;
