/*
 * Builds two beam weapons from textured quads, trails and lightning bolts. For the rail gun,
 * CreateRailgun throws the flashes, bolts and sounds at once, the constructor makes the beam quad,
 * and Update only sends out pulses while its timer lives. The thunder beam owns two trails that it
 * must advance and draw itself: Update feeds them points along two mirrored spiral arms and lets
 * Crackle scatter bolts and sparks near the heads. Once Crackle reports the end, `stopped` halts
 * the emission and the effect waits for both trails to run out.
 */
#include "effects/rail_gun.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "effects/thunder.h"
#include "framework/effect/effect_model.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

constexpr double kPulsePeriod = 0.05;
constexpr double kRailTrailPeriod = 0.03;
constexpr double kCracklePeriod = 0.06;

D3DCOLOR VioletOrOrange(int variant) { return variant == 1 ? 0x643296u : 0xC86432u; }
D3DCOLOR BlueOrOrangeGlow(int variant) { return variant == 1 ? 0xFF6464C8u : 0xFF969632u; }
const char* BeamTexture(int variant) { return variant == 1 ? "beam_00" : "beam_02"; }

// The rings and tubes lean toward the shot side: the axis (facing, 1, 0) taken at unit length,
// 45 degrees off the vertical for a facing of +-1.
D3DXVECTOR3 PulseAxis(float facing) {
  D3DXVECTOR3 axis(facing, 1, 0), unit;
  D3DXVec3Normalize(&unit, &axis);
  return unit;
}

// The glow comes back without being entered as an effect, so the caller has to take it over;
// CThunderBeam attaches it to a trail.
CBillboard* Glow(const char* texture, const D3DXVECTOR3& at, float size, D3DCOLOR colour, double life) {
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(0, at, {size, size}, colour, {0, 0, 1, 1}), 5);
  if (!q) return nullptr;
  SetAlphaEnvelope(q, 0.1f, 0.8f);
  q->depthTest = false;
  D3DTexture* t = nullptr;
  if (LoadEffectTexture(&t, texture)) {
    q->SetTexture(t);
    // Given up only after the billboard has been handed the texture, so it stays held throughout.
    ReleaseHeldTexture(t);
  }
  return q;
}

}  // namespace

// The beam's width over its life share t: it opens in the first 5%, stays full until 90% and
// closes over the last tenth, so t = 0.95 gives 0.5. The pieces meet at 1, without a jump.
float RailGunCurve(double t) {
  if (t < 0.05) return static_cast<float>(t / 0.05);
  if (t <= 0.9) return 1.0f;
  return static_cast<float>((1 - t) / 0.1);
}

// ---- Rail gun ----

CRailgun::CRailgun(const D3DXVECTOR3& p, float w, int v, double d, float f, float len)
    : CSpellEffect(16, 0.0), duration(d), pos(p), facing(f), length(len), width(w),
      variant(static_cast<std::uint8_t>(v)) {
  position = p;
  SBillboardParam start(0, p, {len, 0}, 0xFFFFFFFFu, {0, 0, 1, 1});
  // The pivot changes sides with the facing, so the quad reaches from the shot point toward one
  // side instead of being centred on it.
  start.pivot = {f < 0 ? 1.0f : -1.0f, 0};
  // Besides giving the outline rectangle, this quad sets how long the rail gun lives: Update ends
  // when it is missing or has run out.
  timer.reset(new (std::nothrow) CBillboard(d, start, 5));
  if (timer) SetSizeTrack(timer.get(), {len, 0.35f * w}, &RailGunCurve);

  // Repeats the texture along the beam in proportion to length over width, so a longer beam is not
  // stretched: length 150 and width 3 give 12.5 repeats. A width of 0 would divide by zero.
  const float v0 = w != 0 ? 0.25f * len / w : 0.0f;
  SBillboardParam beamStart(f < 0 ? D3DX_PI / 2 : -D3DX_PI / 2, p, {0, len}, 0xFFFFFFFFu, {0.75f, 0, 1.0f, v0});
  beamStart.pivot = {0, -1};
  if (auto* beam = new (std::nothrow) CBillboard(d, beamStart, 5)) {
    beam->depthTest = false;
    SetSizeTrack(beam, {w / 2, len}, &RailGunCurve);
    beam->rectChannel.tween = TweenVec4Rate;
    beam->rectChannel.ease = EaseLinear;
    // Both v edges move at the same rate, so the window slides along the beam without changing its
    // length.
    beam->rectChannel.p1 = {0, -5, 0, -5};
    EnterPiece(beam, BeamTexture(variant));
  }
}

void CRailgun::GetOutlineRects(std::vector<float>* out) const { AppendWidenedOutline(timer, out, 0.0f, 0.5f); }

void CRailgun::EmitPulse() {
  const float m = 0.8f * width;
  const D3DCOLOR c = VioletOrOrange(variant);
  const D3DXVECTOR3 axis = PulseAxis(facing);
  if (auto* ring = new (std::nothrow)
          CPrimitive(0.3, SBillboardParam(0, pos, {0, 0}, 0x78000000u | c, {0, 0, 1, 1}), 5, axis, true, false)) {
    SetSizeTrack(ring, {1.1f * m, 1.1f * m}, EaseFourthRoot);
    SetAlphaEnvelope(ring, 0.0f, 0.7f);
    ring->depthTest = false;
    EnterPiece(ring, "circle_02");
  }

  SEffectModelParam start;
  start.position = pos;
  start.scale = {0.7f * m, 4 * m, 0.7f * m};
  start.angle = kTwoPi * Uniform();
  start.top = start.bottom = 0x64000000u | c;
  start.window = {0, 0, 3, 1};
  auto* tube = new (std::nothrow) CEffectModel(start, 5, 0.3);
  if (!tube) return;
  // Without its mesh the tube stays as made and ends by its life.
  if (!tube->model.CreateCylinder(12, 1.5f, 1.0f)) {
    NoteEffect(tube);
    return;
  }
  D3DTexture* texture = nullptr;
  if (LoadEffectTexture(&texture, "effect09")) {
    tube->SetTexture(texture);
    ReleaseHeldTexture(texture);
  }
  // The top edge goes to alpha 0 and the bottom keeps 0x64, so the tube fades along its height.
  // This follows the mesh check, so a tube without a mesh keeps its even colour.
  tube->start.top &= 0x00FFFFFFu;
  tube->top &= 0x00FFFFFFu;
  tube->model.SetAlphaGradient(0, 0x64, tube->alphaEase);
  tube->scaleChannel.tween = TweenVec3;
  tube->scaleChannel.ease = EaseLinear;
  // The height shrinks from 4 * m to 0 while the radius widens from 0.7 * m to m, flattening the
  // tube into a ring as it turns by 9 degrees.
  tube->scaleChannel.p1 = {m, 0, m};
  tube->angleChannel.tween = TweenFloat;
  tube->angleChannel.ease = EaseLinear;
  tube->angleChannel.p1 = start.angle + D3DX_PI / 20;
  tube->alphaChannel.tween = TweenFloatEnvelope;
  tube->alphaChannel.ease = EaseSquare;
  tube->alphaChannel.p1 = 0.2f;
  tube->alphaChannel.p2 = 0.6f;
  tube->axisMode = 1;
  // The tube shares the ring's axis, so both lean the same way.
  tube->axis = axis;
  NoteEffect(tube, "effect09");
}

bool CRailgun::Update(double dt) {
  if (!timer) return false;
  const double step = GroupStep(*this, dt);
  if (!timer.Advance(step)) return false;
  // Pulses stop at 90% of the duration, where RailGunCurve starts to close the beam.
  const double before = time - step, end = 0.9 * duration;
  if (end > before) {
    const int ticks = CountTicks(kPulsePeriod, time, step);
    // Each tick is checked at its own moment, because a step may reach past the end. With a
    // duration of 1 and a step from 0.88 to 0.98, the tick at 0.88 fires and the one at 0.93 does
    // not.
    for (int k = 0; k < ticks && before + kPulsePeriod * k <= end; ++k) EmitPulse();
  }
  return true;
}

CEffect* CreateRailgun(const EffectRequest& r) {
  const int v = r.param2 != 0 ? 1 : 0;
  const double T = r.param1;
  const D3DXVECTOR3& p = r.position;
  const float s = r.scale;
  PlaySoundCue(v == 1 ? "ef925c" : "ef925b", 100, 0.0);
  PlaySoundCue(v == 1 ? "ef077d" : "ef077c", 100, 0.0);
  for (const char* cue : {"ef048", "ef082", "ef153", "ef810", "ef931"}) PlaySoundCue(cue, 100, 0.0);
  for (int i = 0; i < 2; ++i)
    SpawnGlowFlash(p, VioletOrOrange(v), 3 * s, v == 1 ? 0x3232C8u : 0xC83232u, 1.5 * T, 0);

  RunningBolt bolt = FanBolt(s, v == 1 ? "thunder_00" : "thunder_04");
  // One wave per 0.2 s of the first 90% of the duration, rounded down but at least one: T = 1
  // gives 4.5, so 4 waves of 8 bolts.
  const int waves = static_cast<int>(std::max(1.0, 0.9 * T / 0.2));
  for (int k = 0; k < waves; ++k)
    for (int i = 1; i <= 4; ++i) {
      const float b = i * D3DX_PI / 8;
      for (float side : {-1.0f, 1.0f}) {
        const float len = (2 * Uniform() + 4) * s;
        // The angles run from 22.5 to 90 degrees on both sides. The added 0.7 keeps even the 90
        // degree bolt, whose cosine is 0, leaning toward the shot.
        const D3DXVECTOR3 d = len * D3DXVECTOR3(r.direction * (std::cos(b) + 0.7f), side * std::sin(b), 0);
        bolt.delay = 0.02 * (i - 1) + 0.2 * k;
        SpawnRunningBolt(p, p + d / 2, p + d, bolt);
      }
    }
  auto* gun = new (std::nothrow) CRailgun({p.x, p.y, p.z - 1}, s, v, T, r.direction, 150);
  return NoteEffect(gun, BeamTexture(v));
}

// ---- Thunder beam ----

CThunderBeam::CThunderBeam(const D3DXVECTOR3& o, float a, int v, bool keep, double d, float w, float r)
    : CSpellEffect(5, 0.0), duration(d), origin(o), width(w), radius(r), angle(a),
      variant(static_cast<std::uint8_t>(v)), keepBoltTexture(keep ? 1 : 0) {
  position = o;
  for (auto& trail : trails) {
    trail.reset(new (std::nothrow) CEffectBeam(0x96FFFFFFu, true, 0.7, w, -20));
    // A trail that could not be made is passed over here; Update and Draw both return false if
    // either is missing.
    if (!trail) continue;
    trail->Unregister();  // the beam advances and draws it
    LoadEffectTexture(&trail->texture, BeamTexture(variant));
    trail->v0 = variant == 1 ? 0.5f : 0.75f;
    trail->v1 = variant == 1 ? 0.75f : 1.0f;
    trail->depthTest = false;
    for (const char* texture : {"shine_00", "ball_02"})
      if (CBillboard* glow = Glow(texture, o, 8 * w, BlueOrOrangeGlow(variant), 1.5 * d)) trail->Attach(glow);
  }
}

// The point at share f of a spiral that reaches the full radius after one and a half turns; arm 1
// is arm 0 mirrored through the origin. With a radius of 20, f = 0.5 lies 10 out, turned by 270
// degrees.
D3DXVECTOR3 CThunderBeam::ArmPoint(float f, int arm) const {
  const float theta = angle + D3DX_PI / 2 - 3 * D3DX_PI * f;
  const float r = (arm == 0 ? 1.0f : -1.0f) * radius * f;
  return origin + r * D3DXVECTOR3(std::cos(theta), 0, std::sin(theta));
}

namespace {

// Only the upper end is clamped. A time of -0.06 over 1.2 gives -0.05, which ArmPoint puts just
// across the centre. A duration of 0 counts as already complete.
float Fraction(double t, double duration) { return duration > 0 ? static_cast<float>(std::min(1.0, t / duration)) : 1.0f; }

}  // namespace

// Strikes two bolts per arm and scatters five mirrored pairs of sparks for the moment t. The
// result tells Update whether the arms are finished.
bool CThunderBeam::Crackle(double t) {
  // A bolt runs from the arm's head to where the arm was 0.12 s earlier, passing near its place
  // 0.06 s earlier. Only that middle point is displaced, by the same offset for both arms.
  const float f0 = Fraction(t, duration), f1 = Fraction(t - 0.06, duration), f2 = Fraction(t - 0.12, duration);
  const D3DXVECTOR3 o = RandomInShell(6 * width, 6 * width);
  const float w = (0.3f + 0.9f * Uniform()) * width / 0.4f;
  const float jitter = 2 + 2 * Uniform();
  const int segments = static_cast<int>(4 + 4 * Uniform());
  for (int arm = 0; arm < 2; ++arm)
    for (int i = 0; i < 2; ++i) {
      auto* bolt = new (std::nothrow)
          ::CLightningVolt(ArmPoint(f0, arm), ArmPoint(f1, arm) + o, ArmPoint(f2, arm), w, jitter, 0.03f);
      if (!bolt) continue;
      bolt->life = 0.7;
      bolt->segments = bolt->last = segments;
      bolt->taperedTips = 1;
      bolt->depthTest = 0;
      if (!keepBoltTexture) LoadEffectTexture(&bolt->texture, "thunder_04");
      NoteEffect(bolt, keepBoltTexture ? nullptr : "thunder_04");
    }
  double last = 0;
  for (int n = 0; n < 5; ++n) {
    double f = 1;
    if (duration > 0 && !((t - 0.6 * Uniform()) / duration > 1)) f = (t - 0.6 * Uniform()) / duration;
    const float r = (0.9f + 0.2f * Uniform()) * radius * static_cast<float>(f);
    const float theta = angle + D3DX_PI / 2 - 3 * D3DX_PI * static_cast<float>(f);
    const D3DXVECTOR3 arm = r * D3DXVECTOR3(std::cos(theta), 0, std::sin(theta));
    const float size = static_cast<float>((1.2 + 2.4 * Uniform52()) * width);
    const double life = 0.2 + 0.1 * Uniform52();
    for (const D3DXVECTOR3& at : {origin + arm, origin - arm}) {
      auto* spark = new (std::nothrow)
          CBillboard(life, SBillboardParam(0, at, {size, size}, BlueOrOrangeGlow(variant), {0, 0, 1, 1}), 5);
      if (!spark) continue;
      spark->depthTest = false;
      SetAlphaEnvelope(spark, 0.0f, 1.0f);
      spark->alphaChannel.ease = EaseFlicker;
      EnterPiece(spark, "ball_02");
    }
    last = f;
  }
  // Judged by the last pair alone. Sparks lag t by up to 0.6 s, so with a duration of 1.2 the
  // crackling can go on after the heads arrive, until about 1.8 s at the latest.
  return last >= 1;
}

bool CThunderBeam::Update(double dt) {
  if (!trails[0] || !trails[1]) return false;
  const double step = GroupStep(*this, dt);
  for (int i = 0; i < 2; ++i) {
    if (!trailAlive[i]) continue;
    // The trails were unregistered, so their clocks move only if this effect moves them.
    trails[i]->time += step;
    trailAlive[i] = trails[i]->Update(step);
  }
  if (!trailAlive[0] && !trailAlive[1]) return false;
  const double T = time;
  if (!stopped) {
    const int ticks = CountTicks(kRailTrailPeriod, T, step);
    for (int k = 0; k < ticks; ++k) {
      // Each point is placed at its own tick's time, so a long step still traces the curve instead
      // of cutting across it. After f reaches 1 further points would coincide, hence the break.
      const float f = Fraction(T - step + kRailTrailPeriod * k, duration);
      trails[0]->AddPoint(ArmPoint(f, 0));
      trails[1]->AddPoint(ArmPoint(f, 1));
      if (f >= 1) break;
    }
  }
  // The heads move in every step, between trail points as well, and rest at the arm ends once the
  // clamp holds f at 1.
  const float head = Fraction(T, duration);
  trails[0]->MoveHead(ArmPoint(head, 0));
  trails[1]->MoveHead(ArmPoint(head, 1));
  if (!stopped) {
    const int ticks = CountTicks(kCracklePeriod, T, step);
    for (int j = 0; j < ticks; ++j)
      if (Crackle(T - step + kCracklePeriod * j)) {
        // Drops the remaining ticks of this step but keeps the effect alive, since the trails
        // still have to fade.
        stopped = 1;
        return true;
      }
  }
  return true;
}

bool CThunderBeam::Draw() {
  if (!trails[0] || !trails[1]) return false;
  for (int i = 0; i < 2; ++i)
    if (trailAlive[i]) trails[i]->Draw();
  return true;
}

}  // namespace efEffect
