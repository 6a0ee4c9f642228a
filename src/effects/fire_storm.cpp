/*
 * Builds a pillar of fire from many short-lived pieces, with the storm object acting as their
 * timetable. The constructor fixes the sizes and the number of spiral steps, starts the measuring
 * column, the ground rings and the cues. From then on each Update advances the column, turns
 * elapsed time into ticks and spends them on wind arcs, smoke and flame bursts. The counters
 * spiralDone and burstsDone carry progress between calls, so a long frame catches up without
 * exceeding the planned totals. The smoke and flame helpers at the end keep no state and can be
 * called without a storm.
 */
#include "effects/fire_storm.h"

#include <cmath>
#include <new>

#include "effects/cone_hits.h"
#include "effects/wind.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

namespace {

constexpr double kSpiralPeriod = 0.02;  // five spiral steps and three puffs per period
constexpr double kBurstPeriod = 0.1;
constexpr int kBursts = 6;
constexpr double kTail = 0.4;  // the storm outlives its spiral by this much
// Twenty seconds of spiral: a size from data cannot keep the storm alive for hours.
constexpr int kMaxSpiralSteps = 5000;

// The disc lies flat in the x-z plane: y stays that of the centre, and angle 0 points along +x.
D3DXVECTOR3 OnDisc(const D3DXVECTOR3& centre, float distance, float angle) {
  return centre + D3DXVECTOR3(std::cos(angle) * distance, 0, std::sin(angle) * distance);
}

}  // namespace

CFireStorm::CFireStorm(float c, double startTime, const D3DXVECTOR3& at)
    : CSpellEffect(5, startTime),
      centre(at),
      scale(c),
      radius(6 * c),
      height(12 * c),
      spiralSteps(ClampCount("fire-storm spiral steps", 3.0 * height, 0, kMaxSpiralSteps)) {
  position = at;
  // The column stands on its base point; it only measures the fire for the screen passes.
  SBillboardParam start(0, at, {1.5f * c, 0}, 0xFFFFFFFFu, {0, 0, 1, 1});
  // The pivot goes into the start values before the quad is built from them; the quad begins with
  // no height and grows to 3c by 8.4c.
  start.pivot = {0, 1};
  if (auto* q = new (std::nothrow) CBillboard(1.0, start, 5)) {
    SetSizeTrack(q, {3 * c, 8.4f * c}, EaseSqrt);
    column.reset(q);
  }
  // The rings start 0, 0.1 and 0.2 s late, each held back by a negative clock of its own.
  for (int i = 0; i < 3; ++i)
    if (CEffectModel* m = SpawnRingModel(at, 0xC8C83232u, 0xC8C86432u, 15 * c, 1.0f, 0.4)) m->time = -0.1 * i;
  PlaySkillCues({"ef077b", "ef933", "ef803", "ef063", "ef064", "ef072"});
}

bool CFireStorm::Update(double step) {
  // Without a column the storm ends on its first Update, before it has made any arc, smoke or
  // burst.
  if (!column) return false;
  const double t = time;
  column.Advance(GroupStep(*this, step));
  // Spiral and smoke share this one count, which keeps them at five steps to three puffs; the
  // bursts count their own period below.
  const int ticks = EmitTicks(*this, kSpiralPeriod, step);
  // 1. The spiral: five steps per period, never more than are left.
  for (int n = 5 * ticks; n > 0 && spiralDone != spiralSteps; --n) {
    // With c = 1 there are 36 steps: step 18 gives f = 0.5, one full turn (a = 2π) and y = 6 of
    // 12. The last step has f = 35/36, just short of the top. Zero steps never get here, as the
    // loop condition stops them before the division.
    const float f = static_cast<float>(spiralDone) / static_cast<float>(spiralSteps);
    const float v = (0.9f + 0.2f * RandomUnitF()) * radius * 0.5f;
    const float r = radius / 20, a = f * 4 * D3DX_PI, y = height * f;
    // Three arcs share one place and shape but live a third, two thirds and the whole of B (0.7 to
    // 0.9 s), so the colour shifts from orange to a denser red as the shorter ones go out.
    const double B = 0.7 + 0.2 * RandomUnitF();
    const D3DXVECTOR3 at = centre + D3DXVECTOR3(0, y, 0);
    SpawnWindArc(at, 0x46C86432u, v, 2 * v, r, a, 0.33 * B);
    SpawnWindArc(at, 0x55C85032u, v, 2 * v, r, a, 0.66 * B);
    SpawnWindArc(at, 0x64C83232u, v, 2 * v, r, a, B);
    ++spiralDone;
  }
  // 2. Smoke round the foot for the storm's whole life.
  for (int n = 3 * ticks; n > 0; --n) SpawnSmokeRiseAround(centre, radius, 0x64C85032u, height, 4.0f);
  // 3. Flame bursts on a ring just outside the radius.
  for (int n = EmitTicks(*this, kBurstPeriod, step); n > 0 && burstsDone < kBursts; --n) {
    // For a radius of 6 the distance is 6 to 8.4, the size 2.4 to 4.8 and the spread 4.8 to 9.6.
    const float d = radius + RandomUnitF() * 0.4f * radius;
    const float b = RandomUnitF() * 2 * D3DX_PI;
    const float size = (0.2f + 0.2f * RandomUnitF()) * 2 * radius;
    const float spread = (0.4f + 0.4f * RandomUnitF()) * 2 * radius;
    SpawnFlameBurst(OnDisc(centre, d, b), size, spread, 1.0);
    ++burstsDone;
  }
  // The end follows from the planned step count, not from spiralDone: for c = 1 it is 36 × 0.02 /
  // 5 + 0.4 = 0.544 s. Changing the five steps per period means changing the divisor here too.
  return t < spiralSteps * kSpiralPeriod / 5 + kTail;
}

void CFireStorm::GetOutlineRects(std::vector<float>* out) const { column.AppendOutline(out, 0.0f); }

CBillboard* SpawnSmokeRise(const D3DXVECTOR3& point, D3DCOLOR colour, float size, float rise, float aspect,
                           double life, double delay) {
  const float w = (0.4f + 0.2f * RandomUnitF()) * size;
  CBillboard* q = NewBillboard(point, {w, w}, 0, colour, life);
  if (!q) return nullptr;
  SetPositionTrack(q, point + D3DXVECTOR3(0, rise, 0), EaseLinear);
  // An aspect of 4, as the storm passes, turns a square puff of side w into one 2.4w wide and 9.6w
  // high.
  SetSizeTrack(q, {2.4f * w, 2.4f * w * aspect}, EaseLinear);
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  q->time = -delay;
  return EnterPiece(q, "smoke_00");
}

CBillboard* SpawnSmokeRiseAround(const D3DXVECTOR3& point, float reach, D3DCOLOR colour, float rise, float aspect,
                                 double delay) {
  // A reach of 6 gives m = 2.4 to 3, so the puffs stay between 1.2 and 3 from the point, inside
  // half the reach.
  const float m = (0.4f + 0.1f * RandomUnitF()) * reach;
  const float d = 0.5f * m + RandomUnitF() * 0.5f * m;
  const float b = RandomUnitF() * 2 * D3DX_PI;
  return SpawnSmokeRise(OnDisc(point, d, b), colour, m / 3, rise, aspect, 0.4, delay);
}

void SpawnFlameBurst(const D3DXVECTOR3& point, float size, float spread, double life) {
  SBillboardParam flame(0, point, {2 * size, 0}, 0x64C86432u, {0, 0, 1, 1});
  flame.pivot = {0, 1};
  if (auto* q = new (std::nothrow) CBillboard(life, flame, 5)) {
    // Width shrinks from 2 × size to nothing while height grows from nothing to `spread`, so the
    // flame thins as it shoots up.
    SetSizeTrack(q, {0, spread}, EaseFourthRoot);
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    EnterPiece(q, "ball_05");
  }
  for (int i = 0; i < 8; ++i) {
    const float z = (0.1f + 0.4f * RandomUnitF()) * size;
    const D3DCOLOR colour = WithAlpha(0xC86432u, static_cast<int>(RandomRangeU(140, 255)));
    // Sparks live 0.8 to 1.2 s whatever `life` says; that argument governs the flame alone.
    const double sparkLife = 0.8 + 0.4 * Uniform52();
    CBillboard* q = NewBillboard(point, {z, z}, 0, colour, sparkLife);
    if (!q) continue;
    const D3DXVECTOR3 d = RandomInShell(1, 5);
    const float k = (1 + RandomUnitF()) * spread / 18;
    // Launch speeds scale with the spread: at 18 the lift is 20 to 40 and k is 1 to 2. The
    // downward pull of 30 is fixed, so a wider burst also throws its sparks relatively higher.
    const float lift = (20 + 20 * RandomUnitF()) * spread / 18;
    SetChannel(q->positionChannel, TweenVec3Ballistic, EaseLinear, D3DXVECTOR3(k * d.x, d.y + lift, k * d.z),
               D3DXVECTOR3(0, -30, 0));
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    EnterPiece(q, "ball_02");
  }
}

CEffect* CreateFireStorm(const EffectRequest& r) {
  // A request scale of 7 makes c = 1, a storm of radius 6 and height 12.
  return NoteEffect(new (std::nothrow) CFireStorm(r.scale / 7, r.time, r.position));
}

void RegisterFireStormEffects() {
  static const EffectRegistration kEntries[] = {
      {2503, &CreateFireStorm, false},
      {13817, &CreateFireStorm, true},
      {20200, &CreateFireStorm, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
