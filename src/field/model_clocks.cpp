#include "field/model_clocks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "field/field_model.h"

// One kind of resting model: those that came to rest with this object, time rate, clock
// mode and clock value have had the same clock ever since.
struct ModelClockKind {
  D3DObject* object;  // null once the object is gone
  double timeRate;
  bool shared;
  double clock;
  std::vector<CModel*> members;
};

namespace {

struct Clocks {
  std::vector<CModel*> awake;  // in list order; with those that came to rest until the walk ends
  std::vector<std::unique_ptr<ModelClockKind>> kinds;
  bool resting = false;  // a model came to rest during this walk
};

Clocks& TheClocks() {
  static Clocks clocks;
  return clocks;
}

int NeedsAdvance(void*, D3DFrame*, D3DMesh* c, void* user) {
  bool& needed = *static_cast<bool*>(user);
  needed = c->pSkinInfo != nullptr;
  if (!needed && c->subsetInfo)
    for (const SModelSubsetInfo& s : *c->subsetInfo)
      if (!s.vertices.empty() && s.update) needed = true;
  return needed ? 0 : 1;
}

}  // namespace

bool ModelClocks::OnlyClockAdvances(D3DObject& object, std::uint64_t walk) {
  if (!object.modelBounds) return false;
  SModelBounds& bounds = *object.modelBounds;
  if (bounds.updateWalk != walk) {
    bounds.updateWalk = walk;
    bool needed = object.controller != nullptr;
    if (!needed) D3D_EnumMeshContainers(nullptr, object.rootFrame, NeedsAdvance, &needed);
    bounds.onlyClock = !needed;
  }
  return bounds.onlyClock;
}

const std::vector<CModel*>& ModelClocks::Awake() { return TheClocks().awake; }

void ModelClocks::Add(CModel* model) { TheClocks().awake.push_back(model); }

void ModelClocks::Join(CModel* model) {
  auto& awake = TheClocks().awake;
  const auto at = std::lower_bound(awake.begin(), awake.end(), model,
                                   [](const CModel* a, const CModel* b) { return a->serial_ < b->serial_; });
  if (at == awake.end() || *at != model) awake.insert(at, model);
}

void ModelClocks::Leave(CModel* model) {
  ModelClockKind* kind = model->rest_;
  if (!kind) return;
  model->clock_ = kind->clock;
  model->rest_ = nullptr;
  auto& members = kind->members;
  const std::size_t slot = model->restSlot_;
  if (slot < members.size() && members[slot] == model) {
    members[slot] = members.back();
    members.pop_back();
    if (slot < members.size()) members[slot]->restSlot_ = slot;
  }
  if (members.empty()) {
    auto& kinds = TheClocks().kinds;
    kinds.erase(std::find_if(kinds.begin(), kinds.end(), [kind](const auto& k) { return k.get() == kind; }));
  }
}

void ModelClocks::Remove(CModel* model) {
  Leave(model);
  auto& awake = TheClocks().awake;
  const auto at = std::lower_bound(awake.begin(), awake.end(), model,
                                   [](const CModel* a, const CModel* b) { return a->serial_ < b->serial_; });
  if (at != awake.end() && *at == model) awake.erase(at);
}

void ModelClocks::Wake(CModel* model) {
  if (!model->rest_) return;
  Leave(model);
  Join(model);
}

void ModelClocks::Rest(CModel* model) {
  if (model->rest_ || !model->object || !std::isfinite(model->clock_)) return;
  Clocks& clocks = TheClocks();
  const bool shared = (model->flags & CModel::kSharedClock) != 0;
  ModelClockKind* kind = nullptr;
  // The newest kinds first: a floor's pieces come to rest together.
  for (auto k = clocks.kinds.rbegin(); k != clocks.kinds.rend() && !kind; ++k)
    if ((*k)->object == model->object && (*k)->timeRate == model->timeRate && (*k)->shared == shared &&
        (*k)->clock == model->clock_)
      kind = k->get();
  if (!kind) {
    clocks.kinds.push_back(std::make_unique<ModelClockKind>(
        ModelClockKind{model->object, model->timeRate, shared, model->clock_, {}}));
    kind = clocks.kinds.back().get();
  }
  model->rest_ = kind;
  model->restSlot_ = kind->members.size();
  kind->members.push_back(model);
  clocks.resting = true;
}

void ModelClocks::AdvanceResting(double timeStep, std::uint64_t walk) {
  Clocks& clocks = TheClocks();
  // A kind whose object has more to advance now wakes; its models go on in the walk.
  std::vector<ModelClockKind*> waking;
  for (const auto& kind : clocks.kinds) {
    if (kind->object && OnlyClockAdvances(*kind->object, walk)) {
      // As CModel::Advance moves the clock of each of them.
      if (kind->shared)
        kind->clock = g_modelClock;
      else
        kind->clock += kind->timeRate * timeStep;
    } else {
      waking.push_back(kind.get());
    }
  }
  for (ModelClockKind* kind : waking) {
    const std::vector<CModel*> members = kind->members;  // the kind goes with its last member
    for (CModel* model : members) Wake(model);
  }
}

void ModelClocks::EndWalk() {
  Clocks& clocks = TheClocks();
  if (!clocks.resting) return;
  clocks.resting = false;
  auto& awake = clocks.awake;
  awake.erase(std::remove_if(awake.begin(), awake.end(), [](const CModel* m) { return m->rest_ != nullptr; }),
              awake.end());
}

void ModelClocks::ObjectGone(D3DObject* object) {
  for (const auto& kind : TheClocks().kinds)
    if (kind->object == object) kind->object = nullptr;
}

std::size_t ModelClocks::RestingModels() {
  std::size_t count = 0;
  for (const auto& kind : TheClocks().kinds) count += kind->members.size();
  return count;
}

std::size_t ModelClocks::RestingKinds() { return TheClocks().kinds.size(); }

double CModel::Clock() const { return rest_ ? rest_->clock : clock_; }

void CModel::SetClock(double seconds) {
  ModelClocks::Wake(this);
  clock_ = seconds;
}
