/*
 * Holds the small shared steps from which skill effects are put together: counting periodic
 * output, reading a request's direction, clamping counts and making pieces. The New functions
 * return a piece that is not yet entered, or null; the track setters write through the pointer
 * unchecked, so callers test for null first. A track sets only the end value and the curve, since
 * the start comes from the piece's own start record.
 */
#include "effects/skill_effect.h"

#include <cmath>
#include <new>

#include "core/log.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

int EmitTicks(const CEffect& effect, double period, double step) {
  return CountTicks(period, effect.time, GroupStep(effect, step));
}

// Zero counts as positive, so a request without a direction is not mirrored.
float DirectionSign(float direction) { return direction < 0 ? -1.0f : 1.0f; }

D3DXVECTOR3 DirectionVector(float angle) { return {std::sin(angle), 0, std::cos(angle)}; }

// Truncates toward zero inside the range and converts only after both bounds are checked, because
// casting a double that does not fit an int is undefined. With limits 1 to 5, 2.9 gives 2 without
// a log line, while 7.9 gives 5 and 0.5 gives 1, both logged.
int ClampCount(const char* what, double count, int low, int high) {
  // A NaN compares false everywhere: it counts as the low end.
  const int held = count >= high ? high : count >= low ? static_cast<int>(count) : low;
  if (!(count >= low && count <= high))
    LogPrint("effect: %s count %g is outside %d to %d; %d is used", what ? what : "piece", count, low, high, held);
  return held;
}

// Callers must go on with the returned pointer, not the one they passed in, which is dangling
// after a failure.
CEffectModel* KeepModel(CEffectModel* model, bool built) {
  if (built) return model;
  delete model;  // leaves the effect table
  return nullptr;
}

CBillboard* NewBillboard(const D3DXVECTOR3& position, const D3DXVECTOR2& size, float rotation, D3DCOLOR colour,
                         double life, int layer) {
  return new (std::nothrow) CBillboard(life, SBillboardParam(rotation, position, size, colour, {0, 0, 1, 1}), layer);
}

CPrimitive* NewFlatQuad(const D3DXVECTOR3& position, const D3DXVECTOR2& size, float rotation, D3DCOLOR colour,
                        double life, int layer) {
  // Without the axis mode a world quad lies in the x-z plane and turns about y.
  return new (std::nothrow) CPrimitive(life, SBillboardParam(rotation, position, size, colour, {0, 0, 1, 1}), layer);
}

void SetPositionTrack(CBillboard* piece, const D3DXVECTOR3& to, easing_t ease) {
  SetChannel(piece->positionChannel, TweenVec3, ease, to);
}

void SetRotationTrack(CBillboard* piece, float to, easing_t ease) { SetChannel(piece->angleChannel, TweenFloat, ease, to); }

void SetAlphaTrack(CBillboard* piece, float to, easing_t ease) { SetChannel(piece->alphaChannel, TweenFloat, ease, to); }

void SpawnStreakSpark(const D3DXVECTOR3& at, D3DCOLOR colour, float rotation, float pivotEnd, double life, float height,
                      float widthFactor, double delay) {
  if (CBillboard* q = SpawnSparkBall(at, colour, height * widthFactor, height, rotation, pivotEnd, life))
    q->time = -delay;
}

}  // namespace efEffect
