/*
 * Makes the stock pieces that spell and skill effects share: rings, flashes, spark balls and
 * smoke. The spawners follow one path: fill a start record, allocate without throwing, set the
 * channels, then enter the piece with its texture or, for models, give the texture and note the
 * effect. Null means that no piece was made. Once entered, a piece follows its channels alone, so
 * a caller may ignore the pointer or use it to adjust the piece, such as its start time.
 */
#include "effects/spawn_helpers.h"

#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/spell_effect.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

SBillboardParam Start(const D3DXVECTOR3& position, const D3DXVECTOR2& half, D3DCOLOR colour,
                      const D3DXVECTOR4& rect = {0, 0, 1, 1}, float angle = 0) {
  return SBillboardParam(angle, position, half, colour, rect);
}

// A flat ring quad of layer 5 with the depth test, turned onto `axis` when one is given.
CBillboard* Ring(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                 const D3DXVECTOR3* axis, double life, easing_t ease, double delay = 0) {
  // The flag after the axis turns the axis mode on. Without a direction it is off, the quad lies
  // flat in the x-z plane, and the (0, 1, 0) merely fills the argument.
  auto* q = new (std::nothrow) CPrimitive(life, Start(position, {0, 0}, colour), 5, axis ? *axis : D3DXVECTOR3(0, 1, 0),
                                          axis != nullptr, false);
  if (!q) return nullptr;
  q->time = -delay;
  SetSizeTrack(q, {size, size}, ease);
  SetAlphaEnvelope(q, 0.0f, 0.7f);
  return EnterPiece(q, texture);
}

CEffectModel* RingModel(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size, float repeat,
                        double life, bool facing) {
  SEffectModelParam start;
  start.position = position;
  // The height scale is 0 here and in the end value too, so the cylinder stays pressed flat and
  // its end radii 0.5 and 1 become the inner and outer edge of a ring. At full growth the ring
  // spans from half of `size` to `size`.
  start.scale = {0, 0, 0};
  start.top = inner;
  start.bottom = outer;
  start.window = {0, 0, 8, repeat};
  auto* m = new (std::nothrow) CEffectModel(start, 5, life);
  if (!m) return nullptr;
  // Unlike the rotate cone, a model whose mesh failed is kept, so callers get a non-null pointer
  // in that case too.
  if (!m->model.CreateCylinder(32, 0.5f, 1.0f) ||
      !m->model.SetColorGradient(EaseLinear, D3DXCOLOR(inner), D3DXCOLOR(outer))) {
    // Without a device the mesh cannot be built; the piece still runs its tracks.
  }
  GiveTexture(m, "effect06");
  m->addressMode = D3DTADDRESS_WRAP;
  m->faceCamera = facing ? 1 : 0;
  // The camera-facing ring is drawn without the depth test, so scenery in front does not cut it;
  // the flat one is tested like other things in the world.
  m->depthTest = facing ? 0 : 1;
  m->scaleChannel.tween = TweenVec3;
  m->scaleChannel.ease = EaseSqrt;
  m->scaleChannel.p1 = {size, 0, size};
  m->alphaChannel.tween = TweenFloatEnvelope;
  m->alphaChannel.ease = EaseLinear;
  m->alphaChannel.p1 = 0.0f;
  m->alphaChannel.p2 = 0.7f;
  NoteEffect(m, "effect06");
  return m;
}

CBillboard* SparkBall(const D3DXVECTOR3& position, D3DCOLOR colour, const D3DXVECTOR2& from,
                      const D3DXVECTOR2& to, float rotation, float anchorFrom, float anchorTo, easing_t anchorEase,
                      const D3DXVECTOR4& rect, float fadeIn, float fadeOut, double life) {
  SBillboardParam start = Start(position, from, colour, rect, rotation);
  // The pivot moves along the quad's length while the size changes, so the spark slides away from
  // its point as well as growing or shrinking.
  start.pivot = {0, anchorFrom};
  auto* q = new (std::nothrow) CBillboard(life, start, 5);
  if (!q) return nullptr;
  q->depthTest = false;
  SetSizeTrack(q, to, EaseSqrt);
  q->pivotChannel.tween = TweenVec2;
  q->pivotChannel.ease = anchorEase;
  q->pivotChannel.p1 = {0, anchorTo};
  SetAlphaEnvelope(q, fadeIn, fadeOut);
  return EnterPiece(q, "spark_ball");
}

}  // namespace

// Gives ten equal pulses over 0 to 1: it is 0 at every tenth, such as 0.1 and 0.2, and peaks at 1
// halfway between, as at 0.05.
float EaseBlink(double x) { return static_cast<float>(std::fabs(std::sin(10 * D3DX_PI * x))); }

void SetAlphaEnvelope(CBillboard* piece, float fadeIn, float fadeOut) {
  piece->alphaChannel.tween = TweenFloatEnvelope;
  piece->alphaChannel.ease = EaseLinear;
  piece->alphaChannel.p1 = fadeIn;
  piece->alphaChannel.p2 = fadeOut;
}

void SetSizeTrack(CBillboard* piece, const D3DXVECTOR2& to, easing_t ease) {
  piece->halfSizeChannel.tween = TweenVec2;
  piece->halfSizeChannel.ease = ease;
  piece->halfSizeChannel.p1 = to;
}

// A channel tween that works in polar terms: p1 and p2 must each point to a D3DXVECTOR3 whose x is
// an angle in radians and whose z is a radius. Blending these instead of points makes the path an
// arc: from angle 0 to pi at a constant radius the piece sweeps a half circle and does not cut
// through the middle.
bool CylinderTrack(D3DXVECTOR3* out, const D3DXVECTOR3* centre, double time, double life, easing_t ease,
                   const void* p1, const void* p2) {
  const auto& from = *static_cast<const D3DXVECTOR3*>(p1);
  const auto& to = *static_cast<const D3DXVECTOR3*>(p2);
  // A life of 0 or less takes the end values at once, which avoids the division.
  const double t = life > 0 ? time / life : 1.0;
  // Without a curve the plain fraction of the life is used.
  const float e = ease ? ease(t) : static_cast<float>(t);
  const float a = from.x + e * (to.x - from.x), h = from.y + e * (to.y - from.y), r = from.z + e * (to.z - from.z);
  *out = *centre + D3DXVECTOR3(r * std::cos(a) + h, 0, r * std::sin(a));
  return true;
}

CBillboard* SpawnCircleBillboard(const D3DXVECTOR3& position, float size, D3DCOLOR colour, double life) {
  auto* q = new (std::nothrow) CBillboard(life, Start(position, {0, 0}, colour), 5);
  if (!q) return nullptr;
  q->depthTest = false;
  SetSizeTrack(q, {size, size}, EaseFourthRoot);
  SetAlphaEnvelope(q, 0.0f, 0.7f);
  return EnterPiece(q, "circle_11");
}

CBillboard* SpawnRingWave(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                          double life) {
  return Ring(texture, position, size, colour, nullptr, life, EaseFourthRoot);
}

CBillboard* SpawnFlashBillboard(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                                int layer, double life, double delay) {
  auto* q = new (std::nothrow) CBillboard(life, Start(position, {0, 0}, colour), layer);
  if (!q) return nullptr;
  q->time = -delay;
  q->depthTest = false;
  SetSizeTrack(q, {size, size}, EaseSqrt);
  SetAlphaEnvelope(q, 0.0f, 0.7f);
  return EnterPiece(q, texture);
}

CBillboard* SpawnOrientedRing(const char* texture, const D3DXVECTOR3& position, float size, D3DCOLOR colour,
                              const D3DXVECTOR3* direction, double life, double delay) {
  return Ring(texture, position, size, colour, direction, life, EaseSqrt, delay);
}

CEffectModel* SpawnFacingRingModel(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size,
                                   float repeat, double life) {
  return RingModel(position, inner, outer, size, repeat, life, true);
}

CEffectModel* SpawnRingModel(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size, float repeat,
                             double life) {
  return RingModel(position, inner, outer, size, repeat, life, false);
}

CBillboard* SpawnSparkBall(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height, float rotation,
                           float anchorY, double life) {
  // Starts at 70 % of the final size: width 1 and height 4 grow from (0.7, 2.8) to (1, 4). Only
  // the left quarter of the texture is shown.
  return SparkBall(position, colour, {0.7f * width, 0.7f * height}, {width, height}, rotation, 0.0f, anchorY,
                   EaseSqrt, {0, 0, 0.25f, 1}, 0.1f, 0.8f, life);
}

CBillboard* SpawnShrinkingSparkBall(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height,
                                    float rotation, float anchorY, double life) {
  // The mirror of SpawnSparkBall: it starts at full size, ends at 40 %, and its pivot runs from
  // the given anchor to 0.4. The rectangle's swapped 1 and 0 turn the texture upside down.
  return SparkBall(position, colour, {width, height}, {0.4f * width, 0.4f * height}, rotation, anchorY, 0.4f,
                   EaseSquare, {0, 1, 0.25f, 0}, 0.2f, 0.9f, life);
}

CBillboard* SpawnSmokeBurst(const D3DXVECTOR3* velocity, const D3DXVECTOR3& origin, float radius, D3DCOLOR colour,
                            double startTime, float speed) {
  // One random angle is drawn for the whole burst and the three puffs are set a third of a turn
  // apart from it, so they spread evenly while each burst points differently.
  const float phi = Uniform() * kTwoPi;
  CBillboard* last = nullptr;
  for (int i = 0; i < 3; ++i) {
    const float s = (0.4f + 0.2f * Uniform()) * radius;
    const float theta = Uniform() * kTwoPi;
    // A higher speed shortens the life, so 2 halves it; `speed` must not be 0.
    const double life = (0.8 + 0.4 * Uniform52()) / speed;
    auto* q = new (std::nothrow) CBillboard(life, Start(origin, {s, s}, colour, {0, 0, 1, 1}, theta), 2);
    if (!q) continue;
    // Clears the alpha of the piece's current colour only after construction, so the start record
    // was still built from the full colour.
    q->colour &= 0x00FFFFFFu;
    q->time = startTime;
    q->depthTest = false;
    const float a = phi + static_cast<float>(i) * kTwoPi / 3;
    const float d = (1.5f + Uniform()) * radius;
    D3DXVECTOR3 v(d * std::cos(a), 0, d * std::sin(a));
    if (velocity) v += *velocity;
    q->positionChannel.tween = TweenVec3Ballistic;
    q->positionChannel.ease = EaseLinear;
    q->positionChannel.p1 = v;
    q->positionChannel.p2 = {0, 3 * Uniform() * radius, 0};
    SetSizeTrack(q, {2.4f * s, 2.4f * s}, EaseLinear);
    q->angleChannel.tween = TweenFloat;
    q->angleChannel.ease = EaseLinear;
    // The end angle lies within an eighth of a turn either side of the start, so puffs roll both
    // ways.
    q->angleChannel.p1 = theta + (Uniform() * D3DX_PI / 2 - D3DX_PI / 4);
    SetAlphaEnvelope(q, 0.2f, 0.7f);
    // Keeps the last puff that was really entered; the result is null only when none of the three
    // was.
    if (CBillboard* entered = EnterPiece(q, "smoke_00")) last = entered;
  }
  return last;
}

CBillboard* SpawnSmokePuff(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity) {
  const float s = (0.4f + 0.2f * Uniform()) * size;
  const double life = 0.7 + 0.2 * Uniform52();
  auto* q = new (std::nothrow) CBillboard(life, Start(position, {s, s}, colour), 2);
  if (!q) return nullptr;
  if (velocity) {
    q->positionChannel.tween = TweenVec3Rate;
    q->positionChannel.ease = EaseLinear;
    q->positionChannel.p1 = *velocity;
  }
  SetSizeTrack(q, {2 * s, 2 * s}, EaseLinear);
  SetAlphaEnvelope(q, 0.15f, 0.7f);
  return EnterPiece(q, "smoke");
}

// Draws the random part of a throw apart from the spawn, so that one throw can be passed to
// several puffs. The draws happen in statement order; reordering them changes what a seeded
// generator yields.
PuffThrow DrawPuffThrow(float size, float liftBase) {
  PuffThrow t{};
  t.startSize = (0.4f + 0.2f * RandomUnitF()) * size;
  const float angle = kTwoPi * Uniform();
  // The distance is drawn without a square root, so landing points are denser near the centre.
  // With size 2, a reach of 3 and angle 0 the spread is (6, 0, 0).
  const float reach = 5 * RandomUnitF();
  t.spread = size * reach * D3DXVECTOR3(std::cos(angle), 0, std::sin(angle));
  t.drag = -(1.3f + 0.3f * RandomUnitF());
  t.lift = (liftBase + 0.5f * RandomUnitF()) * size;
  return t;
}

CBillboard* SpawnThrownPuff(const char* texture, const D3DXVECTOR3& p, D3DCOLOR colour, const PuffThrow& t,
                            const D3DXVECTOR3& velocity, double life, bool depthTest) {
  const float s0 = t.startSize;
  auto* q = new (std::nothrow) CBillboard(life, Start(p, {s0, s0}, colour), 5);
  if (!q) return nullptr;
  // Stands in 1 for a life of 0 or less, because both terms below divide by it.
  const float L = static_cast<float>(life > 0 ? life : 1.0);
  q->positionChannel.tween = TweenVec3Ballistic;
  q->positionChannel.ease = nullptr;  // seconds
  q->positionChannel.p1 = velocity / L;
  // Velocity and throw are given per life, but this track runs in seconds, so the linear term is
  // divided by L and the quadratic one by L squared. With L = 2, a velocity of 6 becomes 3 a
  // second and still covers 6 by the end. The drag is negative, so it pulls against the spread,
  // while the lift acts on y alone.
  q->positionChannel.p2 = D3DXVECTOR3(t.drag * t.spread.x, t.lift, t.drag * t.spread.z) / (L * L);
  SetSizeTrack(q, {2.4f * s0, 2.4f * s0}, EaseLinear);
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  q->depthTest = depthTest;
  return EnterPiece(q, texture);
}

}  // namespace efEffect
