/*
 * Builds one flat quad with a random start angle, tweens its size from `from` to `to`, gives it a
 * slow turn and a fade, then enters it.
 */
#include "effects/wind_swirl.h"

#include <new>

#include "effects/spawn_helpers.h"
#include "effects/spell_effect.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

CBillboard* SpawnWindSwirl(const D3DXVECTOR3& position, D3DCOLOR colour, float from, float to, int layer,
                           double life) {
  const float theta = 2 * D3DX_PI * RandomUnitF();
  auto* q = new (std::nothrow) CPrimitive(life, SBillboardParam(theta, position, {from, from}, colour, {0, 0, 1, 1}),
                                          layer, {0, 1, 0}, true, false);
  if (!q) return nullptr;
  SetSizeTrack(q, {to, to}, EaseSqrt);
  const float speed = 0.5f + 0.5f * RandomUnitF();
  q->angleChannel.tween = TweenFloatRate;
  q->angleChannel.ease = EaseLinear;
  // The sign is drawn apart from the speed, so swirls turn both ways at 0.5 to 1.
  q->angleChannel.p1 = RandomBit() ? speed : -speed;
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  q->depthTest = true;
  return EnterPiece(q, "wind_00");
}

}  // namespace efEffect
