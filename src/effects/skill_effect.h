// The skill-effect frame: what the skill and status effects share on top of the spell-effect
// base (spell_effect.h) and the spawn helpers (spawn_helpers.h). The effect table
// (framework/effect/effect.h) already gives every effect its clock rules: a negative start
// time waits, the first update after it has step 0, an effect made while a group-2 effect
// updates is in group 2 and freezes with it, and the volume in force is kept.
//
// Adding a skill-effect family (one source pair per family, e.g. effects/thrust_hits.{h,cpp}):
//  1. Classes derive from CSpellEffect: `CSpellEffect(EffectLayerLogic, startTime)` for an
//     effect that only runs logic and spawns pieces (entered in the effect table, which ends
//     it when Update returns false); pass `enter = false` for a main effect that the
//     dispatcher hands back to its requester, who keeps, drives and deletes it.
//  2. Update(step) reads `time` (the age in seconds). Periodic output counts its pieces with
//     EmitTicks(*this, period, step), which emits nothing while the effect's group is frozen.
//  3. A piece: NewBillboard / NewFlatQuad with its start values, then its tracks
//     (SetSizeTrack, SetAlphaEnvelope, SetPositionTrack, ...), then EnterPiece(piece, texture)
//     as the last step, so the effect harness records it complete. Texture names are looked up
//     without regard to letter case. A model piece goes through KeepModel, which removes a
//     model whose geometry could not be built at once.
//  4. Creators take the request: DirectionSign reads `direction` as a mirror sign,
//     DirectionVector as an angle; counts that come from data go through ClampCount, which
//     logs each clamp. Copy the whole request before changing fields for another builder.
//  5. Registration: the family's `RegisterXxxEffects()` enters {number, creator, handed back}
//     rows with RegisterEffectCreators; skill_registry.cpp calls it from RegisterSkillEffects.
//  6. Tests (tests/effects/<family>_test.cpp) run the creators through EffectHarness: seeded
//     generator, every piece, effect, cue and light recorded; Trace() gives the counts per
//     texture and the cue order for case tables. Models need a device: GpuTest with the harness.
//  7. The real program reaches numbers that no demo skill names through the effect test's
//     test mode (field/effect_test.cpp: with the developer setting, "testmode", then a typed
//     number and Enter launch it at the walker); the family's program run types its numbers
//     (ExpectTypedEffectsLaunch in tests/app/effect_trial.h).
#pragma once

#include "effects/spell_effect.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/billboard.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_model.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

// The layer of effects that only run logic: the layer passes draw nothing of it.
inline constexpr int EffectLayerLogic = 16;

// The pieces emitted by an effect that emits every `period` seconds: the periods its age
// passed in this step (0 while its update group is frozen, and for a period of 0).
int EmitTicks(const CEffect& effect, double period, double step);

// The request's direction read as a sign: −1 mirrors x offsets and turns tilts, else +1.
float DirectionSign(float direction);
// The request's direction read as an angle d about the vertical axis: (sin d, 0, cos d).
D3DXVECTOR3 DirectionVector(float angle);

// A count that comes from data (stabs, sparkle pairs, stations, swirls, twinkles, spiral
// steps), held to [low, high]; a count outside is logged with what it counts.
int ClampCount(const char* what, double count, int low, int high);

// The model when its geometry was built; else the model is deleted at once (it leaves the
// effect table) and null is returned.
CEffectModel* KeepModel(CEffectModel* model, bool built);

// A camera-facing quad, not yet entered: the start record with pivot (0, 0) and the whole
// texture, the life and the layer; depth test on. Null when it cannot be allocated.
CBillboard* NewBillboard(const D3DXVECTOR3& position, const D3DXVECTOR2& size, float rotation, D3DCOLOR colour,
                         double life, int layer = 5);
// A world quad lying flat (facing up), not yet entered; otherwise as NewBillboard.
CPrimitive* NewFlatQuad(const D3DXVECTOR3& position, const D3DXVECTOR2& size, float rotation, D3DCOLOR colour,
                        double life, int layer = 5);

// A channel's tween, curve and parameters (an end value or a rate; the fade's two fractions).
template <class T>
void SetChannel(BillboardChannel<T>& channel, TweenFunction<T> tween, easing_t ease, const T& p1, const T& p2 = T{}) {
  channel.tween = tween;
  channel.ease = ease;
  channel.p1 = p1;
  channel.p2 = p2;
}

// Tracks from the start value to an end value along a curve over the piece's life.
void SetPositionTrack(CBillboard* piece, const D3DXVECTOR3& to, easing_t ease);
void SetRotationTrack(CBillboard* piece, float to, easing_t ease);
// The alpha (0 to 1) from the start colour's alpha to `to`.
void SetAlphaTrack(CBillboard* piece, float to, easing_t ease);

// A streak spark (SpawnSparkBall) of that height and width factor, starting `delay` late.
void SpawnStreakSpark(const D3DXVECTOR3& at, D3DCOLOR colour, float rotation, float pivotEnd, double life, float height,
                      float widthFactor, double delay);

// An ARGB colour with the alpha byte replaced.
constexpr D3DCOLOR WithAlpha(D3DCOLOR colour, int alpha) {
  return (colour & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha & 0xFF) << 24);
}

}  // namespace efEffect
