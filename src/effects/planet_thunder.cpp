/*
 * Stages a timed sequence at one point: beams started one after another, then a blast made of two
 * storm bombs and two explosions. CPlanetThunderSpark is only the conductor; what it starts runs
 * by itself, so it can end without cutting anything off. CThunderBomb turns each step into tick
 * counts for arcs, bolts and sparks, which ties their number to elapsed time and not to the frame
 * rate.
 */
#include "effects/planet_thunder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/random.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/ice_spells.h"
#include "effects/rail_gun.h"
#include "effects/spawn_helpers.h"
#include "effects/thunder.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_application.h"

namespace efEffect {

namespace {

constexpr float kHalfPi = D3DX_PI / 2;
constexpr double kArcPeriod = 0.02;
constexpr double kBoltPeriod = 0.01;
constexpr double kThunderSparkPeriod = 0.005;
constexpr double kBeamPeriod = 0.2;

bool RandomLowBit() { return (g_Random.Next() & 1u) != 0; }

}  // namespace

// ---- Thunder bomb ----

CThunderBomb::CThunderBomb(const D3DXVECTOR3& o, float s) : CSpellEffect(16, 0.0), origin(o), size(s) {
  position = o;
  SpawnFacingRingModel(o, 0x00969632u, 0xFFC85032u, 20 * s, 1.0f, 0.8);
}

bool CThunderBomb::Update(double dt) {
  const double T = time;
  const D3DXVECTOR3 o = origin;
  const float s = size;

  const int arcs = CountTicks(kArcPeriod, T, dt);
  for (int k = 0; k < arcs; ++k) {
    // Each arc takes its size from its own tick's moment inside the step. The growth runs from 0.4
    // to 1 over the duration: at 0.35 s of 0.7 it is 0.4 + 0.6 * 0.5 = 0.7.
    const float g = static_cast<float>(std::min(1.0, 0.4 + 0.6 * (T - dt + kArcPeriod * k) / duration));
    const float a = kTwoPi * Uniform(), b = kTwoPi * Uniform();
    const float R = (0.9f + 0.2f * Uniform()) * 5 * s * g;
    // Both angles swing by a quarter to a half turn, in a random direction.
    float da = kHalfPi * (1 + Uniform());
    if (!RandomLowBit()) da = -da;
    float db = kHalfPi * (1 + Uniform());
    if (!RandomLowBit()) db = -db;
    // Puts two angles on the sphere of radius R round the origin: x turns about the vertical, y
    // lifts off the horizontal plane. Taking the middle at half the swing puts it on the sphere
    // too, so the arc bows round the point instead of cutting through.
    auto at = [&](float x, float y) {
      return o + R * D3DXVECTOR3(std::cos(y) * std::cos(x), std::sin(y), std::cos(y) * std::sin(x));
    };
    RunningBolt arc;
    arc.width = (0.1f + 0.1f * Uniform()) * 2 * s * g;
    arc.life = 0.2 + 0.15 * Uniform();
    arc.tail = 0.4f + 0.4f * Uniform();
    arc.jitter = s;
    arc.segments = 15;
    arc.texture = "thunder_04";
    arc.depthTest = false;
    SpawnRunningBolt(at(a, b), at(a + da / 2, b + db / 2), at(a + da, b + db), arc);
  }

  const int chances = CountTicks(kBoltPeriod, T, dt);
  for (int k = 0; k < chances; ++k) {
    // A coin flip drops half of the chances, leaving about 50 bolts a second, or some 35 over 0.7
    // s.
    if (!RandomLowBit()) continue;
    RunningBolt bolt;
    bolt.life = 0.2 + 0.15 * Uniform();
    const float m = 0.8f + 0.4f * Uniform();
    bolt.width = (0.1f + 0.1f * Uniform()) * 2 * s * m * 1.5f;
    const float reach = (0.9f + 0.2f * Uniform()) * 5 * s * m;
    // The end lies five reaches out, and the middle is pushed off the halfway point by one reach
    // to bend the bolt. With s = 2 and m = 1, reach is 9 to 11 and the end 45 to 55 away.
    const D3DXVECTOR3 end = o + 5 * reach * RandomDirection();
    const D3DXVECTOR3 middle = (o + end) / 2 + reach * RandomDirection();
    bolt.tail = 0.4f;
    bolt.jitter = s;
    bolt.segments = 20;
    bolt.texture = "thunder_04";
    bolt.generate = false;  // its first shape comes with its first jitter tick
    bolt.depthTest = false;
    SpawnRunningBolt(o, middle, end, bolt);
  }

  const int sparks = CountTicks(kThunderSparkPeriod, T, dt);
  for (int i = 0; i < sparks; ++i) {
    const double life = 0.5 + 0.3 * Uniform();
    const float m = RandomLowBit() ? 1.0f : 0.5f;
    const float sparkSize = (1 + Uniform()) * s * m;
    const D3DXVECTOR3 end = o + (4 + 3 * Uniform()) * s * RandomDirection();
    // The index restarts in each step, so the first two sparks of a step take the first colour: of
    // four due in 0.02 s, two get each.
    if (CBillboard* spark = SpawnFlickerSpark(o, end, i < 2 ? 0xFFC85032u : 0xFF969632u, life, sparkSize))
      spark->depthTest = false;
  }
  return T < duration;
}

// ---- Planet thunder ----

CPlanetThunderSpark::CPlanetThunderSpark(const D3DXVECTOR3& o, double startTime)
    : CSpellEffect(5, startTime, false), origin(o) {
  position = o;
  // The timer's life of 1 s does not bound the effect, because Update ignores the result of
  // Advance and ends at kEndTime. If this allocation fails, the first Update ends the effect.
  timer.reset(new (std::nothrow) CBillboard(1.0, SBillboardParam(0, o, {100, 100}, 0xFFFFFFFFu, {0, 0, 1, 1}), 5));
  StartBeam();
  PlaySoundCue("ef075", cueVolume, 0.0);
  PlaySoundCue("ef077b", cueVolume, 0.0);
  PlaySoundCue("ef940", cueVolume, 0.0);
}

void CPlanetThunderSpark::StartBeam() {
  // Successive beams start 10 degrees further round: 0, 10, 20 and 30.
  const float angle = beamCount * 10 * D3DX_PI / 180;
  NoteEffect(new (std::nothrow) CThunderBeam(origin, angle, 0, false, 1.2, 0.4f, 20), "beam_02");
  ++beamCount;
}

void CPlanetThunderSpark::GetOutlineRects(std::vector<float>* out) const { timer.AppendOutline(out, 0.0f); }

bool CPlanetThunderSpark::Update(double dt) {
  if (!timer) return false;
  const double step = GroupStep(*this, dt);
  timer.Advance(step);
  const double T = time;
  // Starts at most one beam per update, even when a long step holds several ticks. The first came
  // from the constructor and is already counted.
  if (beamCount < kBeams && CountTicks(kBeamPeriod, T, step) > 0) StartBeam();
  // True only in the step that crosses the blast time: at T = 1.41 with a step of 0.02 the step
  // began at 1.39. The next step begins at 1.41, so the blast cannot repeat. A start time already
  // past 1.4 skips it.
  if (T >= kBlastTime && T - step < kBlastTime) {
    for (int i = 0; i < 2; ++i) NoteEffect(new (std::nothrow) CThunderBomb(origin, 2.0f));
    NoteEffect(new (std::nothrow) CExplode(origin, 24, true, 0x00C85032u, 1, false, 0.8, 6, 3), "explo_00");
    NoteEffect(new (std::nothrow) CExplode(origin, 24, true, 0x00C85032u, 1, false, 0.8, 4, 2), "explo_00");
    for (const char* cue : {"ef146b", "ef153", "ef931", "ef803"}) PlaySoundCue(cue, cueVolume, 0.0);
  }
  return !(T >= kEndTime);
}

CEffect* CreatePlanetThunderSpark(const EffectRequest& r) {
  // Only z comes from the request's position; x and y follow the view, or are 0 without an
  // application object.
  const D3DXVECTOR3 look = g_d3dApp ? g_d3dApp->lookAt : D3DXVECTOR3(0, 0, 0);
  return NoteEffect(new (std::nothrow) CPlanetThunderSpark({look.x, look.y, r.position.z - 1}, r.time), "beam_02");
}

}  // namespace efEffect
