/*
 * Drives effects through simulated time for the tests and records what they spawn. While a harness
 * lives it is the observer for pieces, effects and sound cues, and each spawn is copied into a
 * list stamped with the current frame. A test creates an effect from a request, advances it with
 * the stepping methods, then reads the lists or counts what is still alive. The effect table,
 * random generator, view and update mask are shared globals, so harnesses must not overlap.
 */
#include "effects/effect_harness.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "core/files/resource_path.h"
#include "effects/skill_registry.h"
#include "effects/spell_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/sound_cue.h"
#include "framework/effect/vertex_mgr.h"

namespace {

// The cue observer is a plain function without an object; this pointer leads it to the live
// harness.
EffectHarness* g_current = nullptr;

// The class name without its namespaces.
std::string KindOf(const std::type_info& type) {
  // A failed demangling falls back to the raw type name. The demangler allocates its result with
  // malloc, hence the free, which accepts null.
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && name ? name : type.name();
  std::free(name);
  const auto colon = kind.rfind("::");
  return colon == std::string::npos ? kind : kind.substr(colon + 2);
}

}  // namespace

// Works on a fresh copy each time, so samples may be taken in any order and after the piece itself
// is gone.
CBillboard RecordedPiece::At(double elapsed) const {
  CBillboard copy(*snapshot);
  copy.texture = nullptr;
  // At the end of its life a piece stops running its tracks: sample just before it.
  copy.time = elapsed >= copy.life && copy.life > 0 ? std::nextafter(copy.life, 0.0) : elapsed;
  copy.Update(0);
  return copy;
}

// The old random state is saved before the reseed, which makes each run repeatable. The observers
// go in last, so nothing done during setup is recorded.
EffectHarness::EffectHarness(std::uint32_t seed) : savedRandom_(g_Random) {
  ResetEffects();
  ClearSoundCueHolds();
  SetResourceFolders("PellumorWorks\\Vostrel");  // picture names resolve as in the program
  g_Random = Xorshift128::FromSeedWord(seed);
  efEffect::RegisterSpellEffects();
  efEffect::RegisterSkillEffects();
  g_effectView = CEffectView{};
  g_effectView.direction = {0, 0, 1};
  g_effectView.side = {1, 0, 0};
  g_effectView.distance = 10;
  g_effectUpdateMask = 0xFFFFFFFFu;
  efEffect::g_spawnObserver = this;
  g_current = this;
  g_soundCueObserver = &EffectHarness::OnCue;
}

// Observers are detached first, so teardown records nothing. The random state returns after the
// effects are gone, so draws made while they are destroyed cannot shift it.
EffectHarness::~EffectHarness() {
  efEffect::g_spawnObserver = nullptr;
  g_soundCueObserver = nullptr;
  g_current = nullptr;
  held_.clear();
  ResetEffects();
  ClearSoundCueHolds();
  g_effectView = CEffectView{};
  g_effectUpdateMask = 0xFFFFFFFFu;
  g_Random = savedRandom_;
  // The effect library's creators leave with the harness: tests run after it in the same
  // process (the battle's launchers among them) find the stand-ins, as in a process that
  // never registered them.
  ClearEffectCreators();
  SetSmokeMarkerMaker(nullptr);
}

// The target starts equal to the position; a test that needs a flight must set its own.
EffectRequest EffectHarness::Request(int number, const D3DXVECTOR3& position, float scale, float param1,
                                     float param2) {
  EffectRequest r;
  r.number = number;
  r.position = position;
  r.target = position;
  r.scale = scale;
  r.param1 = param1;
  r.param2 = param2;
  return r;
}

// The returned pointer is only borrowed: the harness deletes the effect once its update reports
// the end. Null is a normal result for numbers whose creator leaves no controller to hold.
CEffect* EffectHarness::Create(const EffectRequest& request) {
  CEffect* effect = CreateEffect(request);
  if (effect) Own(effect);
  return effect;
}

// Leaving the table keeps the effect from being stepped twice a frame, by the table and by the
// held list.
void EffectHarness::Own(CEffect* effect) {
  if (!effect) return;
  effect->Unregister();
  held_.emplace_back(effect);
}

// The table runs before the held effects, so whatever a held effect spawns gets its first table
// update in the next step.
void EffectHarness::Step(double dt) {
  ++frame_;
  clock_ += dt;
  UpdateEffects(dt);
  // Held effects follow the table's time rules (a start delay waits, the first update
  // after it has step 0).
  for (auto& owned : held_) {
    CEffect* e = owned.get();
    double s = efEffect::GroupStep(*e, dt);
    // Time left over from the delay is dropped: at -0.05 with a step of 0.1 the clock passes zero,
    // is set to 0, and the update gets step 0.
    if (e->time < 0) {
      e->time += s;
      if (e->time < 0) continue;
      e->time = 0;
      s = 0;
    }
    if (!(e->flags & CEffect::kRunning)) s = 0;
    e->time += s;
    e->flags |= CEffect::kRunning;
    if (!e->Update(s)) owned.reset();
  }
  // Finished effects only empty their slot in the loop; erasing there would invalidate the
  // iteration.
  std::erase_if(held_, [](const auto& p) { return !p; });
  UpdateSoundCueHolds(dt);
}

// Counts whole frames instead of adding up time, so rounding cannot add or lose one: 0.2 s at 60
// is 12 frames.
void EffectHarness::Run(double seconds, double fps) {
  const long frames = std::lround(seconds * fps);
  for (long i = 0; i < frames; ++i) Step(1.0 / fps);
}

// The callback runs before the check, so it also sees the final frame. False means the limit
// passed with something still alive.
bool EffectHarness::RunToEnd(double fps, double limit, const std::function<void()>& after_each_frame) {
  for (double t = 0; t < limit; t += 1.0 / fps) {
    Step(1.0 / fps);
    if (after_each_frame) after_each_frame();
    if (LivePieces() == 0 && LiveEffects() == 0) return true;
  }
  return false;
}

// Reading starts after the effects already recorded, and each call resumes where the last stopped.
// The index is not rewound by clearing the records, and the harness must outlive the returned
// function.
std::function<void()> EffectHarness::ReadNewEffects(std::string kind,
                                                    std::function<void(const RecordedEffect&)> read) const {
  return [this, kind = std::move(kind), read = std::move(read), next = effects_.size()]() mutable {
    for (; next < effects_.size(); ++next)
      if (effects_[next].kind == kind) read(effects_[next]);
  };
}

int EffectHarness::CountPieces(const std::string& texture) const {
  int n = 0;
  for (const RecordedPiece& p : pieces_) n += p.texture == texture;
  return n;
}

// Textures keep the order of their first appearance, as in "ball_05*32 ball_03*32 | ef075 ef109".
// Cue delays and volumes are left out.
std::string EffectHarness::Trace() const {
  std::vector<std::pair<std::string, int>> counts;
  for (const RecordedPiece& p : pieces_) {
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == p.texture; });
    if (at == counts.end()) counts.emplace_back(p.texture, 1);
    else ++at->second;
  }
  std::string out;
  for (const auto& [texture, n] : counts) out += (out.empty() ? "" : " ") + texture + "*" + std::to_string(n);
  out += " |";
  for (const RecordedCue& c : cues_) out += " " + c.name;
  return out;
}

int EffectHarness::CountEffects(const std::string& kind) const {
  int n = 0;
  for (const RecordedEffect& e : effects_) n += e.kind == kind;
  return n;
}

std::vector<const efEffect::CLight*> EffectHarness::Lights() const {
  std::vector<const efEffect::CLight*> lights;
  for (CEffect* e : g_effectLights)
    if (auto* l = dynamic_cast<const efEffect::CLight*>(e)) lights.push_back(l);
  return lights;
}

// Occupied quads are all slots minus the free ones, summed over the layers that have a manager.
int EffectHarness::LivePieces() const {
  int n = 0;
  for (int layer = 0; layer < kVertexMgrLayers; ++layer)
    if (const CVertexMgr* m = CVertexMgr::Of(layer))
      n += m->quads.Count() - static_cast<int>(m->quads.FreeCount());
  return n;
}

// Vertex managers sit in the same table but are not counted; otherwise one staying there would
// keep a run from ever ending.
int EffectHarness::LiveEffects() const {
  int n = static_cast<int>(held_.size());
  for (int i = 0; i < g_effectList.Count(); ++i)
    if (CEffect* e = g_effectList.At(i); e && !dynamic_cast<CVertexMgr*>(e)) ++n;
  return n;
}

// The clock, the frame number and the live effects carry on unchanged.
void EffectHarness::ClearRecords() {
  pieces_.clear();
  effects_.clear();
  cues_.clear();
}

// The kind must come from the piece itself, because the snapshot is sliced to a plain CBillboard.
// A negative start time is stored as a positive delay: -0.6 becomes 0.6.
void EffectHarness::OnPiece(const CBillboard& piece, const char* texture) {
  RecordedPiece r;
  r.kind = KindOf(typeid(piece));
  r.texture = texture;
  r.layer = piece.layer;
  r.start = piece.start;
  r.life = piece.life;
  r.delay = piece.time < 0 ? -piece.time : 0;
  r.depthTest = piece.depthTest;
  r.updateMask = piece.updateMask;
  r.drawMask = piece.drawMask;
  r.frame = frame_;
  r.spawnedAt = clock_;
  auto copy = std::make_shared<CBillboard>(piece);
  copy->texture = nullptr;  // the copy holds no reference of its own
  copy->slot = -1;
  copy->flags = 0;
  r.snapshot = std::move(copy);
  pieces_.push_back(std::move(r));
}

// The values are those at the spawn, but the effect pointer is not owned and is valid only while
// the effect lives.
void EffectHarness::OnEffect(const CEffect& effect, const char* texture) {
  RecordedEffect r;
  r.kind = KindOf(typeid(effect));
  r.texture = texture;
  r.layer = effect.layer;
  r.time = effect.time;
  r.position = effect.position;
  r.effect = &effect;
  r.frame = frame_;
  effects_.push_back(std::move(r));
}

void EffectHarness::OnCue(const char* name, int volume, double delay) {
  if (g_current) g_current->cues_.push_back({name ? name : "", volume, delay, g_current->frame_});
}

// Compares addresses without dereferencing, so it may be asked about an effect already deleted.
// Held effects are not found here.
bool InTable(const CEffect* e) {
  for (int i = 0; i < g_effectList.Count(); ++i)
    if (g_effectList.At(i) == e) return true;
  return false;
}

// Takes ownership of e and deletes it on both exits. It must be neither in the table nor held, or
// it would be stepped twice. Returns the effect's own time at its end, without any start delay, or
// -1 at the limit.
double RunOwnedToEnd(EffectHarness& h, CEffect* e, double limit, double step) {
  bool first = true;
  for (double clock = 0; clock < limit; clock += step) {
    h.Step(step);
    double s = step;
    if (e->time < 0) {
      e->time += s;
      if (e->time < 0) continue;
      e->time = 0;
      s = 0;
    }
    if (first) s = 0;
    first = false;
    e->time += s;
    if (!e->Update(s)) {
      const double end = e->time;
      delete e;
      return end;
    }
  }
  delete e;
  return -1;
}
