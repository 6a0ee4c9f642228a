// The spawn helpers: free functions that make one short-lived piece (or a few) with its
// size, colour, fade and life already animated, entered in the batcher of its layer or in
// the effect table, where it ends by itself. A returned piece may be adjusted by the caller
// in the same frame only. Sizes are half-extents; times are seconds.
#pragma once

#include "framework/effect/billboard.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_model.h"
#include "platform/gpu/d3dx_math.h"

namespace efEffect {

// The curves the spell pieces run along (the shared easing table's own functions).
inline constexpr easing_t EaseLinear = &velmora::easing::t_lerp;
inline constexpr easing_t EaseSqrt = &velmora::easing::t_sqrt;
inline constexpr easing_t EaseFourthRoot = &velmora::easing::t_sqrt2;
inline constexpr easing_t EaseRoot16 = &velmora::easing::t_sqrt4;
inline constexpr easing_t EaseSquare = &velmora::easing::t_pow2;
inline constexpr easing_t EaseCube = &velmora::easing::t_pow3;
inline constexpr easing_t EaseSinArch = &velmora::easing::t_rsin;
inline constexpr easing_t EaseFlicker = &EaseRandomBlink;
// |sin(10 pi x)|: five blinks over a life.
float EaseBlink(double x);

// The alpha track of the pieces: rises over the first fadeIn of the life, holds, and falls
// to 0 from fadeOut of the life to its end.
void SetAlphaEnvelope(CBillboard* piece, float fadeIn, float fadeOut);
// Size track from the start record's half size to `to` along the curve.
void SetSizeTrack(CBillboard* piece, const D3DXVECTOR2& to, easing_t ease);

// The position track of pieces that circle an axis: with start values (a0, h0, r0) in p1,
// end values (a1, h1, r1) in p2 and the start position as the centre, angle, middle value
// and radius run along the curve and the piece stands at centre + (r cos a + h, 0, r sin a).
bool CylinderTrack(D3DXVECTOR3* out, const D3DXVECTOR3* centre, double time, double life, easing_t ease,
                   const void* p1, const void* p2);

CBillboard* SpawnCircleBillboard(const D3DXVECTOR3& position, float size, D3DCOLOR colour, double life);
CBillboard* SpawnRingWave(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                          double life);
// A delay starts the piece that many seconds later.
CBillboard* SpawnFlashBillboard(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                                int layer, double life, double delay = 0);
CBillboard* SpawnOrientedRing(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                              const D3DXVECTOR3* direction, double life, double delay = 0);
CEffectModel* SpawnFacingRingModel(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size,
                                   float repeat, double life);
CEffectModel* SpawnRingModel(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size, float repeat,
                             double life);
CBillboard* SpawnSparkBall(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height, float rotation,
                           float anchorY, double life);
CBillboard* SpawnShrinkingSparkBall(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height,
                                    float rotation, float anchorY, double life);
// Three puffs thrown apart from the origin; returns the last one entered.
CBillboard* SpawnSmokeBurst(const D3DXVECTOR3* velocity, const D3DXVECTOR3& origin, float radius, D3DCOLOR colour,
                            double startTime, float speed);
CBillboard* SpawnSmokePuff(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity);

// A puff thrown out on the ground plane, pulled back and rising: its draws, in this order
// (start size (0.4 to 0.6) × size, angle, reach 0 to 5, drag, lift (base to base + 0.5) × size).
struct PuffThrow {
  float startSize;
  D3DXVECTOR3 spread;  // size × reach × (cos angle, 0, sin angle)
  float drag, lift;
};
PuffThrow DrawPuffThrow(float size, float liftBase);
// The puff on layer 5: flies with `velocity` per life and the throw's pull and lift per life
// squared, grows to 2.4 times its start size and fades in and out.
CBillboard* SpawnThrownPuff(const char* texture, const D3DXVECTOR3& position, D3DCOLOR colour, const PuffThrow& t,
                            const D3DXVECTOR3& velocity, double life, bool depthTest);

}  // namespace efEffect
