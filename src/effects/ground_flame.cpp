/*
 * Spawns a row of flame columns along the x axis, adding columns on 0.1 s ticks until the wanted
 * number is made. The row holds the column quads itself, since it advances them and reports their
 * outlines, while the smoke emitters are separate effects handed to NoteEffect. The creators turn
 * a request into such a row and pass it back to their caller.
 */
#include "effects/ground_flame.h"

#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/spawn_helpers.h"
#include "effects/status_changes.h"
#include "effects/wind.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// Rises as the square root of four times the share below a quarter, then holds at 1.
float EaseSqrtRiseQuarter(double x) {
  if (x <= 0) return 0.0f;
  return x < 0.25 ? static_cast<float>(std::sqrt(4 * x)) : 1.0f;
}

}  // namespace

// The random direction gives just its x and z to the velocity, so puffs scatter sideways by chance
// but share one upward speed of 0.8 times `b`.
CBillboard* SpawnFlameSmoke(const D3DXVECTOR3& p, D3DCOLOR colour, float a, float b, double life) {
  const PuffThrow t = DrawPuffThrow(a, 2.0f);
  const D3DXVECTOR3 d = RandomDirection();
  const D3DXVECTOR3 velocity(t.spread.x + a * d.x, 0.8f * b, t.spread.z + a * d.z);
  return SpawnThrownPuff("smoke_00", p, colour, t, velocity, life, true);
}

// ---- CFlame ----

CFlame::CFlame(const D3DXVECTOR3& p, D3DCOLOR c, double duration_, double puffLife_, double period_, float a,
               float b)
    : CSpellEffect(16, 0.0), duration(duration_), puffLife(puffLife_), period(period_), size(a), rise(b),
      colour(c) {
  position = p;
}

bool CFlame::Update(double step) {
  for (int n = CountTicks(period, time, step); n > 0; --n) SpawnFlameSmoke(position, colour, size, rise, puffLife);
  return time < duration;
}

// ---- CGroundFlame ----

CGroundFlame::CGroundFlame(const D3DXVECTOR3& p, D3DCOLOR c, std::uint32_t n, bool strong_, double startTime,
                           float direction_, float size_)
    : CSpellEffect(5, startTime, false), direction(direction_), size(size_), colour(c), count(n),
      strong(strong_ ? 1 : 0) {
  position = p;
}

double CGroundFlame::EndTime() const {
  // A row without columns ends on its first update.
  return count == 0 ? 0.0 : (count - 1) * kPeriod + kColumnLife;
}

bool CGroundFlame::Update(double step) {
  const double t = time;
  const float S = size;
  // Standing columns move on before new ones are made: a new quad gets its clock set below and
  // would otherwise take this step twice.
  for (auto& column : columns)
    if (column && !column.Advance(step)) column.reset();
  for (int n = made < count ? CountTicks(kPeriod, t, step) : 0; n > 0 && made < count; --n) {
    const std::uint32_t c = made;
    const D3DXVECTOR3 foot(position.x + 1.5f * direction * S * static_cast<float>(c), position.y + 0.3f, position.z);
    SBillboardParam start(0, foot, {S, 0}, 0xFFFFFFFFu, {0, 0, 1, 1});
    start.pivot = {0, 1};
    auto* quad = new (std::nothrow) CBillboard(kColumnLife, start, 5);
    if (quad) {
      const float k = strong ? 1.2f : 1.0f;
      // The clock starts at the time since the column was due: at t = 0.35, column 3 was due at
      // 0.3 and starts 0.05 s into its rise, so a long step does not shift the row's timing.
      quad->time = t - kPeriod * c;
      SetSizeTrack(quad, {k * S, 1.5f * k * S}, &EaseSqrtRiseQuarter);
      quad->Update(0);
      columns.emplace_back(quad);
    }
    NoteEffect(new (std::nothrow) CFlame(foot, colour, 0.4, 0.4, 0.03, 1.5f * S, 3 * S), "smoke_00");
    PlaySoundCue("ef064", 100, 0.0);
    for (int i = 0; i < 2; ++i) {
      const float v = (0.8f + 0.4f * RandomUnitF()) * 2.8f * S;
      SpawnWindSwirl(foot, colour, 0.4f * v, v, 5, 0.8);
      SpawnWindSwirl(foot, colour, 0.2f * v, 0.7f * v, 5, 0.8);
    }
    if (strong) NoteEffect(new (std::nothrow) CUpper(foot, 0xC8C85032u, 1.0f, false, 1.2f * S));
    // The number moves on even when the quad could not be allocated, so the next column keeps its
    // place and the row still ends.
    made = c + 1;
    if (made == count && strong) PlaySoundCue("ef063", 100, 0.0);
  }
  return t < EndTime();
}

void CGroundFlame::GetOutlineRects(std::vector<float>* out) const {
  for (const auto& column : columns) column.AppendOutline(out, 0.0f);
}

// The sign of the count picks the side: -4 with direction 1 becomes four columns with direction
// -1.
CEffect* CreateGroundFlame(const EffectRequest& r, D3DCOLOR colour, bool strong) {
  float direction = r.direction;
  std::int64_t n = RequestInt(r.param1);
  if (n < 0) {
    n = -n;
    direction = -r.direction;
  }
  return NoteEffect(new (std::nothrow) CGroundFlame(r.position, colour, static_cast<std::uint32_t>(n), strong, r.time,
                                                    direction, r.scale),
                    "smoke_00");
}

CEffect* CreateGroundFlame13717(const EffectRequest& r) { return CreateGroundFlame(r, 0xC8C85032u, false); }
CEffect* CreateGroundFlame13743(const EffectRequest& r) { return CreateGroundFlame(r, 0xC8643296u, false); }
CEffect* CreateGroundFlame13766(const EffectRequest& r) { return CreateGroundFlame(r, 0xC8C85032u, true); }

}  // namespace efEffect
