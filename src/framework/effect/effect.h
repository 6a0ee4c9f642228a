// The base of every 3D effect and the global effect table. The table's order is both the
// update and the draw order; an effect enters it from its constructor, updates until its
// `Update` returns false and is then deleted by the table (or only taken out of it when an
// owner holds it). Layers 0 to 15 are drawn by `DrawEffects`; layer 16 draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

class CEffectHolder;

constexpr int kEffectLayerCount = 17;

class CEffect {
 public:
  enum : unsigned { kEntered = 1, kRunning = 2, kHeld = 4 };
  enum : unsigned { kUpdateNormal = 1, kUpdateGroup2 = 2, kSceneObject = 0x80000000u };

  // Enters the table by `mode` (see Register; 1 for most classes; 0 leaves it to a later
  // Register). A negative
  // start time delays the effect's start.
  explicit CEffect(int layer, double startTime = 0.0, int mode = 1);
  virtual ~CEffect();
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;

  virtual void SetPosition(const D3DXVECTOR3&) {}
  virtual void SetScale(float) {}
  virtual void SetColor(D3DCOLOR) {}
  virtual void SetAlpha(unsigned) {}
  virtual int SetFlag(int, int) { return 0; }
  virtual void SetParam(int, int) {}
  // False ends the effect.
  virtual bool Update(double step) = 0;
  virtual bool Draw() { return true; }
  virtual int IsActive() { return 1; }
  virtual void GetPosition(D3DXVECTOR3*) {}

  // Takes a slot unless entered already: 1 the most recently freed slot or a new one; 3 a
  // new one at the end; 5 like 3 for layers 1 and 2, like 1 for the others. Modes 2 and 4
  // (front insertion, which no effect uses) take a slot as 3 and 5 do; others none.
  void Register(int mode);
  // Leaves the table: the slot is emptied and freed; `slot` keeps its old value.
  void Unregister();

  int slot = -1;
  int layer = 0;
  unsigned flags = 0;
  unsigned updateMask = kUpdateNormal;
  unsigned drawMask = 1;
  int cueVolume = 100;
  double time = 0;
  D3DXVECTOR3 position{0, 0, 0};

 private:
  friend class CEffectHolder;
  CEffectHolder* holder_ = nullptr;
};

// The global table: slots of effect pointers (a freed slot holds null), the free slot list
// (most recently freed last) and the live count per layer.
class CEffectList {
 public:
  int Add(CEffect* effect);
  int Append(CEffect* effect);
  void Release(int slot, CEffect* value);
  void Clear();

  int Count() const { return static_cast<int>(slots_.size()); }
  CEffect* At(int index) const { return slots_[static_cast<std::size_t>(index)]; }
  std::size_t FreeCount() const { return free_.size(); }
  int LayerCount(int layer) const { return layer >= 0 && layer < kEffectLayerCount ? layers_[layer] : 0; }
  void AddToLayer(int layer, int delta) {
    if (layer >= 0 && layer < kEffectLayerCount) layers_[layer] += delta;
  }

 private:
  std::vector<int> free_;
  std::vector<CEffect*> slots_;
  int layers_[kEffectLayerCount] = {};
};

extern CEffectList g_effectList;

// Globals of the passes.
extern double g_effectStep;
extern unsigned g_effectUpdateMask;
extern int g_effectDrawLayer;
extern unsigned g_effectDrawMask;
extern bool g_effectSpawnGroup2;
extern int g_effectCueVolume;

// Effects held by an owner: the owner takes them out of the table when they finish and
// deletes them itself. A held effect deleted elsewhere (a reset) leaves the list first, so
// the owner never sees a deleted effect.
class CEffectHolder {
 public:
  CEffectHolder() = default;
  ~CEffectHolder();
  CEffectHolder(const CEffectHolder&) = delete;
  CEffectHolder& operator=(const CEffectHolder&) = delete;

  // Marks the effect held (flag 4) and keeps it.
  void Hold(CEffect* effect);
  // Deletes every held effect.
  void DeleteAll();
  const std::vector<CEffect*>& Effects() const { return effects_; }

 private:
  friend class CEffect;
  void Forget(CEffect* effect);
  std::vector<CEffect*> effects_;
};

bool UpdateEffects(double step);
bool UpdateEffect(CEffect* effect);
bool DrawEffects(int layer, unsigned mask);
void DrawEffect(CEffect* effect);
// Deletes every effect and resets the effect system. Asked for during an update pass, the
// reset runs when the pass ends.
void ResetEffects();

// Set by the effect view and resources when they exist: called by the passes and the reset.
struct EffectViewHooks {
  void (*refresh)() = nullptr;          // before the update and the draw passes
  void (*endDrawPass)() = nullptr;      // clears the view's per-frame flag
  void (*releaseResources)() = nullptr; // shared textures, models and the view's texture
  void (*beforeReset)() = nullptr;      // holders drop the effects the reset deletes
};
extern EffectViewHooks g_effectViewHooks;
