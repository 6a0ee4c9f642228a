// A headless stage for the effect library's tests: the effect table emptied, the library's
// creators registered, the shared generator seeded, and everything an effect makes
// recorded — every piece entered in a batcher (class, texture, layer, start record, tracks,
// life, start delay), every effect the library constructs, every sound cue asked for and
// the lights on the effect light list. Frames are stepped at any rate; the tracks of a
// recorded piece can be sampled at any age. Everything is put back when the harness goes.
//
//   EffectHarness h;                       // seed 1, camera 10 units away along +z
//   h.Create(Request(13763, {0, 0, 0}));   // through the dispatcher
//   h.Run(1.0, 60);
//   EXPECT_EQ(h.CountPieces("smoke"), 17);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "effects/effect_lights.h"
#include "effects/spell_effect.h"
#include "framework/effect/billboard.h"
#include "framework/effect/effect_dispatcher.h"

struct RecordedPiece {
  std::string kind;     // class without namespace: "CBillboard", "CPrimitive", ...
  std::string texture;  // the name it was given ("" for none)
  int layer = 0;
  SBillboardParam start;
  double life = 0;
  double delay = 0;  // seconds before it appears (its negative start time), 0 for none
  bool depthTest = true;
  unsigned updateMask = 1, drawMask = 1;
  int frame = 0;         // the harness frame in which it was spawned
  double spawnedAt = 0;  // the harness clock then
  std::shared_ptr<const CBillboard> snapshot;  // the piece as spawned, without its texture

  // The piece's values after `elapsed` seconds of its own life (its tracks run).
  CBillboard At(double elapsed) const;
};

struct RecordedEffect {
  std::string kind;
  std::string texture;
  int layer = 0;
  double time = 0;  // its local time when made (negative: a start delay)
  D3DXVECTOR3 position{0, 0, 0};
  const CEffect* effect = nullptr;  // valid only while it lives
  int frame = 0;
};

struct RecordedCue {
  std::string name;
  int volume = 0;
  double delay = 0;
  int frame = 0;
};

class EffectHarness : public efEffect::SpawnObserver {
 public:
  explicit EffectHarness(std::uint32_t seed = 1);
  ~EffectHarness() override;
  EffectHarness(const EffectHarness&) = delete;
  EffectHarness& operator=(const EffectHarness&) = delete;

  // Through the dispatcher; returned effects are kept and advanced by the harness.
  CEffect* Create(const EffectRequest& request);
  // Takes over an effect the test made directly and that is not in the effect table.
  void Own(CEffect* effect);
  // One frame: the effect table's update pass with this step, then the held effects.
  void Step(double dt);
  // Whole frames at `fps` covering `seconds` (rounded to the nearest frame).
  void Run(double seconds, double fps);
  // Frames until nothing is left alive or `limit` seconds have passed; true when all ended.
  // `after_each_frame` runs after every frame: the place to read an effect recorded in it,
  // which may be gone by the end.
  bool RunToEnd(double fps, double limit = 30, const std::function<void()>& after_each_frame = {});

  // A step for RunToEnd's `after_each_frame`: hands each effect of `kind` recorded from now
  // on to `read` in the frame that made it, while it lives.
  std::function<void()> ReadNewEffects(std::string kind, std::function<void(const RecordedEffect&)> read) const;

  const std::vector<RecordedPiece>& Pieces() const { return pieces_; }
  const std::vector<RecordedEffect>& Effects() const { return effects_; }
  const std::vector<RecordedCue>& Cues() const { return cues_; }
  int CountPieces(const std::string& texture) const;
  // The pieces recorded so far, counted per texture in the order each texture first came,
  // then the cues in the order they were asked for: "explo_00*2 ball_02*20 | ef153 ef931".
  // Case tables compare one line per request.
  std::string Trace() const;
  int CountEffects(const std::string& kind) const;
  // The lights on the effect light list now.
  std::vector<const efEffect::CLight*> Lights() const;
  // Quads alive in the batchers, and effects alive in the table or held here (batchers
  // themselves not counted).
  int LivePieces() const;
  int LiveEffects() const;
  int Frame() const { return frame_; }
  double Clock() const { return clock_; }
  void ClearRecords();

  // A request with the fields most creators read.
  static EffectRequest Request(int number, const D3DXVECTOR3& position = {0, 0, 0}, float scale = 1.0f,
                               float param1 = 0, float param2 = 0);

  void OnPiece(const CBillboard& piece, const char* texture) override;
  void OnEffect(const CEffect& effect, const char* texture) override;

 private:
  static void OnCue(const char* name, int volume, double delay);
  Xorshift128 savedRandom_;
  std::vector<RecordedPiece> pieces_;
  std::vector<RecordedEffect> effects_;
  std::vector<RecordedCue> cues_;
  std::vector<std::unique_ptr<CEffect>> held_;
  int frame_ = 0;
  double clock_ = 0;
};

// Whether the effect is in the effect table now.
bool InTable(const CEffect* effect);
// Advances an effect the test owns by the table's rules (a start delay waits, the first
// update has step 0) together with the harness's frames, and deletes it at its end; answers
// the local time at which its update returned false, or -1 when it was still running after
// `limit` seconds.
double RunOwnedToEnd(EffectHarness& h, CEffect* effect, double limit = 10, double step = 1.0 / 64);
