#include "effects/drain.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "effects/skill_effect.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

struct Tint {
  D3DCOLOR trail, head, spark, burst;
};
constexpr Tint kBlue{0xC82828B4u, 0x78283CFFu, 0x5050B4u, 0x5D3232C8u};
constexpr Tint kPurple{0xC8B428B4u, 0x78FF3CFFu, 0xB450B4u, 0x5D643296u};
const Tint& TintOf(bool blue) { return blue ? kBlue : kPurple; }

// The head's travel per second of a unit velocity.
constexpr double kTravel = 60;
constexpr double kDrainTrailPeriod = 1.0 / 60;
constexpr double kDrainSparkPeriod = 1.0 / 45;

}  // namespace

CDrain::CDrain(const D3DXVECTOR3& start, const D3DXVECTOR3& g, bool b, double v, float z)
    : CSpellEffect(EffectLayerLogic, 0.0), head(start), goal(g), size(z), blue(b), speed(v) {
  position = start;
  // The flight begins upwards and a little to a random side.
  bulge = RandomDirection();
  bulge.y = std::fabs(bulge.y) + 2 + 2 * size;
  D3DXVec3Normalize(&bulge, &bulge);
  const Tint& tint = TintOf(blue);
  trail = static_cast<CEffectBeam*>(
      NoteEffect(new (std::nothrow) CEffectBeam(tint.trail, false, tailTime, 0.7f * size * 1.6f, 1.0f), "beam_00"));
  if (!trail) return;
  D3DTexture* texture = nullptr;
  if (LoadEffectTexture(&texture, "beam_00")) trail->texture = texture;
  trail->v0 = 0;
  trail->v1 = 0.25f;  // the first of the texture's four strips
  trail->AddPoint(start);
  const float w = 0.7f * size * 6;
  headGlow = new (std::nothrow) CBillboard(FLT_MAX, SBillboardParam(0, start, {w, w}, tint.head, {0, 0.5f, 0.5f, 1}), 5);
  if (headGlow) {
    GiveTexture(headGlow, "par01");
    trail->Attach(headGlow);  // it rides the trail's newest point and ends with the trail
  }
}

bool CDrain::Update(double step) {
  // Without its trail the drain has nothing to show: it ends at once rather than idling in
  // the effect table.
  if (!trail) return false;
  const double t = time;
  const D3DXVECTOR3 d = goal - head;
  const float dist = D3DXVec3Length(&d);
  const D3DXVECTOR3 n = dist > 0 ? d / dist : D3DXVECTOR3(0, 0, 0);
  const double v = speed * t;
  const float k = static_cast<float>(v <= 1 ? v : 1);
  // Slow along the bulge at first, fully towards the goal once the flight clock reaches 1.
  const D3DXVECTOR3 w = k * n + (1 - k) * 0.6f * bulge;
  const double dt = GroupStep(*this, step);
  if (!arrived && dist > kTravel * dt) {
    head += static_cast<float>(kTravel * dt) * w;
  } else if (!arrived) {
    // Within one frame's travel: the head snaps to the goal and fades over the tail time.
    if (headGlow) {
      const double age = headGlow->time > 0 ? headGlow->time : 0;
      headGlow->life = age + tailTime;
      SetAlphaEnvelope(headGlow, 0, static_cast<float>(age / headGlow->life));
    }
    arrived = true;
    head = goal;
  }
  for (int i = CountTicks(kDrainTrailPeriod, v, dt); i > 0; --i) trail->AddPoint(head);
  const Tint& tint = TintOf(blue);
  for (int i = CountTicks(kDrainSparkPeriod, v, dt); i > 0; --i) {
    const double life = 0.4 + 0.2 * Uniform52();
    const float s = (1 + 2 * RandomUnitF()) * size;
    const D3DCOLOR colour = WithAlpha(tint.spark, static_cast<int>(RandomRangeU(100, 160)));
    const float a = RandomUnitF() * 2 * D3DX_PI;
    const float r = RandomUnitF() * 3 * size;
    const D3DXVECTOR3 p = head + D3DXVECTOR3(std::cos(a) * r, 0, std::sin(a) * r);
    CBillboard* spark = NewBillboard(p, {s, s}, 0, colour, life);
    if (!spark) continue;
    // It drops away with growing speed, whatever the flight's direction.
    SetPositionTrack(spark, p - D3DXVECTOR3(0, (8 + 4 * RandomUnitF()) * size, 0), EaseSquare);
    EnterPiece(spark, "ball_02");
  }
  return !arrived;
}

void CreateDrains(const D3DXVECTOR3& start, const D3DXVECTOR3& goal, int count, float size, double speed, bool blue) {
  for (int i = 0; i < count; ++i) {
    if (auto* drain = static_cast<CDrain*>(NoteEffect(new (std::nothrow) CDrain(start, goal, blue, speed, size))))
      drain->time = -0.1 * i;
    PlaySoundCue("ef048", 100, 0.1 * i);
  }
}

void CreateDrainGather(const D3DXVECTOR3& position, float R, bool blue) {
  const D3DCOLOR colour = TintOf(blue).burst;
  for (int i = 0; i < 120; ++i) {
    const float r = std::sqrt(RandomUnitF()) * R;
    const float a = RandomUnitF() * 2 * D3DX_PI;
    const D3DXVECTOR3 p = position + D3DXVECTOR3(std::cos(a) * r, 0, std::sin(a) * r);
    const float w = (0.2f + 0.2f * RandomUnitF()) * R;
    CPrimitive* q = NewFlatQuad(p, {w, 2 * w}, 0, colour, 1.0);
    if (!q) continue;
    q->time = -0.01 * i;
    SetPositionTrack(q, {p.x, p.y + (1 + 0.25f * RandomUnitF()) * R, p.z}, EaseLinear);
    SetAlphaEnvelope(q, 0.1f, 0.7f);
    EnterPiece(q, "ball_02");
  }
  PlaySoundCue("ef077b", 100, 0);
}

namespace {

// 500, 502, 504, 505: three drains from the position to the target.
template <bool Blue, bool Short>
CEffect* Drain(const EffectRequest& r) {
  CreateDrains(r.position, r.target, 3, r.scale / 3 * 0.3f, 1.0, Blue);
  if (Short) {
    PlaySoundCue("ef104", 100, 0);
  } else {
    PlaySoundCue("ef098", 100, 0);
    PlaySoundCue("ef103", 100, 0);
  }
  return nullptr;
}

// 13779: six quick drains into the position from a point beside it (param1 across, mirrored
// by the direction; param2 up).
CEffect* DrainInto(const EffectRequest& r) {
  const D3DXVECTOR3 start = r.position + D3DXVECTOR3(r.param1 * r.direction, r.param2, 0);
  CreateDrains(start, r.position, 6, r.scale * 0.15f, 2.0, false);
  PlaySoundCue("ef098", 100, 0);
  PlaySoundCue("ef103", 100, 0);
  return nullptr;
}

template <bool Blue>
CEffect* Gather(const EffectRequest& r) {
  CreateDrainGather(r.position, 2 * r.scale, Blue);
  return nullptr;
}

}  // namespace

void RegisterDrainEffects() {
  static const EffectRegistration kEntries[] = {
      {500, &Drain<true, false>, false}, {502, &Drain<false, false>, false}, {504, &Drain<true, true>, false},
      {505, &Drain<false, true>, false}, {13779, &DrainInto, false},         {501, &Gather<true>, false},
      {503, &Gather<false>, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
