/*
 * Lays overlapping ring quads at a steady beat, so that short-lived pieces read as one lasting,
 * turning circle. Each ring keeps the place it was laid at, so moving the effect shifts only later
 * ones.
 */
#include "effects/magic_square.h"

#include <new>

#include "effects/spawn_helpers.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

CMagicSquare::CMagicSquare(float s, const D3DXVECTOR3& p, D3DCOLOR c)
    : CSpellEffect(16, 0.0, false), size(s), colour(c) {
  position = p;
  LoadTextures({"s_ring0"});
}

bool CMagicSquare::Update(double step) {
  if (stopped) return false;
  const int n = CountTicks(0.1, time, step);
  for (int i = 0; i < n; ++i) {
    // The effect's age serves as the angle in radians: a ring laid at 2 s turns from 2.0 to 2.2
    // during its 0.5 s.
    const auto turn = static_cast<float>(time);
    auto* q = new (std::nothrow) CPrimitive(
        0.5, SBillboardParam(turn, position + D3DXVECTOR3(0, 0.3f, 0), {size, size}, colour, {0, 0, 1, 1}), 5);
    if (!q) continue;
    q->angleChannel.tween = TweenFloat;
    q->angleChannel.ease = EaseLinear;
    q->angleChannel.p1 = turn + 0.2f;
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "s_ring0");
  }
  return true;
}

D3DCOLOR MagicSquareColour(int variant) {
  switch (variant) {
    case 1: return 0x6EF05032u;
    case 2: return 0x823232F0u;
    case 3: return 0x64789632u;
    case 4: return 0x785032A0u;
    default: return 0x6432823Cu;
  }
}

}  // namespace efEffect
