/*
 * Keeps a ground marker alive by spawning short-lived billboards at fixed periods of its own
 * clock. Each Update works out the current alpha, asks EmitTicks how many emissions fall due in
 * the step, and gives each piece tracks that carry it to its end without the marker. Position,
 * size, colour and strength are read afresh in each step, so a setter affects the pieces made
 * later and not those already in flight. Update returns true in each case, so no marker ends
 * itself; at strength 0 it just skips the emission. The registration at the end ties the creators
 * to their effect numbers and installs the smoke marker as the fallback.
 */
#include "effects/markers.h"

#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"

namespace efEffect {

namespace {

// A fraction of an alpha, truncated.
int Part(double fraction, int alpha) { return static_cast<int>(fraction * alpha); }

// A point within `radius` of the centre on the ground plane (angle first, then distance).
D3DXVECTOR3 AroundOnGround(const D3DXVECTOR3& centre, float radius) {
  const float b = RandomAngle();
  // The distance is drawn evenly rather than by area, so points crowd toward the centre: half of
  // them fall within half the radius, a quarter of the disc.
  const float r = RandomUnitF() * radius;
  return centre + D3DXVECTOR3(std::cos(b) * r, 0, std::sin(b) * r);
}

// A cross that rises, turns and blinks five times over its life; `factor` scales the alpha.
void SpawnTwinkleCross(const D3DXVECTOR3& point, float s, int alpha, unsigned factor) {
  const D3DXVECTOR3 at = AroundOnGround(point, s);
  const float w = (0.3f + 0.3f * RandomUnitF()) * s;
  const float c = RandomAngle();
  const double life = (0.5 + 0.3 * RandomUnitF()) * 2.2;
  CBillboard* q = NewBillboard(at, {w, w}, c, 0x00505050u, life);
  if (!q) return;
  SetPositionTrack(q, at + D3DXVECTOR3(0, (2 + 0.5f * RandomUnitF()) * s, 0), EaseLinear);
  // The target is at most one full turn from the start angle, in either direction.
  SetRotationTrack(q, c + (4 * kPi * RandomUnitF() - 2 * kPi), EaseLinear);
  // The base colour has alpha 0, so this track supplies the visible alpha. The product is formed
  // in integers before the division: alpha 200 with factor 128 gives 25600 / 255 = 100, then 100 /
  // 255 = 0.39.
  SetAlphaTrack(q, static_cast<float>(static_cast<unsigned>(alpha) * factor / 255) / 255.0f, EaseBlink);
  EnterPiece(q, "cross_00");
}

}  // namespace

CMarker::CMarker(const D3DXVECTOR3& point, float s, D3DCOLOR c)
    : CSpellEffect(EffectLayerLogic, 0.0, false), size(s), colour(c) {
  position = point;
}

CTrap::CTrap(const D3DXVECTOR3& point, D3DCOLOR c, bool twinkle, float s) : CMarker(point, s, c), twinkles(twinkle) {
  // Only the colour bits are tested. 0x78000000 becomes 0x78FFFFFF on layer 6, keeping its alpha.
  // The layer is settled here once; SetColor replaces the colour alone.
  if ((c & 0x00FFFFFFu) == 0) {
    pieceLayer = 6;  // premultiplied: black would draw nothing
    colour = c | 0x00FFFFFFu;
  }
  LoadTextures({"ball_03"});
}

bool CTrap::Update(double step) {
  if (strength == 0) return true;
  const double t = time;
  // Each kind of piece takes a share of this value. Colour alpha 180 at strength 128 gives 90, and
  // a ring's 0.6 of that is 54.
  const int a = EffectiveAlpha();
  const float s = size;
  const D3DXVECTOR3 p = position;
  // Turning rings on the ground, each turned further by the clock.
  for (int n = EmitTicks(*this, 0.1, step); n > 0; --n) {
    // The start angle is the clock in radians, so rings made 0.1 s apart begin 0.1 radian apart.
    // Several rings due in one step share the same angle.
    const auto r = static_cast<float>(t);
    CBillboard* q = NewFlatQuad(p, {0.9f * s, 0.9f * s}, r, WithAlpha(colour, Part(0.6, a)), 0.5, pieceLayer);
    if (!q) continue;
    SetRotationTrack(q, r + 0.2f, EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "s_ring0");
  }
  // Spreading circles.
  for (int n = EmitTicks(*this, 0.6, step); n > 0; --n) {
    CBillboard* q = NewFlatQuad(p, {0, 0}, 0, WithAlpha(colour, Part(0.7, a)), 1.6, pieceLayer);
    if (!q) continue;
    SetSizeTrack(q, {1.4f * s, 1.4f * s}, EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "circle_04");
  }
  // Rising balls.
  for (int n = EmitTicks(*this, 0.1, step); n > 0; --n) {
    const D3DXVECTOR3 at = AroundOnGround(p, s);
    const float w = (0.2f + 0.2f * RandomUnitF()) * s;
    CBillboard* q = NewBillboard(at, {w, 2 * w}, 0, WithAlpha(colour, Part(0.6, a)), 1.4, pieceLayer);
    if (!q) continue;
    SetPositionTrack(q, at + D3DXVECTOR3(0, (2 + 0.5f * RandomUnitF()) * s, 0), EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, pieceLayer == 6 ? "ball_03" : "ball_02");
  }
  // The twinkling crosses take between about half and all of the trap's alpha, drawn anew for each
  // cross.
  if (twinkles)
    for (int n = EmitTicks(*this, 0.25, step); n > 0; --n) SpawnTwinkleCross(p, s, a, RandomRangeU(128, 255));
  return true;
}

CTwinkle::CTwinkle(const D3DXVECTOR3& point, float s) : CMarker(point, s, 0xFFFFFFFFu) { LoadTextures({"cross_00"}); }

bool CTwinkle::Update(double step) {
  if (strength == 0) return true;
  const int a = EffectiveAlpha();
  for (int n = EmitTicks(*this, 0.2, step); n > 0; --n) SpawnTwinkleCross(position, size, a, RandomRangeU(180, 255));
  return true;
}

CSmokeTest::CSmokeTest(const D3DXVECTOR3& point, double r, float s) : CMarker(point, s, 0x80808080u), rate(r) {
  LoadTextures({"smoke_00"});
}

bool CSmokeTest::Update(double step) {
  if (strength == 0) return true;
  const int a = EffectiveAlpha();
  // A rate of 0 (or below) emits nothing: its period would be infinite.
  const double period = rate > 0 ? 0.06 / rate : 0.0;
  for (int n = EmitTicks(*this, period, step); n > 0; --n) {
    const D3DXVECTOR3 g = RandomInShell(1.0f, 3 * size);
    // The sideways part points back to the centre at half the offset, so a puff starting at x = 2
    // gets -1 there and drifts inward as it rises.
    const D3DXVECTOR3 velocity(-g.x / 2, 3 + 2 * RandomUnitF(), -g.z / 2);
    const float radius = (1 + RandomUnitF()) * size;
    // The grey is fixed here. Of the marker's colour only the alpha reaches the smoke, through a.
    SpawnSmokeBurst(&velocity, position + g, radius, WithAlpha(0x808080u, a), 0.0, static_cast<float>(rate));
  }
  return true;
}

CEffect* CreateTrapMarker(const D3DXVECTOR3& point, D3DCOLOR colour, bool twinkles, float scale) {
  return NoteEffect(new (std::nothrow) CTrap(point, colour, twinkles, scale), "ball_03");
}

CEffect* CreateSmokeMarker(const D3DXVECTOR3& point, float scale, float rate) {
  // The scale and rate change places between this function and the constructor. Both are plain
  // numbers, so a mix-up would still compile.
  return NoteEffect(new (std::nothrow) CSmokeTest(point, rate, scale), "smoke_00");
}

namespace {

// The table holds bare function pointers that receive only the request, so the colour and the
// twinkle flag have to be part of the function itself. Equal arguments give the same function, as
// for 10005 and 10007.
template <D3DCOLOR kColour, bool kTwinkles>
CEffect* CreateTrap(const EffectRequest& r) {
  return CreateTrapMarker(r.position, kColour, kTwinkles, r.scale);
}

CEffect* CreateTwinkle(const EffectRequest& r) {
  return NoteEffect(new (std::nothrow) CTwinkle(r.position, r.scale), "cross_00");
}

}  // namespace

void RegisterMarkerEffects() {
  static const EffectRegistration kEntries[] = {
      {10000, &CreateTrap<0xB4F01414u, false>, true}, {10001, &CreateTrap<0x6400FF00u, false>, true},
      {10002, &CreateTrap<0x64FFFF00u, false>, true}, {10003, &CreateTrap<0x78000000u, false>, true},
      {10004, &CreateTrap<0xF01414F0u, true>, true},  {10005, &CreateTrap<0x64FFFFFFu, false>, true},
      {10006, &CreateTwinkle, true},                   {10007, &CreateTrap<0x64FFFFFFu, false>, true},
  };
  RegisterEffectCreators(kEntries);
  // The smoke marker has no number in the table, so it is handed over separately.
  SetSmokeMarkerMaker(&CreateSmokeMarker);
}

}  // namespace efEffect
