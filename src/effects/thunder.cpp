/*
 * Builds lightning from many separately noted pieces, while each volt object keeps a timer
 * billboard that decides how long it lives and where its outline lies. A creator turns a request
 * into a volt, whose constructor spawns the pieces; Update afterwards only advances the timer. In
 * a delayed vertical strike the timer, bolts and ball all start at minus the delay, so they must
 * share that value to appear together. Running bolts go through SpawnRunningBolt, which fills in a
 * jitter or segment count left at zero.
 */
#include "effects/thunder.h"

#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_texture.h"

namespace efEffect {

namespace {

constexpr float kBoltHeight = 40;
constexpr double kStrikeLife = 1.0;

// The strike and the glow stand on the ground just in front of the request's point.
D3DXVECTOR3 GroundPoint(const D3DXVECTOR3& p) { return {p.x, 0.3f, p.z - 1}; }

// Doubles over the first half, holds to 85 %, falls to 0 at the end.
float VoltSizeCurve(double t) {
  // At t = 0.25 the result is 0.5, and at t = 0.925 it is 0.075 / 0.15 = 0.5 again. The branches
  // meet at 1, so changing a bound without its slope makes the size jump.
  if (t < 0.5) return static_cast<float>(2 * t);
  if (t <= 0.85) return 1.0f;
  return static_cast<float>((1 - t) / 0.15);
}

CThunderVolt* MakeVolt(const D3DXVECTOR3& at, int variant, const EffectRequest& r, float size) {
  auto* volt = new (std::nothrow) CThunderVolt(at, variant, r.param1, size, r.time);
  return static_cast<CThunderVolt*>(NoteEffect(volt));
}

}  // namespace

RunningBolt FanBolt(float scale, const char* texture) {
  RunningBolt bolt;
  bolt.width = 0.2f * scale;
  bolt.life = 0.3;
  bolt.tail = 0.7f * scale;
  bolt.jitter = 0.8f * scale;
  // Truncates: a scale of 1.5 gives 4 segments, while a scale below a third gives 0, which makes
  // SpawnRunningBolt derive the count from the path.
  bolt.segments = static_cast<int>(3 * scale);
  bolt.texture = texture;
  bolt.depthTest = false;
  return bolt;
}

::CLightningRun* SpawnRunningBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& middle, const D3DXVECTOR3& to,
                                  const RunningBolt& params) {
  auto* bolt = new (std::nothrow) ::CLightningRun(from, middle, to, params.width, params.jitter, 0.03f);
  if (!bolt) return nullptr;
  const D3DXVECTOR3 a = middle - from, b = to - middle;
  const float path = D3DXVec3Length(&a) + D3DXVec3Length(&b);
  bolt->life = params.life;
  bolt->tail = params.tail;
  bolt->segments = params.segments;
  if (params.jitter == 0) bolt->jitter = path * params.width / 10;
  // A path of 10 with width 0.5 gives 4 segments here and a fallback jitter of 0.5 above. The
  // width test keeps the division from meeting zero.
  if (params.segments == 0 && params.width != 0) bolt->segments = static_cast<int>(path / params.width / 5);
  bolt->last = bolt->segments;
  bolt->taperedTips = 1;
  bolt->depthTest = params.depthTest ? 1 : 0;
  bolt->glowPass = params.glowPass ? 1 : 0;
  if (params.generate) bolt->Generate();
  if (params.texture) LoadEffectTexture(&bolt->texture, params.texture);
  bolt->time = -params.delay;
  NoteEffect(bolt, params.texture);
  return bolt;
}

void AppendWidenedOutline(const Carrier& carrier, std::vector<float>* out, float x, float y) {
  if (!carrier || !out) return;
  float r[4];
  carrier->GetRect(r);
  // The height is r[1] - r[3] because the top edge is the larger number. For {0, 10, 4, 2} with x
  // = 0.5 and y = 0, the width is 4 and the appended rectangle {-2, 10, 6, 2}.
  const float w = r[2] - r[0], h = r[1] - r[3];
  out->insert(out->end(), {r[0] - x * w, r[1] + y * h, r[2] + x * w, r[3] - y * h});
}

// ---- Thunder volt ----

CThunderVolt::CThunderVolt(const D3DXVECTOR3& p, int v, double d, float s, double startTime)
    : CSpellEffect(5, startTime), pos(p), size(s), variant(static_cast<std::uint8_t>(v)), delay(d) {
  position = p;
  SBillboardParam start(0, p, {s / 2, kBoltHeight}, 0xFFFFFFFFu, {0, 0, 1, 1});
  start.pivot = {0, 1};
  timer.reset(new (std::nothrow) CBillboard(kStrikeLife, start, 5));
  if (timer) timer->time = -d;

  const float widths[3] = {s / 2, s / 4, s / 4};
  for (float w : widths) {
    ::CLightningVolt* bolt = CreateLightningVolt(kStrikeLife, p, kBoltHeight, w);
    if (!bolt) continue;
    bolt->time = -d;
    bolt->taperedTips = 1;
    if (variant == 0) LoadEffectTexture(&bolt->texture, "thunder_04");
    NoteEffect(bolt, variant == 0 ? "thunder_04" : nullptr);
  }
  SpawnFlashBillboard("circle_11", p, 6.5f * s, 0x806464C8u, 5, 0.7, d);
  if (auto* ball = new (std::nothrow) CThunderBall(p, variant != 0, kStrikeLife, 4 * s, 0.35f * s)) {
    ball->time = -d;
    NoteEffect(ball);
  }
  if (d > 0) {
    const double life = d + kStrikeLife;
    const D3DCOLOR colour = variant == 1 ? 0xFF6464C8u : 0xFFC86432u;
    auto* glow = new (std::nothrow)
        CPrimitive(life, SBillboardParam(0, p, {2 * s, 2 * s}, colour, {0, 0, 1, 1}), 5, {0, 1, 0}, false, false);
    if (glow) {
      // With d = 2 the glow lives 3 s, and the two fractions are 2/3, the moment of the strike,
      // and 2.5/3 = 0.83, half a second before the glow ends.
      SetAlphaEnvelope(glow, static_cast<float>(d / life), static_cast<float>((life - 0.5) / life));
      EnterPiece(glow, "ball_02");
    }
  }
  PlaySoundCue("ef153", cueVolume, d);
  PlaySoundCue("ef931", cueVolume, d);
}

// The step is added to the timer's clock by hand, so the timer is then updated with 0; passing dt
// again would count it twice. While the clock is negative the strike is still waiting and the volt
// reports itself alive without updating the timer. A volt whose timer could not be made ends on
// its first update.
bool CThunderVolt::Update(double dt) {
  if (!timer) return false;
  timer->time += GroupStep(*this, dt);
  if (timer->time < 0) return true;
  return timer->Update(0);
}

void CThunderVolt::GetOutlineRects(std::vector<float>* out) const {
  if (timer && timer->time >= 0) AppendWidenedOutline(timer, out, 0.5f, 0.0f);
}

// ---- Horizontal volt ----

CLightningVolt::CLightningVolt(const D3DXVECTOR3& from, float W, bool registerSelf, double startTime, float a,
                               float N)
    : CSpellEffect(5, startTime, registerSelf), registered(registerSelf ? 1 : 0) {
  position = from;
  const double life = N * 0.02;
  // The heading is subtracted: a = 0 with N = 10 ends ten units towards negative z, and a quarter
  // turn points along negative x.
  const D3DXVECTOR3 end = from - N * D3DXVECTOR3(std::sin(a), 0, std::cos(a));
  const D3DXVECTOR3 middle = (from + end) / 2;
  SBillboardParam start(0, from, {0, W / 2}, 0xFFFFFFFFu, {0, 0, 1, 1});
  start.pivot = {-a, 0};
  timer.reset(new (std::nothrow) CBillboard(life, start, 5));
  if (timer) {
    timer->positionChannel.tween = TweenVec3;
    timer->positionChannel.ease = EaseLinear;
    timer->positionChannel.p1 = end;
    // Start and target share the half-width W / 2, so only the length changes: it is full at half
    // the life and shrinks away over the last 15 %.
    SetSizeTrack(timer.get(), {N / 2, W / 2}, &VoltSizeCurve);
    timer->pivotChannel.tween = TweenVec2;
    timer->pivotChannel.ease = EaseLinear;
    timer->pivotChannel.p1 = {a, 0};
  }
  RunningBolt bolt;
  bolt.life = life;
  bolt.tail = N / 10;
  bolt.jitter = 0.9f * W;
  bolt.segments = static_cast<int>(N / 2);
  bolt.texture = "thunder_04";
  for (float k : {0.35f, 0.15f, 0.15f}) {
    bolt.width = k * W;
    SpawnRunningBolt(from, middle, end, bolt);
  }
  PlaySoundCue("ef153", cueVolume, 0.0);
  PlaySoundCue("ef931", cueVolume, 0.0);
}

bool CLightningVolt::Update(double dt) { return timer.Advance(GroupStep(*this, dt)); }

void CLightningVolt::GetOutlineRects(std::vector<float>* out) const { AppendWidenedOutline(timer, out, 0.0f, 0.5f); }

// ---- Burst ----

CLightningVolt* SpawnLightningBurst(const EffectRequest& r, bool registerSelf) {
  const D3DXVECTOR3& p = r.position;
  const float s = r.scale;
  SpawnGlowFlash(p, 0xC86432u, 3 * s, 0xC83232u, 0.5, 0);
  const float c = std::cos(r.direction), sn = std::sin(r.direction);
  RunningBolt bolt = FanBolt(s, "thunder_04");
  for (int i = 1; i <= 4; ++i) {
    const float b = i * D3DX_PI / 8;
    for (float side : {-1.0f, 1.0f}) {
      // Before turning by the heading, the bolts lie at 22.5, 45, 67.5 and 90 degrees to either
      // side. The factor 1.7 stretches the fan forwards: at 90 degrees v has length 1, at 22.5
      // degrees about 1.62. The reach does not grow with the scale; width, tail and jitter do.
      const float x = side * std::sin(b), z = 1.7f * std::cos(b);
      const D3DXVECTOR3 v(x * c + z * sn, 0, -x * sn + z * c);
      const float u = Uniform();
      const D3DXVECTOR3 end = p - (2 * u + 4) * v;
      bolt.delay = 0.02 * (i - 1);
      SpawnRunningBolt(p, (p + end) / 2, end, bolt);
    }
  }
  auto* volt = new (std::nothrow)
      CLightningVolt({p.x, p.y, p.z - 1}, s, registerSelf, r.time, r.direction, r.param1);
  return static_cast<CLightningVolt*>(NoteEffect(volt));
}

// ---- Creators ----

CEffect* CreateThunderVoltGround(const EffectRequest& r) { return MakeVolt(GroundPoint(r.position), 0, r, r.scale); }

CEffect* CreateThunderVolt(const EffectRequest& r) { return MakeVolt(r.position, 0, r, r.scale * 2 / 3); }

// The flash, sparks, rings and both extra cues receive param1, the same delay the volt gets, so
// they land with the strike. A scale of 3 gives them s = 5 and the volt size 2.
CEffect* CreateThunderVoltStrike(const EffectRequest& r) {
  const float s = r.scale * 5 / 3;
  SpawnHitFlash(r.position, 0xC8C86432u, s, r.param1);
  SpawnHitSparks(r.position, 0x64969632u, 0.15f, 1.1f * s, 0.6, r.param1);
  SpawnHitRings(r.position, 0xC8969632u, 0.8f * s, r.param1);
  PlaySoundCue("ef933", 100, r.param1);
  PlaySoundCue("ef931", 100, r.param1);
  return MakeVolt(r.position, 0, r, r.scale * 2 / 3);
}

CEffect* CreateThunderVoltGroundAlt(const EffectRequest& r) {
  return MakeVolt(GroundPoint(r.position), 1, r, r.scale);
}

CEffect* CreateLightningBurst(const EffectRequest& r) { return SpawnLightningBurst(r, false); }

}  // namespace efEffect
