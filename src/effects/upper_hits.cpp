/*
 * Creates upward, downward and sideways hit effects, mostly by spawning independent pieces in one
 * call. CUpperHitEx is the exception: its constructor makes the opening flash and ballistic
 * sparks, then Update drops twinkle bursts along a curve and sprays streaks until the curve is
 * finished. The other creators either return null once their pieces are spawned or, for the trail,
 * hand back a horizontal volt. SpawnSparkFan and CreateSmokeColumn are reused inside larger
 * effects, so a change to either also alters the lightning burst or the trail.
 */
#include "effects/upper_hits.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/thrust_hits.h"
#include "effects/thunder.h"
#include "effects/twinkle_bomb.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr D3DCOLOR kUpperSmokeColour = 0xA0F0F0F0u;

// The spark and streak colours have a zero alpha byte, because WithAlpha gives each piece a random
// one. The circle and twinkle colours are used directly and carry their own alpha.
struct UpperPalette {
  D3DCOLOR circle, spark, twinkle, streak;
};
constexpr UpperPalette kUpperWarm{0xC8C86432u, 0xC86432u, 0x80C84146u, 0xC84146u};
constexpr UpperPalette kViolet{0xC8643296u, 0x643296u, 0x80964B96u, 0x964B96u};

// A smoke source that emits for 0.4 s (its clock starts at 0.2 s of its 0.6 s).
void SpawnSkillSmoke(const D3DXVECTOR3& at, float size) {
  auto* smoke = new (std::nothrow) CSmoke(at, size, kUpperSmokeColour, nullptr, 0.012, 1.0f, 0.0f);
  if (smoke) smoke->time = 0.2;
  NoteEffect(smoke, "smoke");
}

// Streak sparks of the fans and columns: white, alpha 160 to 240.
void WhiteStreak(const D3DXVECTOR3& at, float rotation, double lifeBase, double lifeSpread, float length,
                 double delaySpread) {
  // Each draw has its own statement, which fixes the order in which random numbers are consumed;
  // C++ does not fix the order of evaluation between function arguments.
  const float pivot = 2.7f + 0.5f * RandomUnitF();
  const double life = lifeBase + lifeSpread * Uniform52();
  const unsigned alpha = RandomRangeU(160, 240);
  const float h = (1.6f + 0.9999999f * RandomUnitF()) * length;
  const float width = 0.002f + 0.018f * RandomUnitF();
  SpawnStreakSpark(at, WithAlpha(0xFFFFFFu, static_cast<int>(alpha)), rotation, pivot, life, h, width,
                   delaySpread * Uniform52());
}

}  // namespace

CUpperHitEx::CUpperHitEx(const D3DXVECTOR3& p, bool rising_, bool warm_, float d, float s)
    : CSpellEffect(EffectLayerLogic, 0.0), direction(d), scale(s), rising(rising_), warm(warm_) {
  position = p;
  const UpperPalette& colours = warm ? kUpperWarm : kViolet;
  SpawnCircleBillboard(p, 3 * s, colours.circle, 0.7);
  if (rising) SpawnSkillSmoke(p + D3DXVECTOR3(0, 0.125f * s, 0), s);
  const float Z = s / 4;
  for (int i = 0; i < 24; ++i) {
    const float a = RandomAngle();
    const float r = RandomUnitF() * s / 2;
    const float w = (0.15f + 0.35f * RandomUnitF()) * Z;
    const unsigned alpha = RandomRangeU(140, 255);
    const double life = 0.8 + 0.4 * Uniform52();
    const D3DXVECTOR3 shell = RandomInShell(0.4f, 1.8f);
    const float k = (1 + RandomUnitF()) * Z;
    const float up = (7 + 7 * RandomUnitF()) * Z * (rising ? 1.0f : -1.0f);
    const D3DXVECTOR3 at = p + D3DXVECTOR3(std::cos(a) * r, 0, std::sin(a) * r);
    CBillboard* q = NewBillboard(at, {w, w}, 0, WithAlpha(colours.spark, static_cast<int>(alpha)), life);
    if (!q) continue;
    // The first vector is the launch, the second the downward pull. Z enters the vertical launch
    // twice, in `up` and in the outer factor: at scale 4, Z is 1 and a rising spark starts at 7 or
    // more before the shell offset, while at scale 8 the same draw gives 14 x 2 = 28.
    SetChannel(q->positionChannel, TweenVec3Ballistic, EaseLinear,
               Z * D3DXVECTOR3(s * d * (rising ? 0.7f : 1.0f) + shell.x * k, up + shell.y, shell.z * k),
               D3DXVECTOR3(0, -15 * Z, 0));
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    EnterPiece(q, "ball_02");
  }
  Cues({"ef073", "ef060", "ef061", "ef064", "ef933"});
}

bool CUpperHitEx::Update(double step) {
  const UpperPalette& k = warm ? kUpperWarm : kViolet;
  const double t = time, dt = GroupStep(*this, step), previous = t - dt;
  const float s = scale, d = direction;
  // Twinkle bursts along the swing; the call in which one reaches the end stops there.
  for (int n = CountTicks(0.05, t, dt); n > 0; --n) {
    // Swing progress adds the bursts made so far to the clock before this step, and both grow.
    // With 5 ticks and a previous time of 0.25 s, a is 2 x (0.25 + 0.25) = 1, the end of the
    // swing.
    const double a = 2 * (0.05 * ticks + previous);
    const auto af = static_cast<float>(a);
    // The square root makes the height run ahead of the sideways motion: a quarter of the way
    // along, the burst already has half its final height. The clamp keeps a negative clock from
    // producing NaN.
    const D3DXVECTOR3 p = position + D3DXVECTOR3(s * d * (rising ? 0.55f : 1.5f) * af,
                                                 (rising ? 1.5f : -1.5f) * s * std::sqrt(std::max(af, 0.0f)), 0);
    const float f = 0.75f * s + (0.35f * s - 0.75f * s) * af;
    NoteEffect(new (std::nothrow) CTwinkleBom(p, k.twinkle, 1.1f * f, 0.4, f));
    // Tested after the spawn, so the burst at the end of the curve is still made. Returning here
    // also skips the streak sparks for this call.
    if (a >= 1) return false;
    ++ticks;
  }
  // Streak sparks over the first quarter second.
  if (previous < 0.25) {
    for (int m = CountTicks(0.01, t, dt); m > 0; --m) {
      const float F = RandomUnitF();
      const float sign = RandomBit() ? 1.0f : -1.0f;
      // Squaring F gathers the streaks round the central angle: F = 0.5 strays 9 degrees, F = 1
      // strays 36. The length below uses the same F, so a streak that strays further is also
      // shortened more, by 10 % and 40 % in these cases.
      const float rotation = (rising ? 20 : 140) * kDegree * d + sign * 0.6283185f * F * F;
      const float pivot = 2.7f + 0.5f * RandomUnitF();
      const double life = 0.4 + 0.1 * Uniform52();
      const unsigned alpha = RandomRangeU(160, 240);
      const float h = (1 - 0.4f * F * F) * (1.6f + 0.9999999f * RandomUnitF()) * 1.6f * 0.35f * s;
      const float width = 0.002f + 0.018f * RandomUnitF();
      SpawnStreakSpark(position, WithAlpha(k.streak, static_cast<int>(alpha)), rotation, pivot, life, h, width, 0);
    }
  }
  return true;
}

namespace {

// Two ring models, smoke (with `smoke`) and twelve streak sparks tilted by `tilt` degrees.
void SpawnSparkFan(const EffectRequest& r, float tilt, bool smoke) {
  const float s = r.scale, d = DirectionSign(r.direction);
  const D3DXVECTOR3 Q = r.position + D3DXVECTOR3(0, 0.3f, 0);
  for (int i = 0; i < 2; ++i)
    if (CEffectModel* m = SpawnRingModel(Q, 0x64C85032u, 0x506464C8u, 3 * s, 1.0f, 0.4)) m->time = -0.07 * i;
  if (smoke) SpawnSkillSmoke(Q + D3DXVECTOR3(0, 0.125f * s, 0), 0.8f * s);
  // The tilt feeds both rotation and length. At 25 degrees theta is 0.436, so the length factor 1
  // - 0.4 x theta is 0.83 facing right and 1.17 facing left; at 115 degrees it is 0.20 and 1.80.
  const float theta = d * tilt * kDegree;
  for (int i = 0; i < 12; ++i) {
    const float b = RandomAngle();
    const float reach = 3 * RandomUnitF();
    const D3DXVECTOR3 at = Q + D3DXVECTOR3(1.5f * d + std::cos(b) * reach, 0, std::sin(b) * reach);
    // A left-facing fan's negative tilt lengthens its sparks.
    WhiteStreak(at, theta, 0.4, 0.1, (1 - 0.4f * theta) * 1.6f * 0.35f * s, 0.2);
  }
  Cues({"ef061", "ef933"});
}

CEffect* CreateSparkFan25(const EffectRequest& r) {
  SpawnSparkFan(r, 25, true);
  return nullptr;
}

CEffect* CreateSparkFan115(const EffectRequest& r) {
  SpawnSparkFan(r, 115, false);
  return nullptr;
}

CEffect* CreateRisingWarm(const EffectRequest& r) {
  return NoteEffect(new (std::nothrow) CUpperHitEx(r.position, true, true, DirectionSign(r.direction), r.scale));
}

CEffect* CreateFallingWarm(const EffectRequest& r) {
  return NoteEffect(new (std::nothrow) CUpperHitEx(r.position, false, true, DirectionSign(r.direction), r.scale));
}

CEffect* CreateFallingViolet(const EffectRequest& r) {
  return NoteEffect(new (std::nothrow) CUpperHitEx(r.position, false, false, DirectionSign(r.direction), r.scale));
}

CEffect* CreateStoneBurst(const EffectRequest& r) {
  SpawnChipBurst("stone_01", r.position, r.scale, true);
  SpawnSkillSmoke(r.position + D3DXVECTOR3(0, 0.3f + 0.125f * r.scale, 0), 0.8f * r.scale);
  Cues({"ef060", "ef061", "ef803"});
  return nullptr;
}

// Four smoke sources in a rising line and twelve sparks across the direction.
CEffect* CreateSmokeColumn(const EffectRequest& r) {
  const float s = r.scale, d = DirectionSign(r.direction), b = 0.4f * r.param1;
  // Spacing and size come from param1, not from the scale. A param1 of 10 makes b = 4: the sources
  // step 2.4 sideways and 0.2 up, starting 2 below the point, and shrink from 2.8 to 1.6.
  for (int i = 0; i < 4; ++i)
    SpawnSkillSmoke(r.position + D3DXVECTOR3(b * d * 0.6f * i, 0.05f * b * i - 2, 0), b * (0.7f - 0.1f * i));
  for (int i = 0; i < 12; ++i) {
    const float angle = RandomAngle();
    const float reach = 3 * RandomUnitF();
    // The sparks start on a disc standing across the direction. It moves back only for scales
    // above 4: a scale of 6 puts it 4 units behind the point.
    const D3DXVECTOR3 at =
        r.position + D3DXVECTOR3(-2 * d * std::max(s - 4, 0.0f), std::sin(angle) * reach, std::cos(angle) * reach);
    WhiteStreak(at, d * 90 * kDegree, 0.3, 0.05, 1.2f * 0.35f * s, 0.1);
  }
  Cues({"ef061", "ef933"});
  return nullptr;
}

// The smoke column, a glow, four rings facing the view, a line of twinkle bursts one every
// three units of the length and a horizontal volt over that length, which is handed back.
CEffect* CreateTrail(const EffectRequest& r) {
  CreateSmokeColumn(r);
  const float s = r.scale, d = DirectionSign(r.direction), length = r.param1;
  SpawnGlowFlash(r.position, 0xC86432u, 0.7f * s, 0x00C83232u, 0.3, 0);
  for (double delay : {0.0, 0.07, 0.15, 0.22})
    if (CEffectModel* m = SpawnFacingRingModel(r.position, 0x50C86432u, 0x64C83232u, 1.3f * s, 1.0f, 0.4))
      m->time = -delay;
  const int n = RequestInt(length / 3);
  const float e = 0.2f * s;
  for (int j = 0; j < n; ++j) {
    // A length of 12 gives four bursts at 0, 3, 6 and 9. The product is worked out in floating
    // point from the left, so j / n is not an integer division, and with n = 0 the loop never
    // reaches it.
    const D3DXVECTOR3 at = r.position + D3DXVECTOR3(length * d * j / n, e * RandomUnitF() - e / 2, 0);
    if (auto* burst = new (std::nothrow) CTwinkleBom(at, 0x80C86432u, 1.1f * e, 0.4, e)) {
      burst->time = -0.04 * j;
      NoteEffect(burst);
    }
  }
  const D3DXVECTOR3 from = r.position + D3DXVECTOR3(0, 0, -1);
  // The volt takes the request's direction itself as a heading in radians, whereas the pieces
  // above use only its sign.
  return NoteEffect(new (std::nothrow) CLightningVolt(from, s / 4, true, r.time, r.direction, length));
}

// A glow, eight bolts fanning up to both sides, three straight up, then the 25-degree fan.
CEffect* CreateUpperLightningBurst(const EffectRequest& r) {
  const float a = r.scale / 2, d = DirectionSign(r.direction);
  const double delay = r.param2;
  const D3DXVECTOR3 S = r.position + D3DXVECTOR3(2 * a * d, 0, -1);
  SpawnGlowFlash(S, 0xC86432u, 3 * a, 0x00C83232u, 0.5, delay);
  RunningBolt fan;
  fan.width = 0.2f * a;
  fan.jitter = 0.8f * a;
  fan.segments = static_cast<int>(3 * a);
  fan.life = 0.3;
  fan.tail = 0.7f * a;
  fan.texture = "thunder_04";
  fan.delay = delay;
  for (int h = 1; h <= 4; ++h) {
    const float N = 22.5f * kDegree * h;
    for (float side : {-1.0f, 1.0f}) {
      const float L = 4 + 2 * RandomUnitF();
      // The added 0.7 lifts the whole fan: even the outermost bolts, at 90 degrees, climb 0.7 x L.
      // With L = 4 the innermost pair ends about 1.5 to the side and 6.5 up.
      const D3DXVECTOR3 end = S + D3DXVECTOR3(side * L * std::sin(N), L * (std::cos(N) + 0.7f), 0);
      SpawnRunningBolt(S, (S + end) * 0.5f, end, fan);
    }
  }
  const float height = r.param1;
  const D3DXVECTOR3 top = S + D3DXVECTOR3(0, height, 0);
  // Copying the fan keeps its texture and delay. The rest follows the height, as in the horizontal
  // volt: a height of 10 gives 5 segments, 0.2 s of life and a tail of 1.
  RunningBolt upright = fan;
  upright.jitter = 0.9f * a;
  upright.segments = static_cast<int>(height / 2);
  upright.life = height * 0.02;
  upright.tail = height / 10;
  for (float width : {0.35f * a, 0.15f * a, 0.15f * a}) {
    upright.width = width;
    SpawnRunningBolt(S, (S + top) * 0.5f, top, upright);
  }
  Cues({"ef153", "ef931"});
  SpawnSparkFan(r, 25, true);
  return nullptr;
}

}  // namespace

void RegisterUpperHitEffects() {
  // The flag is true for the creators that hand back an effect and false for those that return
  // null; keep the two in step when adding an entry.
  static const EffectRegistration kEntries[] = {
      {13753, &CreateSparkFan25, false},   {13774, &CreateSparkFan25, false},  {13754, &CreateRisingWarm, true},
      {13755, &CreateSparkFan115, false},  {13756, &CreateFallingWarm, true},  {13757, &CreateStoneBurst, false},
      {13758, &CreateSmokeColumn, false},  {13776, &CreateSmokeColumn, false}, {13759, &CreateTrail, true},
      {13777, &CreateTrail, true},         {13780, &CreateFallingViolet, true},
      {13775, &CreateUpperLightningBurst, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
