/*
 * Grows ice crystals with glows, swirls and sparkles, and times them to break together.
 * CGlaciation spreads the work over many updates: it walks the direction table one entry per tick,
 * gives each crystal the time left until the shatter as its life, and plays the breaking cues when
 * its clock crosses that moment. CreateIceCrystalCluster makes a smaller group in a single call
 * and keeps no object. Both hand ShatterIceCrystal to their crystals and share the glow, swirl and
 * sparkle helpers. The creators at the end differ mainly in scale and position, and return null.
 */
#include "effects/glaciation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/ice_spells.h"
#include "effects/spawn_helpers.h"
#include "effects/wind.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_application.h"

namespace efEffect {

namespace {

// The alpha byte is left at zero, so users must OR one in, as in 0xA0000000u | kIceBlue.
constexpr D3DCOLOR kIceBlue = 0x6464C8u;

// sqrt(x / 0.15) below 0.15, then 1.
float EaseSqrtRise(double x) { return x < 0.15 ? static_cast<float>(std::sqrt(x / 0.15)) : 1.0f; }

void GlaciationGlow(const D3DXVECTOR3& at, float size, D3DCOLOR colour, double life) {
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(0, at, {size, size}, colour, {0, 0, 1, 1}), 5);
  if (!q) return;
  q->depthTest = false;
  SetAlphaEnvelope(q, 0.1f, 0.9f);
  EnterPiece(q, "ball_02");
}

// Two swirls sharing one life: from 0.4 g to g and from 0.2 g to 0.7 g.
void SwirlPair(const D3DXVECTOR3& at, float g) {
  const double life = 0.7 + 0.2 * RandomUnitF();
  // The random factor is drawn once for both swirls, which keeps their sizes in proportion.
  const float size = g * (0.8f + 0.4f * RandomUnitF());
  SpawnWindSwirl(at, 0xC8FFFFFFu, 0.4f * size, size, 2, life);
  SpawnWindSwirl(at, 0xC8FFFFFFu, 0.2f * size, 0.7f * size, 2, life);
}

}  // namespace

// Unit directions over a half sphere, from straight up down to level, built once on the first
// call. The order matters, because CGlaciation uses its crystal counter as the index and so grows
// the dome from the top down.
const std::array<D3DXVECTOR3, 25>& IceDomeDirections() {
  static const std::array<D3DXVECTOR3, 25> table = [] {
    std::array<D3DXVECTOR3, 25> t{};
    t[0] = {0, 1, 0};
    int n = 1;
    auto ring = [&](float elevation, float first, float spacing, int count) {
      for (int i = 0; i < count; ++i) {
        const float e = elevation * kDegree, a = (first + i * spacing) * kDegree;
        // Elevation sets the height and azimuth the x-z heading: 45 and 60 degrees give about
        // (0.35, 0.71, 0.61).
        t[n++] = {std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e)};
      }
    };
    // Spacing times count is 360 in each ring, so the crystals go evenly round. With the top one
    // the counts add up to 1 + 3 + 6 + 9 + 6 = 25, exactly the array's size; the writes are not
    // bounds-checked, so both must change together.
    ring(67.5f, 0, 120, 3);
    ring(45, 60, 60, 6);
    ring(22.5f, 30, 40, 9);
    ring(0, 20, 60, 6);
    return t;
  }();
  return table;
}

// Handed to MakeIceCrystal as a callback by the dome and the cluster; it accepts a null model and
// returns false either way.
bool ShatterIceCrystal(CEffectModel* model) {
  if (model) ShatterCrystal(model, false);
  return false;
}

void SpawnCrossSparkle(const D3DXVECTOR3& p, D3DCOLOR colour, float size, float angle, double life, double delay) {
  if (auto* star = new (std::nothrow) CBillboard(life, SBillboardParam(angle, p, {0, 0}, colour, {0, 0, 1, 1}), 5)) {
    star->depthTest = false;
    star->time = -delay;
    SetSizeTrack(star, {size, size}, EaseSinArch);
    SetAlphaEnvelope(star, 0.1f, 0.6f);
    EnterPiece(star, "cross_01");
  }
  // The halo keeps the colour but takes a third of its alpha: 0xFF becomes 0x55. The shift down
  // and back up keeps the division off the colour bytes.
  const D3DCOLOR halo = ((colour >> 24) / 3) << 24 | (colour & 0x00FFFFFFu);
  if (auto* ring = new (std::nothrow)
          CBillboard(life, SBillboardParam(0, p, {0.3f * size, 0.3f * size}, halo, {0, 0, 1, 1}), 5)) {
    ring->depthTest = false;
    ring->time = -delay;
    SetSizeTrack(ring, {0.4f * size, 0.4f * size}, EaseSinArch);
    SetAlphaEnvelope(ring, 0.1f, 0.6f);
    EnterPiece(ring, "circle_01");
  }
}

CGlaciation::CGlaciation(float s, const D3DXVECTOR3& p) : CSpellEffect(5, 0.0), scale(s) {
  position = p;
  // From scale 1 up the outline is a fixed square of side 100. Below that it grows from nothing to
  // 12 × s, for example 6 at a scale of 0.5.
  const float start = s >= 1 ? 100.0f : 0.0f;
  outline.reset(new (std::nothrow)
                    CBillboard(kShatterTime, SBillboardParam(0, p, {start, start}, 0xFFFFFFFFu, {0, 0, 1, 1}), 5));
  if (outline && s < 1) SetSizeTrack(outline.get(), {12 * s, 12 * s}, &EaseSqrtRise);
  // The result is dropped on purpose: the call builds the table now instead of during the first
  // Update.
  IceDomeDirections();
  LoadTextures({"ice_00", "cross_00", "wind_00"});
  PlaySoundCue("ef376", 100, 0.0);
  PlaySoundCue("ef051", 100, 0.0);
}

void CGlaciation::GetOutlineRects(std::vector<float>* out) const {
  // Once the crystals have shattered there is no outline, although the effect itself runs on.
  if (time < kShatterTime) outline.AppendOutline(out, 0.0f);
}

bool CGlaciation::Update(double dt) {
  if (!outline) return false;
  const double step = GroupStep(*this, dt);
  outline.Advance(step);
  // The code below takes t as the clock after this step and t - dt as the clock before it. A step
  // that begins before 0.6 s therefore still emits its swirls.
  const double t = time;
  if (t - dt < 0.6)
    for (int n = CountTicks(0.1, t, dt); n > 0; --n) SwirlPair(position, scale * 23.8f);
  // One crystal per 0.01 s, several in a long frame. The counter indexes the 25 directions, so
  // kCrystals must not exceed that.
  for (int n = CountTicks(0.01, t, dt); n > 0 && crystals < kCrystals; --n) {
    const D3DXVECTOR3 axis = IceDomeDirections()[crystals];
    const float radius = scale * 3 * (0.8f + 0.4f * RandomUnitF());
    // The arcsine recovers the elevation: a level crystal is 12 × scale long, one at 45 degrees 18
    // and the upright one 24.
    const float length = scale * 12 * (1 + std::asin(axis.y) / (D3DX_PI / 2));
    // Crystals made later get shorter lives, so they all end at kShatterTime.
    const double life = kShatterTime - t;
    if (MakeIceCrystal(position, radius, length, axis, life, static_cast<int>(scale * 17), &EaseSqrtRise,
                       &ShatterIceCrystal)) {
      for (int i = 0; i < 2; ++i) {
        // The square root favours the outer part: half of the glows sit beyond 0.71 of the length.
        const float along = std::sqrt(RandomUnitF());
        GlaciationGlow(position + along * length * axis, 0.8f * radius, i == 0 ? 0xA0643296u : 0xA0000000u | kIceBlue, life);
      }
    }
    const D3DXVECTOR3 u = RandomDirection();
    const float r1 = RandomUnitF(), r2 = RandomUnitF();
    // Sparkles scatter round a point 8.5 × scale above the base, at most 12.75 × scale away from
    // it.
    const float d = std::sqrt(r1) * (1 + 0.5f * r2) * 8.5f * scale;
    const float size = (2 + 2 * RandomUnitF()) * scale;
    const double sparkleLife = 1.5 + 0.7 * RandomUnitF();
    SpawnCrossSparkle(position + D3DXVECTOR3(0, 8.5f * scale, 0) + d * u, 0xFF000000u | kIceBlue, size,
                      D3DX_PI / 4, sparkleLife, 0);
    // Counted even when the crystal could not be made, so a failure uses up its direction and is
    // not retried.
    ++crystals;
  }
  if (t >= kShatterTime && t - dt < kShatterTime)
    for (const char* cue : {"ef095", "ef376", "ef806", "ef803"}) PlaySoundCue(cue, 100, 0.0);
  // False comes on the step that carries the clock across kEndTime, the same kind of crossing test
  // that makes the shatter cues play once.
  return !(t >= kEndTime && t - dt < kEndTime);
}

void CreateIceCrystalCluster(const D3DXVECTOR3& p, int count, float size, int grade) {
  struct Spike {
    float x, z, k;
  };
  // Offsets x and z, then a length factor k. The order serves the count: the first five are the
  // centre and the diagonals, the last four the shorter outer spikes.
  static const Spike kSpikes[9] = {{0, 0, 1.3f},  {0.5f, -0.5f, 1},  {-0.5f, 0.5f, 1},
                                   {-0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {0, 0.8f, 0.8f},
                                   {0, -0.8f, 0.8f},  {0.8f, 0, 0.8f}, {-0.8f, 0, 0.8f}};
  const float b = size / 6, f = 1.3f * size;
  // Keeps the index inside the nine-entry table; a negative count makes no spikes, but the sounds
  // still play.
  const int n = std::clamp(count, 0, 9);
  for (int m = 0; m < n; ++m) {
    const D3DXVECTOR3 o(kSpikes[m].x * f, 0, kSpikes[m].z * f);
    // Lives fall from 0.8 to 0.72 s, so the spikes break in quick succession, the centre last.
    const double life = 0.8 - 0.01 * m;
    const D3DXVECTOR3 q = p + o;
    const float radius = (0.9f + 0.2f * RandomUnitF()) * 4 * b;
    const float length = kSpikes[m].k * 24 * b;
    // Spikes lean away from the centre. The 14 is fixed, so larger clusters lean more: at size 6 a
    // diagonal spike tilts about 21 degrees. It also keeps the centre spike's vector from being
    // zero before it is normalised.
    D3DXVECTOR3 axis, lean = o + D3DXVECTOR3(0, 14, 0);
    D3DXVec3Normalize(&axis, &lean);
    MakeIceCrystal(q, radius, length, axis, life, static_cast<int>(17 * b), &EaseSqrtRise, &ShatterIceCrystal);
    SwirlPair(q, 9 * b);
    SwirlPair(q, 9 * b);
    GlaciationGlow(q, 1.2f * radius, 0x40000000u | kIceBlue, life);
    for (int i = 0; i < 2; ++i)
      GlaciationGlow({q.x, q.y + RandomUnitF() * length, q.z}, 0.8f * radius, i == 0 ? 0xA0643296u : 0xA03232C8u, life);
    // Height is measured straight up from the spike's foot, not along its leaning axis.
    const D3DXVECTOR3 at(q.x, q.y + RandomUnitF() * length, q.z);
    const float sparkleSize = (4 + 4 * RandomUnitF()) * b;
    SpawnCrossSparkle(at, 0xFF000000u | kIceBlue, sparkleSize, D3DX_PI / 4, 1.5 + 0.7 * RandomUnitF(), 0);
  }
  PlaySoundCue("ef376", 100, 0.0);
  PlaySoundCue("ef051", 100, 0.0);
  // The 0.8 matches the life of the longest-lived spike, and a higher grade adds further cues at
  // that moment.
  PlaySoundCue("ef095", 100, 0.8);
  PlaySoundCue("ef376", 100, 0.8);
  if (grade >= 1) PlaySoundCue("ef806", 100, 0.8);
  if (grade >= 2) PlaySoundCue("ef803", 100, 0.8);
}

CEffect* CreateIceCluster1200(const EffectRequest& r) {
  CreateIceCrystalCluster(r.position, 5, r.scale, 0);
  return nullptr;
}

CEffect* CreateIceCluster1201(const EffectRequest& r) {
  CreateIceCrystalCluster(r.position, 9, r.scale, 1);
  return nullptr;
}

CEffect* CreateGlaciation1202(const EffectRequest& r) {
  // A request scale of 5 becomes 1, the point at which the outline turns into the fixed square.
  NoteEffect(new (std::nothrow) CGlaciation(r.scale / 5, r.position), "ice_00");
  return nullptr;
}

CEffect* CreateGlaciationAtView(const EffectRequest& r) {
  // Under the point the camera looks at, eight units down; the request gives only the depth.
  const D3DXVECTOR3 look = g_d3dApp ? g_d3dApp->lookAt : D3DXVECTOR3(0, 0, 0);
  // The depth is moved by -1, as in CreateGlaciation. Without an application object the look-at
  // point falls back to the origin, so the ice stands at y = -8.
  const D3DXVECTOR3 at(look.x, look.y - 8, r.position.z - 1);
  NoteEffect(new (std::nothrow) CGlaciation(r.scale * 1.3f / 10, at), "ice_00");
  return nullptr;
}

CEffect* CreateGlaciation(const EffectRequest& r) {
  const D3DXVECTOR3 at(r.position.x, r.position.y, r.position.z - 1);
  NoteEffect(new (std::nothrow) CGlaciation(r.scale, at), "ice_00");
  return nullptr;
}

}  // namespace efEffect
