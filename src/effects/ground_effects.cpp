/*
 * Builds impact and ground effects from quads, ring models, block models and sound cues. A creator
 * either spawns pieces that run on by themselves and returns null, or hands a live effect back to
 * its requester. A quad is usually made, tested for null, given its tracks and start time, and
 * then entered; a negative time delays it and a positive one starts it part way through its life.
 * The lasting effects share state between calls: the crush block ends itself in Draw and Update
 * reports it, the trap ends in Update, and the ground fire relies on its clock being advanced
 * before Update.
 */
#include "effects/ground_effects.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/catastrophe.h"
#include "effects/cone_hits.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/rotate_hit.h"
#include "effects/wind.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "graphics/model/d3d_object.h"
#include "platform/gpu/d3d9_device.h"

namespace efEffect {

namespace {

float ClosedAngle() { return RandomUnitF() * kTwoPi; }

// A ballistic track in seconds: velocity per second, acceleration per second squared.
void SetBallistic(CBillboard* q, const D3DXVECTOR3& velocity, const D3DXVECTOR3& acceleration) {
  SetChannel(q->positionChannel, TweenVec3Ballistic, EaseLinear, velocity, acceleration);
}

}  // namespace

// The root makes the growth steepest at the start: x = 0.0375 is a quarter of the way and already
// gives 0.5. Past 0.15 the result stays at 1 however large x becomes, so a piece kept beyond its
// life holds its full size.
float EasePopIn(double x) { return x < 0.15 ? static_cast<float>(std::sqrt(x / 0.15)) : 1.0f; }

// ---- the crush block ----

CCrush::CCrush(const D3DXVECTOR3& p, const D3DXVECTOR3& x)
    : CSpellEffect(0, 0.0), position(p), extent(x), angle(ClosedAngle()), fallHeight(-2 * x.y) {
  // Dust starts one unit above the given point, clear of the ground plane. fallHeight is negative,
  // twice the block's height, so the block starts below its resting place and Draw brings it up.
  const D3DXVECTOR3 q = p + D3DXVECTOR3(0, 1, 0);
  const float w = 9 * x.x;
  SpawnRingWave("circle_18", q, 5 * x.x, 0xF0C86432u, 1.5);
  for (int i = 0; i < 3; ++i) {
    // The three funnels are nested by height: w, 0.8 w and 0.6 w for i = 0, 1 and 2. Each opens
    // from zero width to w / 3 while its height sinks to half, so the dust spreads out and
    // settles.
    const float m = w * static_cast<float>(5 - i) / 5;
    const float b = ClosedAngle();
    SEffectModelParam start;
    start.position = q;
    start.scale = {0, m, 0};
    start.angle = b;
    // The same colour with alpha 0 at the top edge makes the funnel fade out upwards instead of
    // ending in a hard rim.
    start.top = WithAlpha(0x64C85032u, 0);
    start.bottom = 0x64C85032u;
    start.window = {0, 0, 4, 1};
    auto* funnel = new (std::nothrow) CEffectModel(start, 5, 1.5);
    if (!funnel) continue;
    // KeepModel's result replaces the pointer and must be tested again, because it can be null
    // even though the allocation succeeded.
    funnel = KeepModel(funnel, funnel->model.CreateCylinder(12, 1.3f + static_cast<float>(i) / 15, 1.0f));
    if (!funnel) continue;
    GiveTexture(funnel, "effect09");
    funnel->cull = 0;
    funnel->axisMode = 0;
    SetChannel(funnel->scaleChannel, TweenVec3, EaseFourthRoot, D3DXVECTOR3(w / 3, m / 2, w / 3));
    SetChannel(funnel->angleChannel, TweenFloat, EaseLinear, b + 0.15707964f);
    SetChannel(funnel->alphaChannel, TweenFloatEnvelope, EaseSquare, 0.2f, 0.6f);
    NoteEffect(funnel, "effect09");
  }
  if (cues) PlaySkillCues({"ef073", "ef060"});
}

// The breaking animation's clock runs only after Draw has set broken. The effect ends when the
// model object is null, which Draw brings about at the end time; a block without a model object
// therefore ends at its first Update.
bool CCrush::Update(double step) {
  if (model.object && broken) animationTime += step;
  return model.object != nullptr;
}

// Falls linearly over half a second: at 2.2 s it is 1 - 2 * 0.25 = 0.5, and from 2.45 s the clamp
// holds it at 0. It uses the fixed kFadeStart, so changing a block's dropTime moves the landing
// and the break but not the fade or the end.
float CCrush::FadeAlpha(double t) {
  if (t < kFadeStart) return 1.0f;
  return static_cast<float>(std::clamp(1 - 2 * (t - kFadeStart), 0.0, 1.0));
}

// Landing sparks start around a circle of 1.6 times the block's half-scale extent.x, scattered by
// a random disc, as if squeezed out at the foot. Breaking sparks start within extent.x of the
// centre and are thrown harder upwards, 8 to 16 instead of 6 to 12 before the shell's own share.
void CCrush::Sparks(int count, bool landing) {
  for (int i = 0; i < count; ++i) {
    const D3DXVECTOR3 disc = landing ? RandomInDisc(extent.x) : D3DXVECTOR3(0, 0, 0);
    const float r = (0.15f + 0.35f * RandomUnitF()) * extent.x;
    const unsigned alpha = RandomRangeU(140, 255);
    const double life = 0.8 + 0.4 * Uniform52();
    const float c = RandomAngle();
    D3DXVECTOR3 at = position + D3DXVECTOR3(0, 1, 0);
    if (landing) at += disc + D3DXVECTOR3(1.6f * extent.x * std::cos(c), 0, 1.6f * extent.x * std::sin(c));
    else at += D3DXVECTOR3(std::cos(c), 0, std::sin(c)) * (RandomUnitF() * extent.x);
    const D3DXVECTOR3 g = RandomInShell(0.4f, 1.8f);
    const float k = 1 + RandomUnitF();
    const float up = landing ? g.y + 6 + 6 * RandomUnitF() : g.y + 8 + 8 * RandomUnitF();
    CBillboard* q = NewBillboard(at, {r, r}, 0, WithAlpha(0xC86432u, static_cast<int>(alpha)), life);
    if (!q) continue;
    // The launch velocity grows with the block but the pull of 30 does not, so a block twice as
    // wide throws its sparks more than twice as high.
    SetBallistic(q, extent.x * D3DXVECTOR3(g.x * k, up, g.z * k), {0, -30, 0});
    SetAlphaEnvelope(q, 0, 0.7f);
    EnterPiece(q, "ball_02");
  }
}

// Besides drawing, this fires the landing and the break, each guarded by a flag so that it happens
// once. The tests use "at or after", so a long frame delays an event but does not lose it, and one
// that passes both moments fires both in the same call.
bool CCrush::Draw() {
  const double t = time;
  D3DObject* m = model.object;
  if (!m) return false;
  if (t >= kEndTime) {
    // The field is cleared before the release so that the next Update sees null and ends the
    // effect, and nothing here touches the model again.
    model.object = nullptr;
    m->Release();
    return false;
  }
  // dropTime is a divisor and must be above 0. Squaring e makes the rise start slowly and arrive
  // fast: halfway through the time, 1 - 0.25 leaves three quarters of fallHeight still to cover.
  // The min keeps the block at rest afterwards.
  const float e = static_cast<float>(std::min(t / dropTime, 1.0));
  m->position[0] = position.x;
  m->position[1] = position.y + (1 - e * e) * fallHeight - 0.6f * extent.y;
  m->position[2] = position.z;
  m->scale[0] = 1.2f * extent.x;
  m->scale[1] = 1.2f * extent.y;
  m->scale[2] = 1.2f * extent.z;
  m->rotation[1] = angle;
  m->flags |= D3DObject::kRootPoseChanged;
  if (!dropped && t >= dropTime) {
    dropped = true;
    Sparks(24, true);
  }
  // The 0.8 s wait is counted from this block's own dropTime; with the default it gives
  // kBreakTime, 0.95 s.
  if (!broken && t >= dropTime + 0.8) {
    SpawnRingWave("circle_11", position + D3DXVECTOR3(0, 1, 0), 8 * extent.x, 0xC8C86432u, 0.7);
    Sparks(12, false);
    // The constructor has already played the opening cues, so clearing cues on a finished block
    // silences just this pair.
    if (cues) PlaySkillCues({"ef060", "ef061"});
    broken = true;
  }
  m->SetAnimation(0, 0);
  // animationTime is the total since the break, not a step, which is why the animation is set
  // again before each call. Until the break the block is held at time 0.
  m->Update(broken ? animationTime : 0);
  int alpha = static_cast<int>(FadeAlpha(t) * 255);
  D3D_EnumMeshContainers(nullptr, m->rootFrame, &D3D_SetAlphaCallback, &alpha);
  // Blending is switched on only for the fade; before that the block is drawn as a solid. Alpha
  // testing is off so that faint pixels are not dropped, and depth writing is off so that the
  // vanishing block does not hide what is drawn behind it later. Render has to stay inside the
  // guards' scope.
  if (t >= kFadeStart) {
    const CRenderStateGuard blend(D3DRS_ALPHABLENDENABLE, TRUE);
    const CRenderStateGuard source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    const CRenderStateGuard destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const CRenderStateGuard test(D3DRS_ALPHATESTENABLE, FALSE);
    const CRenderStateGuard depthWrite(D3DRS_ZWRITEENABLE, FALSE);
    m->Render();
  } else {
    m->Render();
  }
  return true;
}

// The scale sets how far the sparks fly, 0.9 to 1.8 times it, but not their size, which stays
// between 0.21 and 0.49. The alpha in the given colour is replaced by a random one from 128 to
// 255.
void SpawnSparkSpray(const D3DXVECTOR3& p, D3DCOLOR colour, float scale) {
  for (int i = 0; i < 24; ++i) {
    const float size = (0.3f + 0.4f * RandomUnitF()) * 0.7f;
    const unsigned alpha = RandomRangeU(128, 255);
    const double life = 0.3 + 0.2 * RandomUnitF();
    const D3DXVECTOR3 to = p + RandomDirection() * ((0.6f + 0.6f * RandomUnitF()) * 1.5f * scale);
    CBillboard* q = NewBillboard(p, {size, size}, 0, WithAlpha(colour, static_cast<int>(alpha)), life);
    if (!q) continue;
    q->depthTest = false;
    SetPositionTrack(q, to, EaseSqrt);
    SetAlphaEnvelope(q, 0.2f, 0.8f);
    EnterPiece(q, "ball_03");
  }
}

// ---- the set trap ----

namespace {

// A piece lying flat on the ground at P.
CPrimitive* GroundPiece(const D3DXVECTOR3& p, float size, D3DCOLOR colour, double life, int layer, float rotation = 0) {
  // Gives null when the allocation fails, so callers test it. The piece is not entered here: the
  // trap keeps some of its pieces for itself, while the others are entered by the caller.
  auto* q = new (std::nothrow)
      CPrimitive(life, SBillboardParam(rotation, p, {size, size}, colour, {0, 0, 1, 1}), layer, {0, 1, 0}, false, false);
  return q;
}

}  // namespace

// The three kept pieces are owned here and never entered, so Update and Draw must run them. A
// failed piece is still stored as null. Their growth fills the first 15% of a 2.0 s life, 0.3 s,
// after which they hold.
CSetTrap::CSetTrap(float S, const D3DXVECTOR3& p) : CSpellEffect(5, 0.0) {
  position = p;
  struct Kept {
    int layer;
    bool ground;
    const char* texture;
    float size;
  };
  static constexpr Kept kKept[] = {{6, true, "circle_02", 1.0f}, {5, false, "s_spiderweb", 0.8f}, {5, false, "circle_17", 1.2f}};
  for (const Kept& k : kKept) {
    CPrimitive* q = GroundPiece(p, 0, k.ground ? groundColour : trapColour, 2.0, k.layer);
    if (q) {
      SetSizeTrack(q, {k.size * S, k.size * S}, &EasePopIn);
      GiveTexture(q, k.texture);
    }
    kept.emplace_back(q);
  }
  for (const auto& [texture, size] : {std::pair{"s_spiderweb", 0.8f}, std::pair{"circle_17", 1.2f}}) {
    CPrimitive* q = GroundPiece(p, size * S, trapColour, 1.0, 5);
    if (!q) continue;
    SetAlphaEnvelope(q, 0.4f, 0.6f);
    // The second web and ring wait one second, together with the delayed cue below. They are
    // entered and run by themselves, so fading the trap does not affect them.
    q->time = -1.0;
    EnterPiece(q, texture);
  }
  PlaySkillCues({"ef109b", "ef075"});
  PlaySkillCues({"ef107"}, 1.0);
}

// fadeDuration doubles as the fading flag: 0 means the trap stands, above 0 means it is fading. A
// repeated 0 changes nothing, and a fade cannot be called off.
void CSetTrap::SetAlpha(unsigned alpha) {
  if (alpha == 0 && fadeDuration <= 0) fadeDuration = kFadeDuration;
}

bool CSetTrap::Update(double step) {
  step = GroupStep(*this, step);
  // The min keeps the fade factor from going below 0, which matters because the alpha is converted
  // to an unsigned number below.
  if (fadeDuration > 0) fadeElapsed = std::min(fadeDuration, fadeElapsed + step);
  for (const auto& q : kept) {
    if (!q) continue;
    if (fadeDuration > 0) {
      // Layer 6 marks the ground patch here and in Draw, so changing a piece's layer also changes
      // its colour and blending.
      const D3DCOLOR base = q->layer == 6 ? groundColour : trapColour;
      // Worked from the unfaded colour each time, so the fade does not compound over frames.
      // Halfway, at 0.25 s, the trap alpha of 200 becomes 100 and the patch's 100 becomes 50.
      const auto a = static_cast<unsigned>(static_cast<double>(base >> 24) * (1 - fadeElapsed / fadeDuration)) & 0xFFu;
      const D3DCOLOR c = (a << 24) | (base & 0xFFFFFFu);
      q->start.colour = c;
      q->colour = c;
      q->startAlpha = static_cast<float>(a) / 255.0f;
    }
    // The pieces are not in the effect table, so their clocks are advanced here. The result of
    // their Update is ignored, which lets them stand longer than their 2.0 s life until the fade
    // ends the whole trap.
    q->time += step;
    q->Update(step);
  }
  return !(fadeDuration > 0 && fadeElapsed >= fadeDuration);
}

bool CSetTrap::Draw() {
  if (IDirect3DDevice9* device = velmora::graphic::device()) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The quads are placed by world positions; a world matrix left over from an earlier model
    // would shift them.
    device->SetTransform(D3DTS_WORLD, &identity);
  }
  for (const auto& q : kept) {
    if (!q) continue;
    if (q->layer == 6) {
      // With these factors the result is the ground times one minus the patch's colour, so a
      // bright texel darkens: a source of 0.25 leaves 75% of the ground. The guards limit this to
      // the patch; the web and ring use their ordinary blending.
      const CRenderStateGuard source(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      const CRenderStateGuard destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
      q->Draw();
    } else {
      q->Draw();
    }
  }
  return true;
}

CEffect* CreateSetTrap(const EffectRequest& r) { return NoteEffect(new (std::nothrow) CSetTrap(r.scale, r.position)); }

CEffect* CreateTrapFlash(const EffectRequest& r) {
  const float S = r.scale;
  for (const auto& [texture, size] : {std::pair{"s_spiderweb", 0.8f}, std::pair{"circle_17", 1.2f}}) {
    CPrimitive* q = GroundPiece(r.position, size * S, 0xC86464C8u, 1.2, 5);
    if (!q) continue;
    SetAlphaEnvelope(q, 0.4f, 0.6f);
    EnterPiece(q, texture);
  }
  for (int i = 0; i < 6; ++i) {
    const float a = RandomAngle();
    CPrimitive* q = GroundPiece(r.position, 0, 0x646464C8u, 0.6, 5, a);
    if (!q) continue;
    SetSizeTrack(q, {1.5f * S, 1.5f * S}, EaseSqrt);
    SetAlphaEnvelope(q, 0, 0.6f);
    // The six webs start 0.1 s apart, the last at 0.5 s, each turned at random, so they read as
    // one repeated pulse.
    q->time = -0.1 * i;
    EnterPiece(q, "s_spiderweb");
  }
  PlaySkillCues({"ef107", "ef075b", "ef098", "ef103"});
  return nullptr;
}

CEffect* CreateSparkFountain(const EffectRequest& r) {
  const float R = r.scale;
  const double D = r.param1;
  // A duration from data: the swirl count is held to what a long trap can use.
  const int n = ClampCount("spark fountain swirls", std::trunc(D / 0.1), 0, 600);
  // One swirl starts every 0.1 s for the given duration: 2.55 s gives 25, the last starting at 2.4
  // s. All are made now and wait on negative clocks, so the count is also the number of quads
  // alive at once at the start.
  for (int i = 0; i < n; ++i)
    if (CBillboard* q = SpawnWindSwirl(r.position, 0xA06464C8u, 0.1f * R, 1.2f * R, 5, 0.8)) q->time = -0.1 * i;
  for (int i = 0; i < 20; ++i) {
    const float s = 0.1f + 0.4f * RandomUnitF();
    const unsigned alpha = RandomRangeU(140, 255);
    const double life = 0.6 + 0.3 * Uniform52();
    CBillboard* q = NewBillboard(r.position, {s, s}, 0, WithAlpha(0x6464C8u, static_cast<int>(alpha)), life);
    const D3DXVECTOR3 V = RandomInShell(1, 5);
    const float vy = (15 + 15 * RandomUnitF()) * R / 8 + V.y;
    const float f = (1 + RandomUnitF()) * R / 8;
    // The null test comes after the random draws, so a failed spark uses up as many random numbers
    // as a made one and the later sparks keep their values.
    if (!q) continue;
    SetBallistic(q, {V.x * f, vy, V.z * f}, {0, -30, 0});
    SetAlphaEnvelope(q, 0, 0.7f);
    EnterPiece(q, "ball_03");
  }
  PlaySkillCues({"ef600"});
  return nullptr;
}

// ---- ground fire and smoke ----

CGroundFire::CGroundFire(float R, float W, const D3DXVECTOR3& p, D3DCOLOR c, int k)
    : CSpellEffect(5, 0.0, false), point(p), size(R), rise(W), colour(c), kind(static_cast<std::uint8_t>(k)) {
  position = p;
}

// A value below 0x1000000 has an alpha byte of 0, so 0x00FFFFFF stops the emitter and 0x01000000
// does not. Any other colour is ignored, not stored.
void CGroundFire::SetColor(D3DCOLOR value) {
  if (value < 0x1000000u) stopped = 1;
}

void CGroundFire::SetAlpha(unsigned alpha) {
  if (alpha == 0) stopped = 1;
}

// Spawns one puff for each 0.06 s tick in the step, about one every four updates at 60 a second.
// The stop is checked last, so the final update still spawns what is due, and puffs already in the
// air live out their time.
bool CGroundFire::Update(double step) {
  const int n = CountTicks(0.06, time, step);
  for (int i = 0; i < n; ++i) {
    if (kind == 1) SpawnGroundFlame(0.6, preAge, point, size, rise, colour);
    else SpawnGroundSmoke(3.0, preAge, point, size, rise, colour);
  }
  return stopped == 0;
}

namespace {

// Distances are picked evenly along the radius, so puffs crowd towards the centre. Dividing by the
// life and its square makes the total rise independent of the life: about R plus half of lift
// times W, so R = 1, W = 4 and lift = 1 climb 3 units. L must not be 0.
void GroundPuff(int layer, double L, double A, const D3DXVECTOR3& p, float R, float W, D3DCOLOR colour) {
  const float s = (0.6f + 0.3f * RandomUnitF()) * R;
  const float a = RandomAngle();
  const float d = RandomUnitF() * R;
  const float rotation = ClosedAngle();
  const float lift = 0.75f + 0.5f * RandomUnitF();
  CBillboard* q = NewBillboard(p + D3DXVECTOR3(std::cos(a) * d, 0, std::sin(a) * d), {s, s}, rotation, colour, L, layer);
  if (!q) return;
  const auto l = static_cast<float>(L);
  SetBallistic(q, {0, R / l, 0}, {0, lift * W / (l * l), 0});
  SetSizeTrack(q, {2.4f * s, 2.4f * s}, EaseLinear);
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  q->time = A;
  EnterPiece(q, "smoke_00");
}

// Plays the emitter's past at 60 steps a second, giving each puff the age it would have by now.
// The steps must cover the span: for fire, 36 steps make 0.6 s, with ages running from 0.6 down to
// about 0.017. A null emitter passes through.
CGroundFire* PreRun(CGroundFire* e, int steps, double span) {
  if (!e) return nullptr;
  for (int i = 0; i < steps; ++i) {
    // Update reads the clock but does not advance it, so it has to be moved first or no ticks
    // would be counted properly.
    e->time += 1.0 / 60;
    e->preAge = static_cast<float>(span - i / 60.0);
    e->Update(1.0 / 60);
  }
  // Back to 0, so that puffs spawned from now on start at birth.
  e->preAge = 0;
  return e;
}

}  // namespace

void SpawnGroundFlame(double L, double A, const D3DXVECTOR3& p, float R, float W, D3DCOLOR colour) {
  GroundPuff(5, L, A, p, R, W, colour);
}

void SpawnGroundSmoke(double L, double A, const D3DXVECTOR3& p, float R, float W, D3DCOLOR colour) {
  GroundPuff(2, L, A, p, R, W, colour);
}

CEffect* CreateGroundFire(const EffectRequest& r) {
  auto* e = new (std::nothrow) CGroundFire(r.scale, 4 * r.scale, r.position, 0xA0C85032u, 1);
  NoteEffect(e);
  return PreRun(e, 36, 0.6);
}

CEffect* CreateGroundSmoke(const EffectRequest& r) {
  // The constant 15 keeps smoke tall even for a small source: a scale of 1 gives a rise of 27,
  // against 4 for the fire.
  auto* e = new (std::nothrow) CGroundFire(r.scale, 12 * r.scale + 15, r.position, 0xA0A0A0A0u, 0);
  NoteEffect(e);
  return PreRun(e, 180, 3.0);
}

// ---- shear hit and shear blast ----

CShearHit::CShearHit(const D3DXVECTOR3& p, float k) : CSpellEffect(EffectLayerLogic, 0.0), position(p), size(k) {
  PlaySkillCues({"ef073", "ef060", "ef061", "ef704", "ef803"});
}

bool CShearHit::Update(double) {
  struct Piece {
    int layer;
    D3DCOLOR colour;
    D3DXVECTOR4 rect;
    float size;
    double life;
  };
  const float k = size;
  // The rectangles cut two neighbouring quarters out of one texture; the first quarter is used
  // again, larger and fainter in alpha, on layer 6.
  const Piece pieces[] = {{5, 0xA0C83232u, {0.5f, 0.5f, 1, 1}, 7.5f * k, 0.4},
                          {5, 0xA0C83232u, {0, 0.5f, 0.5f, 1}, 12 * k, 0.28},
                          {6, 0x3CFFFFFFu, {0.5f, 0.5f, 1, 1}, 12 * k, 0.4}};
  for (const Piece& p : pieces) {
    CBillboard* q = NewBillboard(position, {0, 0}, 0, p.colour, p.life, p.layer);
    if (!q) continue;
    q->start.rect = q->rect = p.rect;
    q->depthTest = false;
    SetSizeTrack(q, {p.size, p.size}, EaseSqrt);
    SetAlphaEnvelope(q, 0, 0.7f);
    EnterPiece(q, "recite_0");
  }
  SpawnSparkSpray(position, 0xFFC83232u, 8 * k);
  return false;
}

CEffect* CreateShearHit(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float s = r.scale;
  SpawnFacingRingModel(P, 0xFFC86432u, 0x3C6464C8u, 1.8f * s, 1.0f, 0.5);
  for (const auto& [from, to] : {std::pair{0.0f, 0.3f}, std::pair{0.3f, 0.5f}})
    NoteEffect(new (std::nothrow) CExplode(P, to * s, true, 0x8CC85032u, 1, false, 0.4, 0.3f * s, from * s));
  for (int i = 0; i < 24; ++i) {
    const double u = Uniform52();
    const float h = (1.6f + 0.9999999f * RandomUnitF()) * 1.5f * 0.35f * s;
    const float rotation = RandomUnitF() * kTwoPi;
    const float width = h * (0.002f + 0.018f * RandomUnitF());
    const unsigned alpha = RandomRangeU(160, 240);
    const float pivot = 2.7f + 0.5f * RandomUnitF();
    CBillboard* q = SpawnSparkBall(P, WithAlpha(0xFFFFFFu, static_cast<int>(alpha)), width, h, rotation, pivot,
                                   0.4 + 0.1 * u);
    // The sparks start at random moments within 0.2 s, so the burst crackles instead of appearing
    // in a single frame.
    if (q) q->time = -0.2 * Uniform52();
  }
  SpawnHitStreaks(P, 0xC8C86432u, 0.3f, 1.2f * s, 1.0, 0);
  NoteEffect(new (std::nothrow) CShearHit(P, 0.2f * s));
  return nullptr;
}

CEffect* CreateShearBlast(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float s = r.scale;
  SpawnHitStreaks(P, 0xC8C86432u, 0.1f, 1.2f * s, 1.0, 0);
  SpawnGlowFlash(P, 0xFFC86432u, 2.5f * s, 0x00C83232u, 0.2, 0);
  SpawnStreakBurst(16, P, 0xF0C83232u, 1.5f * s, 0.7f, 0.8, 0);
  NoteEffect(new (std::nothrow) CConcentrate(P, 0.15, 0.005, 8 * s, 0.2f));
  for (int i = 0; i < 20; ++i) {
    const D3DXVECTOR3 d = RandomDirection();
    const float size = (0.2f + 0.2f * RandomUnitF()) * s;
    // Distance and delay grow together, from the centre at once to 0.475 s out after 0.114 s, so
    // the explosion seems to spread outwards.
    SpawnExplosionSprite(P + d * (static_cast<float>(i) * s / 40), size, 0.7, -0.006 * i);
  }
  for (int i = 0; i < 3; ++i)
    NoteEffect(new (std::nothrow) CExplode(P, s, true, 0x8CC85032u, 1, false, 0.7, 0.3f * s, 0));
  SpawnFlashBillboard("circle_11", P, 2 * s, 0x64C83232u, 5, 0.4);
  if (CBillboard* q = SpawnFlashBillboard("circle_11", P, 2 * s, 0x64C83232u, 5, 0.4)) q->time = -0.08;
  SpawnFlashBillboard("circle_04", P, 4 * s, 0x64FFFFFFu, 5, 0.4);
  PlaySkillCues({"ef073", "ef060", "ef061", "ef704", "ef803", "ef703", "ef078c"});
  return nullptr;
}

// ---- kill hit and ring pulse ----

CKillHit::CKillHit(float L, const D3DXVECTOR3& p, float rho, float f)
    : CSpellEffect(EffectLayerLogic, 0.0), point(p), length(L), rotation(rho), thickness(f) {
  position = p;
}

bool CKillHit::Update(double step) {
  const int n = CountTicks(0.04, time, step);
  if (n == 0) return true;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      // The two strokes lie at 45 and 135 degrees plus the rotation, forming a cross. Each
      // lengthens from nothing to full length while its thickness shrinks to 0.
      const float turn = static_cast<float>(k) * D3DX_PI / 2 + D3DX_PI / 4 + rotation;
      CBillboard* q = NewBillboard(point, {0, length / 20 * thickness}, turn, colour, 0.2);
      if (!q) continue;
      q->depthTest = false;
      SetSizeTrack(q, {length, 0}, EaseLinear);
      SetAlphaEnvelope(q, 0.1f, 0.7f);
      EnterPiece(q, "ball_03");
    }
    // Counting across calls stops at three crosses even when one long step holds more ticks; the
    // rest are dropped.
    if (++ticksDone >= 3) return false;
  }
  return true;
}

CEffect* CreateKillHit(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float s = 0.8f * r.scale;
  for (int i = 0; i < 2; ++i) {
    if (CBillboard* q = SpawnFlashBillboard("ball_03", P, 2 * s, 0x78F0F0F0u, 6, 0.4)) q->time = -0.05 * i;
    if (CBillboard* q = SpawnFlashBillboard("circle_11", P, 2 * s, 0x64C83232u, 5, 0.4)) q->time = -0.05 * i;
  }
  for (int j = 0; j < 2; ++j) {
    CBillboard* q = NewBillboard(P, {0, 0}, 0, 0xA0C83232u, 0.2);
    if (!q) continue;
    q->depthTest = false;
    SetSizeTrack(q, {2 * s, 2 * s}, EaseSqrt);
    SetAlphaEnvelope(q, 0, 0.7f);
    q->time = -0.05 * j;
    EnterPiece(q, "hit1");
  }
  SpawnHitStreaks(P, 0xC8C83232u, 0.1f, 1.5f * s, 1.0, 0);
  NoteEffect(new (std::nothrow) CKillHit(7.5f * s, P, -0.1f, 1.0f));
  PlaySkillCues({"sb021", "sb023"});
  return nullptr;
}

CEffect* CreateRingPulse(const EffectRequest& r) {
  for (int i = 0; i < 8; ++i)
    if (CEffectModel* m = SpawnFacingRingModel(r.position, 0x3C6464C8u, 0x4664FA14u, 3 * r.scale, 1.0f, 0.7))
      m->time = -0.07 * i;
  PlaySkillCues({"ef70z2", "ef933"});
  return nullptr;
}

// ---- the grids ----

void SpawnGroundBurst(const D3DXVECTOR3& Q, float b, float w, double a, double v) {
  // The flame narrows from 2 b to nothing as it grows to height w. The pivot at the quad's edge
  // makes it grow away from Q rather than evenly around it.
  if (CBillboard* q = NewBillboard(Q, {2 * b, 0}, 0, 0x64C86432u, a)) {
    q->start.pivot = q->pivot = {0, 1};
    q->depthTest = false;
    SetSizeTrack(q, {0, w}, EaseFourthRoot);
    SetAlphaEnvelope(q, 0, 0.7f);
    q->time = v;
    EnterPiece(q, "ball_05");
  }
  auto ring = [&](const char* texture, D3DCOLOR colour, double life, float size) {
    if (CBillboard* q = SpawnRingWave(texture, Q, size, colour, life)) {
      q->depthTest = false;
      q->time = v;
    }
  };
  ring("circle_02", 0xFFC89664u, 1.2 * a, 1.7f * b);
  for (int i = 0; i < 8; ++i) {
    const float s = (0.1f + 0.4f * RandomUnitF()) * b;
    const unsigned alpha = RandomRangeU(140, 255);
    const double life = 0.8 + 0.4 * Uniform52();
    CBillboard* q = NewBillboard(Q, {s, s}, 0, WithAlpha(0xC86432u, static_cast<int>(alpha)), life);
    const D3DXVECTOR3 V = RandomInShell(1, 5);
    const float u = RandomUnitF();
    const float vy = V.y + (20 + 20 * u) * w / 18;
    // The same random u drives the upward and the sideways speed, so the sparks that fly highest
    // also fly widest.
    const float f = (1 + u) * w / 18;
    if (!q) continue;
    q->depthTest = false;
    SetBallistic(q, {V.x * f, vy, V.z * f}, {0, -10, 0});
    SetAlphaEnvelope(q, 0, 0.7f);
    q->time = v;
    EnterPiece(q, "ball_02");
  }
  ring("circle_04", 0x64C89664u, 1.1 * a, 1.2f * b);
}

CEffect* CreateGroundBurstGrid(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float a = r.scale / 10;
  // Keeps the 13 cells within two steps of the centre, a diamond. The start age follows the row:
  // row -2 is already 0.04 s old and row 2 waits 0.04 s, so the eruption sweeps towards positive
  // z.
  for (int row = -2; row <= 2; ++row)
    for (int c = -2; c <= 2; ++c)
      if (std::abs(row) + std::abs(c) <= 2)
        SpawnGroundBurst(P + D3DXVECTOR3(5.0f * c * a, 0, 5.0f * row * a), 4 * a, 8 * a, 0.3, -0.02 * row);
  NoteEffect(new (std::nothrow) CRotateHit(P, 0xC8C85032u, 0.3, 12 * a));
  PlaySkillCues({"ef060", "ef061", "ef073", "ef810"});
  return nullptr;
}

CEffect* CreateCrushGrid(const EffectRequest& r) {
  const D3DXVECTOR3 P = r.position;
  const float a = r.scale / 12;
  for (int row = -3; row <= 3; ++row)
    for (int c = -3; c <= 3; ++c) {
      const int d = std::abs(row) + std::abs(c);
      if (d > 3) continue;
      // Blocks shrink outwards: k is 2 a, 1.5 a, 1 a and 0.5 a at distances 0 to 3, so the centre
      // block is four times the size of the 12 outermost ones. The diamond holds 25 blocks.
      const float k = (2 - 0.5f * static_cast<float>(d)) * a;
      auto* block = new (std::nothrow) CCrush({P.x + 5.0f * c * a, P.y - k, P.z + 5.0f * row * a}, {2 * k, 4 * k, 2 * k});
      if (!block) continue;
      // The model has to be loaded before the block gets its first Update, since a block with no
      // model object ends there.
      block->model.Load("crush_break", "crush_break");
      NoteEffect(block, "crush_break");
    }
  PlaySoundCue("ef077", 90, 0);
  PlaySkillCues({"ef073", "ef810", "ef803", "ef806"});
  return nullptr;
}

void RegisterGroundEffects() {
  // The flag is true for exactly the three creators that return their effect; the others return
  // null. Keep the two in step when adding an entry. Numbers 13791 and 29000 share one creator.
  static const EffectRegistration kEntries[] = {
      {2509, &CreateCrushGrid, false},    {2510, &CreateGroundBurstGrid, false}, {30000, &CreateSetTrap, true},
      {30001, &CreateTrapFlash, false},   {30002, &CreateSparkFountain, false},  {30020, &CreateGroundFire, true},
      {30021, &CreateGroundSmoke, true},  {13790, &CreateShearHit, false},       {13791, &CreateShearBlast, false},
      {29000, &CreateShearBlast, false},  {802, &CreateKillHit, false},          {509, &CreateRingPulse, false},
  };
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
