// The common shape of the spell and skill effects: an effect that holds its own textures
// (loaded at the effect size reduction), keeps its phase in its local time, is given a step
// of 0 while its update group is paused, may carry an invisible quad whose tracks give its
// path, life and outline, and may own sub-effects that wait out their negative start times.
// Pieces spawned by effects are entered through EnterPiece, which tells the spawn observer
// (the effect harness of the tests) what was made.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/effect/billboard.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_model.h"
#include "framework/effect/effect_view.h"

namespace efEffect {

// Told of every piece and effect the library makes; null in the running program.
class SpawnObserver {
 public:
  virtual ~SpawnObserver() = default;
  // A quad just entered in the batcher of its layer.
  virtual void OnPiece(const CBillboard& piece, const char* texture) = 0;
  // An effect just constructed (emitters, lights, models, returned effects).
  virtual void OnEffect(const CEffect& effect, const char* texture) = 0;
};
extern SpawnObserver* g_spawnObserver;

// Gives the quad the shared texture of that name (none when it cannot be loaded: the quad
// is then drawn untextured), enters it in its layer's batcher (the lowest free slot when
// `lowest`) and tells the observer. Null when it could not be entered (the quad is gone).
CBillboard* EnterPiece(CBillboard* piece, const char* texture, bool lowest = false);
// Gives a quad or a mesh effect drawn by its owner the shared texture of that name (none when
// it cannot be loaded).
void GiveTexture(CBillboard* piece, const char* texture);
void GiveTexture(CEffectModel* model, const char* texture);
// Tells the observer of an effect made by the library (null passes through).
CEffect* NoteEffect(CEffect* effect, const char* texture = nullptr);

// u uniform in [0, 1) from one generator step (24 bits).
float Uniform();
// u uniform in [0, 1) from the 52-bit draw (two steps).
double Uniform52();

// The step an effect of this update group is given: 0 while its group is paused.
double GroupStep(const CEffect& effect, double step);

// A quad that is never entered in a batcher: its tracks give an effect's path, its life the
// effect's life, and its screen rectangle the effect's outline.
class Carrier {
 public:
  Carrier() = default;
  explicit Carrier(CBillboard* quad) : quad_(quad) {}
  explicit operator bool() const { return quad_ != nullptr; }
  CBillboard* get() const { return quad_.get(); }
  CBillboard* operator->() const { return quad_.get(); }
  void reset(CBillboard* quad = nullptr) { quad_.reset(quad); }
  // Adds the step to its elapsed time and runs its tracks; false once its life is over
  // (or without a quad).
  bool Advance(double step);
  // Appends its screen rectangle, each side moved in by `shrink` of its width and height.
  void AppendOutline(std::vector<float>* out, float shrink) const;

 private:
  std::unique_ptr<CBillboard> quad_;
};

// Sets the cut-in group flag for a scope (when `on`): effects and pieces constructed inside
// it belong to update group 2. The flag is put back as it was when the scope ends.
class SpawnGroup2Scope {
 public:
  explicit SpawnGroup2Scope(bool on) : saved_(g_effectSpawnGroup2) {
    if (on) g_effectSpawnGroup2 = true;
  }
  ~SpawnGroup2Scope() { g_effectSpawnGroup2 = saved_; }
  SpawnGroup2Scope(const SpawnGroup2Scope&) = delete;
  SpawnGroup2Scope& operator=(const SpawnGroup2Scope&) = delete;

 private:
  bool saved_;
};

// Sub-effects an effect owns and advances itself, with the effect table's time rules: a
// negative local time is a wait that the step counts down (the first update after it gets
// step 0), an effect whose update returns false is deleted.
class OwnedEffects {
 public:
  OwnedEffects() = default;
  OwnedEffects(const OwnedEffects&) = delete;
  OwnedEffects& operator=(const OwnedEffects&) = delete;
  // Takes an effect (null is ignored); it leaves the effect table if it had entered it.
  void Add(CEffect* effect);
  // Advances every owned effect; true while any is left.
  bool Advance(double step);
  std::size_t Count() const { return effects_.size(); }
  const std::vector<std::unique_ptr<CEffect>>& Effects() const { return effects_; }
  void Clear() { effects_.clear(); }

 private:
  std::vector<std::unique_ptr<CEffect>> effects_;
};

// Base of the library's effects: layer, start time and whether the constructor enters the
// effect table (returned effects stay out of it until their owner decides).
class CSpellEffect : public CEffect {
 public:
  CSpellEffect(int layer, double startTime, bool enter = true) : CEffect(layer, startTime, enter ? 1 : 0) {}
  // Loads each texture at the effect size reduction; a picture that fails is skipped.
  void LoadTextures(std::initializer_list<const char*> names);
  // Appends the effect's outline rectangles on screen (x0, y0, x1, y1 each); the effect
  // test mode collects them. None by default.
  virtual void GetOutlineRects(std::vector<float>*) const {}

  CEffectResources resources;
};

}  // namespace efEffect
