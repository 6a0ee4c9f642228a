/*
 * Builds one-shot knife hits out of short billboards, rings, streaks and sounds. The creators at
 * the end unpack a request into a Create function, which spawns the pieces at once and returns
 * nothing to hold on to. Staggering comes from start delays, mostly by setting a piece's clock
 * below zero. Only two effects act in later updates: the slash, which releases its streaks one
 * after another, and the side strike's burst, which waits out its delay and then fires once.
 */
#include "effects/knife_skills.h"

#include <cmath>
#include <new>

#include "core/random.h"
#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/weapon_slash.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kKnifeStreakPeriod = 0.04;
constexpr int kStreaks = 3;

// A camera-facing "hit1" flash growing from nothing to `size` (square-root curve), fading out
// from 0.7 of its 0.2 s.
void SpawnKnifeFlash(const D3DXVECTOR3& at, D3DCOLOR colour, float size, double delay) {
  CBillboard* q = NewBillboard(at, {0, 0}, 0, colour, 0.2);
  if (!q) return;
  // A negative clock makes the flash wait: it begins to grow only after `delay` seconds have
  // brought the clock up to zero.
  q->time = -delay;
  q->depthTest = false;
  SetSizeTrack(q, {size, size}, EaseSqrt);
  SetAlphaEnvelope(q, 0, 0.7f);
  EnterPiece(q, "hit1");
}

// Rings of one texture, `count` of them `spacing` seconds apart.
void SpawnRings(const char* texture, int count, const D3DXVECTOR3& at, float size, D3DCOLOR colour, int layer,
                double life, double spacing) {
  // Ring i starts at `spacing` × i, so three rings 0.05 s apart start at 0, 0.05 and 0.1 s.
  for (int i = 0; i < count; ++i) SpawnFlashBillboard(texture, at, size, colour, layer, life, spacing * i);
}

// What a strike and the side strike's burst share after their rings: the spark hit, three
// soft rings, 24 streaks and 32 glowing sparks flying out from the point. `late` gives each
// spark's start delay from the generator.
void SpawnStrikeSparks(const D3DXVECTOR3& p, D3DCOLOR colour, float s, bool hitCue, double (*late)()) {
  SpawnSparkHit(p, s, hitCue);
  SpawnRings("circle_30", 3, p, 1.6f * s, 0x64C86496u, 5, 0.3, 0.05);
  SpawnStreakBurst(24, p, AtHalf(colour), 1.4f * s, 1.0f, 1.2, 0);
  for (int i = 0; i < 32; ++i) {
    // The square root pushes the draws outwards: a draw of 0.25 already gives a factor of 0.5. The
    // spark then flies along `o` from half its length to 0.9 of it.
    const D3DXVECTOR3 o = RandomDirection() * (0.8f * s * std::sqrt(RandomUnitF()));
    // The final size runs from 0.15 to 1.2 and, unlike the flight distance, does not scale with
    // `s`. The spark starts at half of it.
    const float z = 0.15f + 1.05f * RandomUnitF();
    // The caller's generator sets the spread: a draw below 1 gives up to 0.2 s, one below 0.5 up
    // to 0.1 s.
    const double delay = 0.2 * late();
    CBillboard* q = NewBillboard(p + 0.5f * o, {z / 2, z / 2}, 0, colour, 0.4);
    // A spark that cannot be made is skipped alone; the others still fly.
    if (!q) continue;
    q->time = -delay;
    q->depthTest = false;
    SetPositionTrack(q, p + 0.9f * o, EaseLinear);
    SetSizeTrack(q, {z, z}, EaseSqrt);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "ball_02");
  }
}

// The factor is 2^-53, which maps a 53-bit integer to a fraction from 0 up to, but not including,
// 1.
double Random53Unit() { return Random53() * (1.0 / 9007199254740992.0); }
// The side strike scales its 52-bit draw by 2^-53: its sparks start within 0.1 s.
double Random52Half() { return Random52() * (1.0 / 9007199254740992.0); }

// The rings and cues that open a cross strike and the side strike's burst.
void SpawnCrossRings(const D3DXVECTOR3& p, float s) {
  SpawnRings("circle_11", 3, p, 2.2f * s, 0x50644BC8u, 5, 0.4, 0.05);
  SpawnRings("circle_04", 2, p, 2.6f * s, 0x50FFFFFFu, 5, 0.4, 0.08);
  Cues({"se909", "ef933", "ef044", "ef703"});
}

// One stab of a flurry at P, `delay` late, its slash at angle A.
void Stab(const D3DXVECTOR3& P, float s, double delay, float A) {
  // The stab's own delay is added to the 0.05 s between the two flashes, so the pair moves as one.
  for (int j = 0; j < 2; ++j) SpawnKnifeFlash(P, 0xA06464C8u, 2 * s, 0.05 * j + delay);
  SpawnHitStreaks(P, 0xC8C86432u, 0.1f, s, 1.0, delay);
  auto* knife = new (std::nothrow) CKnifeSkill(P, 7.5f * s, 0x786464C8u, A, 0.7f);
  // The clock is set back only when there is an effect to set. The sound below takes the same
  // delay as an argument, which keeps it in step with the slash.
  if (NoteEffect(knife)) knife->time = -delay;
  PlaySoundCue("se908", 100, delay);
}

}  // namespace

CKnifeSkill::CKnifeSkill(const D3DXVECTOR3& p, float z, D3DCOLOR c, float r, float k)
    : CSpellEffect(EffectLayerLogic, 0.0), size(z), colour(c), rotation(r), thickness(k) {
  position = p;
}

bool CKnifeSkill::Update(double step) {
  // A long step can bring several ticks, so the loop catches up, but never past the third streak.
  // The `continue` below still runs the loop's increment: a streak that cannot be made counts, and
  // the effect ends all the same.
  for (int n = EmitTicks(*this, kKnifeStreakPeriod, step); n > 0 && streaks < kStreaks; --n, ++streaks) {
    // A streak stretches into a line while it thins out.
    CBillboard* q = NewBillboard(position, {0, size * thickness / 20}, rotation, colour, 0.2);
    if (!q) continue;
    q->depthTest = false;
    // With size 6 and thickness 1 a streak starts 0 wide and 0.3 high and ends 6 wide and 0 high.
    SetSizeTrack(q, {size, 0}, EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "ball_03");
  }
  return streaks < kStreaks;
}

CKnifeSkill04::CKnifeSkill04(float s, double delay, const D3DXVECTOR3& p)
    : CSpellEffect(EffectLayerLogic, -delay), size(s) {
  position = p;
  PlaySoundCue("se907", 100, 0);
}

// Ending unconditionally is what makes the burst happen once. It relies on the negative start time
// to hold back the first update.
bool CKnifeSkill04::Update(double) {
  const D3DXVECTOR3 p = position;
  const float s = size;
  SpawnCrossRings(p, s);
  SpawnStrikeSparks(p, 0xC86464C8u, s, true, &Random52Half);
  return false;
}

// Here `start` is no pivot but a pair of angles, and only the first float behind `p1` and `p2` is
// read, as the radii. For angles pi / 2 to 5 pi / 2 and radius 0.5, the pivot is (0.5, 0) at e =
// 0, (0, 0.5) at a quarter and (-0.5, 0) at half. A duration of 0 goes straight to the end.
bool TweenVec2Orbit(D3DXVECTOR2* out, const D3DXVECTOR2* start, double time, double duration, easing_t ease,
                    const void* p1, const void* p2) {
  const double x = duration != 0 ? time / duration : 1.0;
  const float e = ease ? ease(x) : static_cast<float>(x);
  const float r0 = *static_cast<const float*>(p1), r1 = *static_cast<const float*>(p2);
  const float angle = start->x + e * (start->y - start->x), radius = r0 + e * (r1 - r0);
  *out = D3DXVECTOR2(std::sin(angle) * radius, -std::cos(angle) * radius);
  return true;
}

void CreateKnifeSlash(const D3DXVECTOR3& p, D3DCOLOR C, float s) {
  // One colour drives three strengths: an alpha of 200 gives the rings 100, the flashes 160 and
  // the slash 120.
  SpawnRings("circle_11", 2, p, 1.6f * s, AtHalf(C), 5, 0.4, 0.05);
  for (int j = 0; j < 2; ++j) SpawnKnifeFlash(p, AtFifths(C, 4), 1.6f * s, 0.05 * j);
  SpawnHitStreaks(p, 0xC8C86432u, 0.1f, 0.8f * s, 1.0, 0);
  NoteEffect(new (std::nothrow) CKnifeSkill(p, 6 * s, AtFifths(C, 3), -0.1f, 1.0f));
  Cues({"se908", "sb020"});
}

// Plays no cues of its own beyond what the spark hit does with `false`; the callers add theirs.
// The cast is sound because the object handed over is a CKnifeSkill, and null stays null.
CKnifeSkill* SpawnKnifeStrike(const D3DXVECTOR3& p, D3DCOLOR C, float s, float size, float angle) {
  SpawnStrikeSparks(p, C, s, false, &Random53Unit);
  return static_cast<CKnifeSkill*>(NoteEffect(new (std::nothrow) CKnifeSkill(p, size, AtFifths(C, 3), angle, 1.0f)));
}

void CreateKnifeCross(const D3DXVECTOR3& p, float s, float a) {
  SpawnCrossRings(p, s);
  SpawnKnifeStrike(p, 0xC86464C8u, s, 7.5f * s, a);
}

void CreateKnifeBurst(const D3DXVECTOR3& p, float s) {
  for (int i = 0; i < 6; ++i) {
    SpawnFlashBillboard("circle_11", p, 2.2f * s, 0x50644BC8u, 5, 0.4, 0.05 * i);
    SpawnFlashBillboard("circle_02", p, 2.2f * s, 0x80808080u, 6, 0.4, 0.05 * i);
  }
  SpawnRings("circle_04", 4, p, 2.6f * s, 0x50FFFFFFu, 5, 0.4, 0.08);
  // Both strikes share point and angle, so their slashes coincide and look denser, while the
  // random sparks double to 64.
  for (int k = 0; k < 2; ++k) SpawnKnifeStrike(p, 0xC8643296u, s, 7.5f * s, -D3DX_PI / 2 - 0.1f);
  Cues({"sb006", "se908", "se909", "ef933", "ef044", "ef703"});
}

void CreateKnifeSkill04(const D3DXVECTOR3& point, float s, float d) {
  const float turn = d + D3DX_PI / 2;
  SBillboardParam start(turn, point, {0.3f * s, 0.3f * s}, 0xC86464C8u, {0, 0, 1, 1});
  start.pivot = {D3DX_PI / 2, 5 * D3DX_PI / 2};  // the orbit's start and end angle
  if (auto* swirl = new (std::nothrow) CPrimitive(0.3, start, 5)) {
    swirl->depthTest = false;
    SetSizeTrack(swirl, {s, s}, EaseLinear);
    SetRotationTrack(swirl, turn - 2 * D3DX_PI, EaseLinear);  // one turn backwards
    // Both radii are 0.5, so the pivot keeps its distance while it makes one full turn over the
    // 0.3 s, against the quad's own backward turn.
    SetChannel(swirl->pivotChannel, TweenVec2Orbit, EaseLinear, D3DXVECTOR2(0.5f, 0), D3DXVECTOR2(0.5f, 0));
    SetAlphaEnvelope(swirl, 0.1f, 0.7f);
    EnterPiece(swirl, "wind_00");
  }
  // For d = 0, `turn` is pi / 2 and the burst lands 0.8 s (the scale) along +x. Its 0.15 s delay
  // is half the swirl's life.
  NoteEffect(new (std::nothrow)
                 CKnifeSkill04(s, 0.15, point + 0.8f * s * D3DXVECTOR3(std::sin(turn), 0, std::cos(turn))));
}

void CreateKnifeFlurry(const D3DXVECTOR3& point, int n, float s, double interval) {
  // The angles go 45, 135, 225 and 315 degrees, then repeat from the fifth stab.
  for (int i = 0; i < n; ++i) Stab(point, s, i * interval, i * D3DX_PI / 2 + D3DX_PI / 4);
}

void CreateKnifeScatter(const D3DXVECTOR3& point, int n, float s, double interval) {
  for (int i = 0; i < n; ++i) {
    const float a = RandomUnitF() * 2 * D3DX_PI;
    // The stabs lie on a horizontal circle of radius 1.4 × s, raised 0.7 × s above the point; the
    // slash angle is drawn separately.
    const D3DXVECTOR3 P = point + D3DXVECTOR3(std::cos(a) * 1.4f * s, 0.7f * s, std::sin(a) * 1.4f * s);
    Stab(P, s, i * interval, RandomUnitF() * 2 * D3DX_PI);
  }
}

int KnifeStabCount(float param1, int fallback) {
  // Truncating and clamping happen in double, before any use as an int: 0.9 becomes 0 and takes
  // the fallback, 2.7 gives 2 and 100 gives 64.
  const double count = std::trunc(static_cast<double>(param1));
  if (!(count >= 1)) return fallback;  // 0 or less, and NaN
  return ClampCount("stab", count, 1, kMaxKnifeStabs);
}

namespace {

// NaN fails the comparison too and takes the fallback.
double StabInterval(float param2, double fallback) { return param2 > 0 ? param2 : fallback; }

CEffect* KnifeSlashPurple(const EffectRequest& r) {
  CreateKnifeSlash(r.position, 0xC8643296u, r.scale);
  return nullptr;
}

CEffect* KnifeSlashBlue(const EffectRequest& r) {
  CreateKnifeSlash(r.position, 0xC86464C8u, r.scale);
  return nullptr;
}

// The angle in degrees from param1, wrapped when negative and mirrored by a negative direction.
CEffect* KnifeCrossAt(const EffectRequest& r) {
  CreateKnifeCross(r.position, r.scale, WeaponSlashAngle(r.param1, r.direction) * D3DX_PI / 180);
  return nullptr;
}

CEffect* KnifeBurst(const EffectRequest& r) {
  CreateKnifeBurst(r.position, r.scale);
  return nullptr;
}

CEffect* KnifeSkill04(const EffectRequest& r) {
  CreateKnifeSkill04(r.position, r.scale, r.direction);
  return nullptr;
}

CEffect* KnifeFlurry(const EffectRequest& r) {
  CreateKnifeFlurry(r.position, KnifeStabCount(r.param1, 2), r.scale, StabInterval(r.param2, 0.2));
  return nullptr;
}

// The defaults are template arguments so that each pair is a plain function pointer for the table.
// The interval is in whole milliseconds: 60 becomes 0.06 s.
template <int Count, int IntervalMs>
CEffect* KnifeScatter(const EffectRequest& r) {
  CreateKnifeScatter(r.position, KnifeStabCount(r.param1, Count), r.scale, StabInterval(r.param2, IntervalMs / 1000.0));
  return nullptr;
}

// Ignores both request parameters: always 16 stabs, 0.03 s apart.
CEffect* KnifeScatterFixed(const EffectRequest& r) {
  CreateKnifeScatter(r.position, 16, r.scale, 0.03);
  return nullptr;
}

}  // namespace

void RegisterKnifeSkillEffects() {
  // Several ids share a creator, so a change to KnifeSlashBlue, for instance, shows in 200, 13807
  // and 20400 alike.
  static const EffectRegistration kEntries[] = {
      {13781, &KnifeSlashPurple, false},       {200, &KnifeSlashBlue, false},
      {13807, &KnifeSlashBlue, false},         {20400, &KnifeSlashBlue, false},
      {201, &KnifeCrossAt, false},             {13808, &KnifeCrossAt, false},
      {20401, &KnifeCrossAt, false},           {2504, &KnifeBurst, false},
      {13783, &KnifeBurst, false},             {20100, &KnifeBurst, false},
      {13810, &KnifeSkill04, false},           {20030, &KnifeFlurry, false},
      {20031, &KnifeScatter<6, 60>, false},    {20220, &KnifeScatter<6, 60>, false},
      {2506, &KnifeScatter<16, 30>, false},    {20032, &KnifeScatter<16, 30>, false},
      {13811, &KnifeScatterFixed, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
