/*
 * Builds short hit effects (sparks, flashes, rings, slashes, streaks and smoke) out of textured
 * quads that animate by themselves. A Create function turns the request's parameters into a colour
 * row and perhaps an angle, calls the Spawn functions, plays its sound cues and returns null. The
 * Spawn functions set up the quads' tracks, largely through the helpers HitQuad, StreakQuad and
 * Spark, and give them away through EnterPiece. No state is kept between calls, since the colour
 * tables are constant.
 */
#include "effects/basic_hits.h"

#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "effects/spell_effect.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr int kHitLayer = 5;

// Colour rows: variants 1 to 5, then the default.
int Row(int variant) { return variant >= 1 && variant <= 5 ? variant - 1 : 5; }

// Shifting by 25 instead of 24 drops the lowest alpha bit, which halves it rounding down: 0xC8
// becomes 0x64 and 0xFF becomes 0x7F. RGB stays as it is.
D3DCOLOR HalfAlpha(D3DCOLOR c) { return ((c >> 25) << 24) | (c & 0x00FFFFFFu); }

// Red, green, blue, alpha from 0 to 1, the form the colour track's end value takes: 0x00C83232
// becomes about (0.78, 0.20, 0.20, 0).
D3DXVECTOR4 AsVector(D3DCOLOR c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// The common tracks of the hit quads: no depth test, the size from its start to `to` along
// the curve, the alpha envelope and the start delay.
CBillboard* Prepare(CBillboard* q, const D3DXVECTOR2& to, easing_t ease, float fadeIn, float fadeOut, double delay) {
  if (!q) return nullptr;
  // A negative age is the delay: with 0.05 the quad reaches age 0 after 0.05 s, and its tracks and
  // life count from there.
  q->time = -delay;
  q->depthTest = false;
  SetSizeTrack(q, to, ease);
  SetAlphaEnvelope(q, fadeIn, fadeOut);
  return q;
}

// A camera-facing quad of layer 5 turned by `angle` and anchored at `anchorY`, moving
// linearly to `moveTo` when one is given.
CBillboard* HitQuad(const char* texture, const D3DXVECTOR3& position, const D3DXVECTOR2& from,
                    const D3DXVECTOR2& to, easing_t ease, D3DCOLOR colour, float angle, float anchorY, double life,
                    double delay, float fadeIn = 0.0f, float fadeOut = 0.7f, const D3DXVECTOR3* moveTo = nullptr) {
  SBillboardParam start(angle, position, from, colour, {0, 0, 1, 1});
  // The pivot is part of the start parameters, so it has to be set before the quad is constructed
  // from them.
  start.pivot = {0, anchorY};
  auto* q = Prepare(new (std::nothrow) CBillboard(life, start, kHitLayer), to, ease, fadeIn, fadeOut, delay);
  if (q && moveTo) {
    q->positionChannel.tween = TweenVec3;
    q->positionChannel.ease = EaseLinear;
    // The target is copied here, so the caller may pass the address of a local, as SpawnSlashHit
    // does.
    q->positionChannel.p1 = *moveTo;
  }
  return EnterPiece(q, texture);
}

// A streak quad turned onto `axis`; with `facing` it turns about the axis toward the camera.
CBillboard* StreakQuad(const char* texture, const D3DXVECTOR3& position, const D3DXVECTOR3& axis, bool facing,
                       const D3DXVECTOR2& from, const D3DXVECTOR2& to, const D3DXVECTOR3& end, D3DCOLOR colour,
                       double life, double delay, float fadeOut) {
  SBillboardParam start(0, position, from, colour, {0, 0, 1, 1});
  // The size track is linear here, and the streak moves to `end` at the same even pace, so it
  // stretches evenly along its way.
  auto* q = Prepare(new (std::nothrow) CPrimitive(life, start, kHitLayer, axis, true, facing), to, EaseLinear, 0.0f,
                    fadeOut, delay);
  if (!q) return nullptr;
  q->positionChannel.tween = TweenVec3;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = end;
  return EnterPiece(q, texture);
}

// A spark thrown from the point: ballistic along the square root of its age in seconds.
void Spark(const D3DXVECTOR3& position, D3DCOLOR colour, float half, double life, const D3DXVECTOR3& velocity,
           float gravity, float fadeIn, float fadeOut) {
  auto* q = new (std::nothrow)
      CBillboard(life, SBillboardParam(0, position, {half, half}, colour, {0, 0, 1, 1}), kHitLayer);
  if (!q) return;
  q->depthTest = false;
  q->positionChannel.tween = TweenVec3Ballistic;
  // With the square root the velocity part runs ahead early and then slows: at an age of 0.25 s it
  // has already covered half of `velocity`. `gravity` is given as a positive number and turned
  // downwards below.
  q->positionChannel.ease = EaseSqrt;
  q->positionChannel.p1 = velocity;
  q->positionChannel.p2 = {0, -gravity, 0};
  SetAlphaEnvelope(q, fadeIn, fadeOut);
  EnterPiece(q, "ball_03");
}

// Speeds are 1.5 to 3 times size, with a lift of 1.8 × size on top: for size 2 that is 3 to 6 in a
// random direction plus 3.6 upwards. Spark size and gravity do not follow `size`, so a larger hit
// throws its sparks wider without making them bigger.
void SparkBurst(const D3DXVECTOR3& position, float size, D3DCOLOR colour, float sizeBase, float sizeRange) {
  for (int i = 0; i < 16; ++i) {
    const float half = sizeBase + sizeRange * Uniform();
    const double life = 0.35 + 0.15 * Uniform52();
    const D3DXVECTOR3 direction = RandomDirection();
    const float speed = (0.6f + 0.6f * Uniform()) * size * 2.5f;
    Spark(position, colour, half, life, direction * speed + D3DXVECTOR3(0, size * 1.8f, 0), 20.0f, 0.2f, 0.8f);
  }
}

void SparkHitCue(float size) { Cue(size <= 3 ? "sb002" : "sb000"); }

// Shared steps of the hit numbers.
void ColouredSparkHit(const EffectRequest& r) {
  // `param1` is the colour variant for the spark hits, while the slash functions read it as an
  // angle in degrees.
  const SparkHitColours c = GetSparkHitColours(RequestInt(r.param1));
  SpawnColouredSparkHit(r.position, c.spark, r.scale, c.glowStart, c.glowEnd);
}

// Degrees to radians, mirrored left to right when `direction` is negative: 90 becomes 270, and -30
// becomes first 330 and then 30. One turn at most is added, which is enough because sine and
// cosine repeat.
float SlashAngle(const EffectRequest& r) {
  float a = r.param1;
  if (a < 0) a += 360;
  if (r.direction < 0) a = 360 - a;
  return D3DXToRadian(a);
}

void SlashFlashHit(const EffectRequest& r) {
  // In the slash row the first colour is the core, the second the outer glow, the third the
  // sparks. The fourth is left for CreateSlashFlashBurst.
  const HitColours c = GetSlashColours(RequestInt(r.param2));
  SpawnSlashFlash(r.position, c.first, c.second, r.scale, SlashAngle(r), 1.2f, 0);
  SpawnHitSparks(r.position, c.third, 0.15f, 1.1f * r.scale, 0.6, 0);
}

// In sets B and C the first colour is for the sparks, the second for the rings, the third for the
// flash and the fourth for the streak burst. RingHit uses the first two, so callers add flash and
// burst themselves.
void RingHit(const EffectRequest& r, const HitColours& c) {
  SpawnHitSparks(r.position, c.first, 0.15f, 1.1f * r.scale, 0.6, 0);
  SpawnHitRings(r.position, c.second, 0.8f * r.scale, 0);
}

// `flash` scales the flash alone: CreateFlashHit passes 0.5 for a half-size flash with sparks and
// rings unchanged.
void FlashHit(const EffectRequest& r, const HitColours& c, float flash) {
  SpawnHitFlash(r.position, c.third, flash * r.scale, 0);
  SpawnHitSparks(r.position, c.first, 0.15f, 1.1f * r.scale, 0.6, 0);
  SpawnHitRings(r.position, c.second, r.scale, 0);
}

void Burst(const EffectRequest& r, D3DCOLOR colour) {
  SpawnStreakBurst(12, r.position, colour, 1.2f * r.scale, 0.5f, 0.8, 0);
}

void ElementBurst(const EffectRequest& r, D3DCOLOR smoke, D3DCOLOR sparks, const char* cue, const char* strongCue) {
  SpawnElementBurst(r.position, smoke, r.scale, sparks);
  Cue(cue);
  // Above scale 3 the second cue sounds in addition to the first, not in its place.
  if (r.scale > 3) Cue(strongCue);
}

}  // namespace

// Converting a float outside int's range is undefined in C++, so such values, infinities and NaN
// become 0, which selects the default colour row. 2147483647.0f rounds up to 2147483648, hence >=
// in the upper test. Fractions are cut towards zero: 2.9 gives 2.
int RequestInt(float value) {
  if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483647.0f) return 0;
  return static_cast<int>(value);
}

// A row holds spark, glow start and glow end. The glow start needs no alpha because SpawnGlowFlash
// sets one per layer; the glow end has alpha 0, which is what fades the glow out. Row keeps the
// index within 0 to 5 for any variant.
SparkHitColours GetSparkHitColours(int variant) {
  static const SparkHitColours kTable[6] = {
      {0xC8C83232u, 0xC85032u, 0x00C83232u}, {0xC85A5AE6u, 0x6464C8u, 0x003232C8u},
      {0xC850DC50u, 0x32C832u, 0x00145014u}, {0xC8969632u, 0x969632u, 0x00C86432u},
      {0xC8643296u, 0xC86496u, 0x0028143Cu}, {0xC8C86432u, 0xC86432u, 0x00C85032u},
  };
  return kTable[Row(variant)];
}

HitColours GetSlashColours(int variant) {
  static const HitColours kTable[6] = {
      {0xB4C83232u, 0xFFC83232u, 0xA0C85032u, 0xF0C83232u}, {0xB43232C8u, 0xFF3232C8u, 0xA06464C8u, 0xF03232C8u},
      {0x7864F064u, 0xC864F064u, 0x8C32C832u, 0xF064F064u}, {0x64969632u, 0xC8969632u, 0x8CC86432u, 0xF0969632u},
      {0xA0643296u, 0xF0643296u, 0x8CC86496u, 0xF0643296u}, {0x8C6464C8u, 0xC86464C8u, 0xB43232C8u, 0xC86464C8u},
  };
  return kTable[Row(variant)];
}

// Sets B and C differ in the second column alone, the ring colour. A change to sparks, flash or
// burst in one of them probably belongs in the other too.
HitColours GetHitColourSetB(int variant) {
  static const HitColours kTable[6] = {
      {0xB4C83232u, 0x78C83232u, 0xDCC85032u, 0xF0C83232u}, {0xB43232C8u, 0x783232C8u, 0xC86464C8u, 0xF03232C8u},
      {0x7864F064u, 0x5A64F064u, 0xC832C832u, 0xF064F064u}, {0x64969632u, 0x5A969632u, 0xC8C86432u, 0xF0969632u},
      {0xA0643296u, 0x6E643296u, 0xDCC86496u, 0xF0643296u}, {0x8CC86432u, 0x506464C8u, 0xDCC85032u, 0xF0C85032u},
  };
  return kTable[Row(variant)];
}

HitColours GetHitColourSetC(int variant) {
  static const HitColours kTable[6] = {
      {0xB4C83232u, 0xFFC83232u, 0xDCC85032u, 0xF0C83232u}, {0xB43232C8u, 0xFF3232C8u, 0xC86464C8u, 0xF03232C8u},
      {0x7864F064u, 0xC864F064u, 0xC832C832u, 0xF064F064u}, {0x64969632u, 0xC8969632u, 0xC8C86432u, 0xF0969632u},
      {0xA0643296u, 0xDC643296u, 0xDCC86496u, 0xF0643296u}, {0x8CC86432u, 0xC8C86432u, 0xDCC85032u, 0xF0C85032u},
  };
  return kTable[Row(variant)];
}

// Just the first two colours are filled in. The zeros are fully transparent black, so a piece
// drawn with the third or fourth would not show.
HitColours GetSlashHitColours(int variant) {
  static const HitColours kTable[6] = {
      {0xB4C83232u, 0xFFC83232u, 0, 0}, {0xB43232C8u, 0xFF3232C8u, 0, 0}, {0x7864F064u, 0xC864F064u, 0, 0},
      {0x64969632u, 0xC8969632u, 0, 0}, {0xA0643296u, 0xF0643296u, 0, 0}, {0x786464C8u, 0xC86464C8u, 0, 0},
  };
  return kTable[Row(variant)];
}

void SpawnGlowFlash(const D3DXVECTOR3& position, D3DCOLOR startColour, float size, D3DCOLOR endColour, double life,
                    double delay) {
  struct Layer {
    const char* texture;
    float share;
    D3DCOLOR alpha;
    float rotation;
  };
  // Each layer brings its own alpha, which replaces that of the start colour. Half sizes are
  // shares of `size`: for size 2 they are 1.2, 2.8 and 0.8.
  static constexpr Layer kLayers[3] = {{"shine_00", 0.6f, 0xC8000000u, 0.0f},
                                       {"shine_00", 1.4f, 0x64000000u, 0.1f},
                                       {"ball_03", 0.4f, 0xF0000000u, 0.0f}};
  for (const Layer& l : kLayers) {
    const float half = l.share * size;
    auto* q = new (std::nothrow) CBillboard(
        life, SBillboardParam(l.rotation, position, {half, half}, l.alpha | (startColour & 0x00FFFFFFu), {0, 0, 1, 1}),
        kHitLayer);
    if (!q) continue;
    q->time = -delay;
    q->depthTest = false;
    // The colour track covers alpha as well, so there is no alpha envelope here. The glow
    // disappears only if the end colour has alpha 0; otherwise it stays visible until its life
    // ends.
    q->colourChannel.tween = TweenVec4;
    q->colourChannel.ease = EaseLinear;
    q->colourChannel.p1 = AsVector(endColour);
    EnterPiece(q, l.texture);
  }
}

// A caller that plays its own sound can pass false. SpawnColouredSparkHit has no such switch and
// plays the cue by size every time.
void SpawnSparkHit(const D3DXVECTOR3& position, float size, bool sound) {
  SparkBurst(position, size, 0xC8C86432u, 0.2f, 0.3f);
  SpawnGlowFlash(position, 0xC86432u, size, 0x00C83232u, 0.2, 0);
  if (sound) SparkHitCue(size);
}

void SpawnColouredSparkHit(const D3DXVECTOR3& position, D3DCOLOR sparkColour, float size, D3DCOLOR glowStart,
                           D3DCOLOR glowEnd) {
  SparkBurst(position, size, sparkColour, 0.25f, 0.25f);
  SpawnGlowFlash(position, glowStart, size, glowEnd, 0.2, 0);
  SparkHitCue(size);
}

void SpawnRadialStreaks(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double life) {
  for (int i = 0; i < 12; ++i) {
    const float rotation = kTwoPi * Uniform();
    const float length = (0.8f + 0.4f * Uniform()) * size;
    // A pivot beyond the quad's own extent holds the streak away from the hit point, so the twelve
    // rotated quads leave the centre open.
    const float anchor = -1.15f - 0.15f * Uniform();
    const double delay = 0.05 * Uniform52();
    // The quad starts with no length and ends at full length and a third of its width, so it
    // shoots out and thins. `life` is not the streak's own: 35% of it is used, 0.35 s for a life
    // of 1.
    HitQuad("hit2", position, {0.21f * length, 0}, {0.07f * length, length}, EaseLinear, colour, rotation, anchor,
            0.35 * life, delay);
  }
}

// The streaks keep the full alpha and the rings get half: 0xF0 becomes 0x78. The second ring of
// each pair follows 0.05 s after the first, so the pair reads as one spreading wave.
void SpawnImpactRings(const EffectRequest& r, D3DCOLOR colour) {
  SpawnRadialStreaks(r.position, colour, 1.2f * r.scale, 1.0);
  const D3DCOLOR half = HalfAlpha(colour);
  for (int i = 0; i < 2; ++i)
    SpawnFlashBillboard("circle_11", r.position, 1.5f * r.scale, half, kHitLayer, 0.4, 0.05 * i);
  for (int i = 0; i < 2; ++i)
    SpawnFlashBillboard("circle_30", r.position, 3.5f * r.scale, half, kHitLayer, 0.4, 0.05 * i);
}

void SpawnHitStreaks(const D3DXVECTOR3& position, D3DCOLOR colour, float thickness, float length, double life,
                     double delay) {
  for (int i = 0; i < 12; ++i) {
    const D3DXVECTOR3 direction = RandomDirection();
    const float t = (1.4f + 0.7f * Uniform()) * thickness;
    const float w = (0.4f + 0.2f * Uniform()) * length;
    const float travel = (1.2f + 0.6f * Uniform()) * length;
    // The random wait is up to 5% of `life` on top of the delay, so the streaks do not start in
    // one frame. A life of 0.6 gives waits up to 0.03 s and streaks of 0.21 s.
    const double wait = 0.05 * life * Uniform() + delay;
    // The streak moves against `direction`. As directions are random, this changes nothing in the
    // spread, but axis and movement have to stay on one line or it would slide sideways.
    StreakQuad("hit2", position, direction, true, {t, 0}, {t / 3, w}, position - direction * travel, colour,
               0.35 * life, wait, 0.8f);
  }
}

void SpawnHitSparks(const D3DXVECTOR3& position, D3DCOLOR colour, float thickness, float length, double life,
                    double delay) {
  for (int i = 0; i < 8; ++i) {
    const D3DXVECTOR3 direction = RandomDirection();
    const float t = (0.7f + 0.35f * Uniform()) * thickness;
    const float w = (0.68f + 0.34f * Uniform()) * length;
    const float travel = (1.2f + 0.6f * Uniform()) * length;
    const double wait = 0.05 * life * Uniform() + delay;
    StreakQuad("ball_03", position, direction, true, {t, 0}, {t / 3, w}, position - direction * travel, colour,
               0.35 * life, wait, 0.8f);
  }
}

void SpawnStreakBurst(int count, const D3DXVECTOR3& position, D3DCOLOR colour, float size, float thickness,
                      double life, double delay) {
  for (int i = 0; i < count; ++i) {
    const float theta = kTwoPi * Uniform();
    // The axes lie in the x-y plane and the quads do not turn to the camera, so the burst is a
    // flat star, unlike the ball of directions in SpawnHitSparks. A count of 0 or less spawns
    // nothing.
    const D3DXVECTOR3 axis(std::sin(theta), std::cos(theta), 0);
    const float length = (0.8f + 0.4f * Uniform()) * size;
    const float travel = (1.2f + 0.6f * Uniform()) * size;
    const double wait = 0.05 * life * Uniform() + delay;
    StreakQuad("hit2", position, axis, false, {0.21f * length * thickness, 0}, {0.07f * length * thickness, length},
               position - axis * travel, colour, 0.35 * life, wait, 0.7f);
  }
}

void SpawnSlashFlash(const D3DXVECTOR3& position, D3DCOLOR core, D3DCOLOR outer, float size, float angle,
                     float stretch, double delay) {
  // `stretch` lengthens the glows fully but widens them by 30% of the excess: 1.2 gives a width
  // factor of 1.06 against a length factor of 1.2. At 1 or below the width is left alone.
  const float l = stretch <= 1 ? 1.0f : 1 + 0.3f * (stretch - 1);
  // The blade of the slash: it runs from no length to 5 × size while its width closes to 0.
  HitQuad("ball_03", position, {0.3f * size * stretch, 0}, {0, 5 * size}, EaseLinear, core, angle, 0, 0.2, delay, 0.1f,
          0.7f);
  static constexpr struct {
    const char* texture;
    float k;
  } kGlows[3] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
  for (const auto& g : kGlows)
    HitQuad(g.texture, position, {0, 0}, {g.k * size * l, g.k * size * stretch}, EaseSqrt, outer, angle, 0, 0.2,
            delay);
  const D3DCOLOR half = HalfAlpha(outer);
  // Two fainter streaks set off from the centre by their pivots, the second further out and 0.05 s
  // later.
  HitQuad("hit2", position, {0.3f * size * stretch, 0}, {0.1f * size * stretch, 1.5f * size}, EaseLinear, half, angle,
          2.5f, 0.2, delay);
  HitQuad("hit2", position, {0.3f * size * stretch, 0}, {0.1f * size * stretch, 1.5f * size}, EaseLinear, half, angle,
          3.0f, 0.2, delay + 0.05);
}

void SpawnSlashHit(const EffectRequest& r, double delay) {
  const float a = SlashAngle(r);
  const HitColours c = GetSlashHitColours(RequestInt(r.param2));
  const float s = r.scale;
  HitQuad("ball_03", r.position, {0.25f * s, 0}, {0, 5 * s}, EaseLinear, c.first, a, 0, 0.2, delay, 0.1f, 0.7f);
  HitQuad("ball_02", r.position, {0, 0}, {0.9f * s, 0.9f * s}, EaseSqrt, c.second, a, 0, 0.2, delay);
  HitQuad("hit1", r.position, {0, 0}, {1.2f * s, 1.2f * s}, EaseSqrt, c.second, a, 0, 0.2, delay);
  const float length = 1.5f * s;
  // The angle is measured from +y towards +x: 90 degrees sends the streak to +x, and a mirrored
  // 270 to -x. It has to agree with the rotation given to the quad, so both use the same `a`.
  const D3DXVECTOR3 end = r.position + D3DXVECTOR3(std::sin(a), std::cos(a), 0) * (4 * s);
  HitQuad("hit2", r.position, {0.15f * length, 0}, {0.05f * length, length}, EaseLinear, c.second, a, 0, 0.2, delay,
          0.0f, 0.7f, &end);
}

void SpawnHitFlash(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double delay) {
  static constexpr struct {
    const char* texture;
    float k;
  } kLayers[3] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
  for (const auto& l : kLayers) SpawnFlashBillboard(l.texture, position, l.k * size, colour, kHitLayer, 0.2, delay);
}

// The alpha of `colour` is halved in here, so callers pass twice what they want to see.
void SpawnHitRings(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double delay) {
  const D3DCOLOR half = HalfAlpha(colour);
  for (int i = 0; i < 2; ++i)
    SpawnFlashBillboard("circle_11", position, 1.5f * size, half, kHitLayer, 0.4, delay + 0.05 * i);
}

CBillboard* SpawnFlatCircle(const D3DXVECTOR3& position, float startSize, float endSize, D3DCOLOR colour, int layer,
                            double life) {
  SBillboardParam start(0, position, {startSize, startSize}, colour, {0, 0, 1, 1});
  // No axis is given, unlike in StreakQuad, so the quad keeps the default orientation of
  // CPrimitive. The size runs evenly from start to end and may also shrink.
  auto* q = Prepare(new (std::nothrow) CPrimitive(life, start, layer), {endSize, endSize}, EaseLinear, 0.0f, 0.7f, 0);
  return EnterPiece(q, "circle_18");
}

CBillboard* SpawnDriftingSmoke(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double life) {
  const float s = (0.4f + 0.2f * Uniform()) * size;
  const float theta = kTwoPi * Uniform();
  const float g = 5 * Uniform();
  const float rise = 2 + 0.5f * Uniform();
  const float j = -1.3f - 0.3f * Uniform();
  const D3DXVECTOR3 out(std::cos(theta), 0, std::sin(theta));
  const auto l = static_cast<float>(life);
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(0, position, {s, s}, colour, {0, 0, 1, 1}), kHitLayer);
  if (!q) return nullptr;
  q->positionChannel.tween = TweenVec3Ballistic;
  q->positionChannel.ease = EaseLinear;
  // Dividing by the life here and by its square below makes the total drift the same for any life;
  // a short one just covers it faster. `life` must therefore not be 0.
  q->positionChannel.p1 = out * (g * size / l);
  // `j` is negative (-1.3 to -1.6), so the outward drift is braked while the puff is lifted.
  q->positionChannel.p2 = out * (j * g * size / (l * l)) + D3DXVECTOR3(0, rise * size / (l * l), 0);
  // The puff swells to 2.4 times its start: for size 1 it begins at 0.4 to 0.6 and ends at 0.96 to
  // 1.44.
  SetSizeTrack(q, {2.4f * s, 2.4f * s}, EaseLinear);
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  return EnterPiece(q, "smoke");
}

void SpawnElementBurst(const D3DXVECTOR3& position, D3DCOLOR smokeColour, float size, D3DCOLOR sparkColour) {
  for (int i = 0; i < 8; ++i) {
    const float half = 0.2f + 0.3f * Uniform();
    const D3DCOLOR alpha = RandomRangeU(160, 220);
    const double life = 0.35 + 0.15 * Uniform52();
    const D3DXVECTOR3 direction = RandomDirection();
    const float speed = (0.6f + 0.6f * Uniform()) * size * 2.5f;
    // The alpha of `sparkColour` is replaced by a random one from 160 to 220, so passing a
    // different alpha has no effect.
    Spark(position, alpha << 24 | (sparkColour & 0x00FFFFFFu), half, life,
          direction * speed + D3DXVECTOR3(0, 2.5f * size, 0), 30.0f, 0.2f, 0.8f);
  }
  // One puff sits at the centre and the five below are scattered round it, so the middle is not
  // left empty.
  SpawnDriftingSmoke(position, smokeColour, size * 0.5f, 0.4);
  for (int i = 0; i < 5; ++i)
    SpawnDriftingSmoke(position + RandomInShell(0.6f * size, 0.3f * size), smokeColour, size * 0.5f, 0.4);
}

CEffect* CreateSparkHit(const EffectRequest& r) {
  ColouredSparkHit(r);
  return nullptr;
}

// Both calls derive their colour from `param1`, so streaks and sparks match. SpawnColouredSparkHit
// has already played its cue by size, and sb005 comes on top.
CEffect* CreateSparkHitStreaks(const EffectRequest& r) {
  ColouredSparkHit(r);
  SpawnRadialStreaks(r.position, GetSparkHitColours(RequestInt(r.param1)).spark, r.scale, 1.0);
  Cue("sb005");
  return nullptr;
}

CEffect* CreateSparkHitRings(const EffectRequest& r) {
  ColouredSparkHit(r);
  const D3DCOLOR spark = GetSparkHitColours(RequestInt(r.param1)).spark;
  SpawnRadialStreaks(r.position, spark, 1.2f * r.scale, 1.0);
  for (int i = 0; i < 2; ++i)
    SpawnFlashBillboard("circle_11", r.position, 1.5f * r.scale, HalfAlpha(spark), kHitLayer, 0.4, 0.05 * i);
  Cue("sb006");
  return nullptr;
}

CEffect* CreateSlashHit(const EffectRequest& r) {
  SpawnSlashHit(r, 0);
  Cue("sb024");
  return nullptr;
}

CEffect* CreateSlashFlash(const EffectRequest& r) {
  SlashFlashHit(r);
  Cue("sb020");
  return nullptr;
}

// The slash flash with a streak burst in the fourth colour of the same row. It plays sb021 where
// the plain flash plays sb020.
CEffect* CreateSlashFlashBurst(const EffectRequest& r) {
  SlashFlashHit(r);
  Burst(r, GetSlashColours(RequestInt(r.param2)).fourth);
  Cue("sb021");
  return nullptr;
}

CEffect* CreateSparkRingHit(const EffectRequest& r) {
  RingHit(r, GetHitColourSetC(RequestInt(r.param1)));
  Cue("sb024");
  return nullptr;
}

// The flash is added here at full scale while RingHit draws its rings at 0.8, so the proportions
// differ from CreateFlashHitStrong, where both use the full scale.
CEffect* CreateSparkRingFlashHit(const EffectRequest& r) {
  const HitColours c = GetHitColourSetC(RequestInt(r.param1));
  RingHit(r, c);
  SpawnHitFlash(r.position, c.third, r.scale, 0);
  Cue("sb024");
  Cue("sb023");
  return nullptr;
}

CEffect* CreateSparkRingBurstHit(const EffectRequest& r) {
  const HitColours c = GetHitColourSetC(RequestInt(r.param1));
  RingHit(r, c);
  SpawnHitFlash(r.position, c.third, r.scale, 0);
  Burst(r, c.fourth);
  Cue("sb021");
  Cue("sb023");
  return nullptr;
}

CEffect* CreateFlashHit(const EffectRequest& r) {
  FlashHit(r, GetHitColourSetB(RequestInt(r.param1)), 0.5f);
  Cue("sb024");
  return nullptr;
}

CEffect* CreateFlashHitStrong(const EffectRequest& r) {
  FlashHit(r, GetHitColourSetB(RequestInt(r.param1)), 1.0f);
  Cue("sb024");
  Cue("sb023");
  return nullptr;
}

CEffect* CreateFlashHitBurst(const EffectRequest& r) {
  const HitColours c = GetHitColourSetB(RequestInt(r.param1));
  FlashHit(r, c, 1.0f);
  Burst(r, c.fourth);
  Cue("sb021");
  Cue("sb023");
  return nullptr;
}

CEffect* CreateWhiteBurst(const EffectRequest& r) {
  // Runs at 0.8 of the pace used in SpawnImpactRings: the ring life of 0.4 becomes 0.32 and the
  // gap of 0.05 becomes 0.04. The ring alpha of 0x64 is given directly, as HalfAlpha is not
  // applied.
  SpawnRadialStreaks(r.position, 0xC8FFFFFFu, 0.6f * r.scale, 0.8);
  for (int i = 0; i < 2; ++i)
    SpawnFlashBillboard("circle_30", r.position, 1.8f * r.scale, 0x64FFFFFFu, kHitLayer, 0.32, 0.04 * i);
  Cue("sc015");
  return nullptr;
}

CEffect* CreateImpactSparkHit(const EffectRequest& r) {
  SpawnImpactRings(r, 0xF0C83232u);
  // Brings its own cue by size, so this hit plays three cues in all.
  SpawnSparkHit(r.position, r.scale, true);
  Cue("sb005");
  Cue("sb001");
  return nullptr;
}

CEffect* CreateImpactRingHit(const EffectRequest& r) {
  SpawnImpactRings(r, 0xA087CDEBu);
  SpawnFacingRingModel(r.position, 0x8CFFFFFFu, 0xA087CDEBu, 8 * r.scale, 1.0f, 0.7);
  Cue("sb005");
  Cue("sb006");
  return nullptr;
}

CEffect* CreateGreenBurst(const EffectRequest& r) {
  ElementBurst(r, 0xC832C832u, 0xC8145014u, "ef073", "ef072");
  return nullptr;
}

CEffect* CreateRedBurst(const EffectRequest& r) {
  ElementBurst(r, 0xC8C85032u, 0xC8C83232u, "ef073", "ef072");
  return nullptr;
}

CEffect* CreateBlueBurst(const EffectRequest& r) {
  ElementBurst(r, 0xC86464C8u, 0xC83232C8u, "ef703", "ef704");
  return nullptr;
}

CEffect* CreateYellowBurst(const EffectRequest& r) {
  ElementBurst(r, 0xC8969632u, 0xC8C86432u, "ef931", "ef061");
  return nullptr;
}

CEffect* CreatePurpleBurst(const EffectRequest& r) {
  // Written out instead of using ElementBurst, whose result would be the same except that here the
  // cue for scales above 3 is issued first.
  SpawnElementBurst(r.position, 0xC8643296u, r.scale, 0xC850283Cu);
  if (r.scale > 3) Cue("ef060");
  Cue("ef061");
  return nullptr;
}

CEffect* CreateSlashFlurry(const EffectRequest& r) {
  // `param1` is the number of slashes here, but SpawnSlashHit reads it as the angle. The copy
  // therefore overwrites it with 90 degrees, and `param2` with colour variant 3; `direction` is
  // kept and can still mirror the slash.
  const int n = RequestInt(r.param1);
  EffectRequest slash = r;
  slash.param1 = 90;
  slash.param2 = 3;
  // The first slash comes unscattered and without delay whatever the count is, so 0 or a negative
  // number still gives one.
  SpawnSlashHit(slash, 0);
  Cue("sb024");
  for (int i = 1; i < n; ++i) {
    // Drawn in two statements to fix which number goes to x and which to y; as constructor
    // arguments their order would be unspecified.
    const float u = Uniform();
    const float v = Uniform();
    // Offsets start from the request's position every time and so do not add up: at scale 2 they
    // stay within 1 sideways and 2 up or down. Sound and slash share the delay, so for four
    // slashes the last comes at 0.15 s.
    slash.position = r.position + D3DXVECTOR3((u - 0.5f) * r.scale, (2 * v - 1) * r.scale, 0);
    SpawnSlashHit(slash, 0.05 * i);
    Cue("sb024", 0.05 * i);
  }
  return nullptr;
}

}  // namespace efEffect
