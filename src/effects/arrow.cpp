/*
 * Flies an arrow model or a bare glowing bolt from a request's position to its target and spawns
 * the pieces that accompany it. A request number picks a launch function, whose ArrowKind tells
 * Launch how to build the CArrow that goes to NoteEffect. Update turns the local time into a
 * flight fraction, reads point and direction from the path and writes `position` and `world`.
 * Head, Sparkle and Draw read `world`, so they show the state of the latest Update. The trail and
 * the head glow belong to the arrow and are driven by it, while streaks, tubes, sparkles and hit
 * pieces run on their own once spawned.
 */
#include "effects/arrow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/basic_hits.h"
#include "effects/effect_lights.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/rotate_hit.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_model.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/sound_cue.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/d3d_object.h"

namespace efEffect {

namespace {

constexpr double kArrowTrailPeriod = 0.03;
constexpr double kSparklePeriod = 0.02;
constexpr double kLaunchCueAt = 0.01;
constexpr double kAfterArrival = 0.2;

// The colours of the two variants: a bare bolt is blue, an arrow model orange.
struct ArrowColours {
  // The tables below fill these by position, so a new field needs its value at the same place in
  // both rows. `wake` and `tube` lend their RGB alone: SpawnArrowStreak and SpawnArrowTube put in
  // their own alpha.
  D3DCOLOR glow, flash, sparks, streakBurst, sparkBurst, explosion, rotateHit, wake, tube, launch;
};
constexpr ArrowColours kBolt{0xFF6464C8u, 0xDC3232C8u, 0x8C6464C8u, 0xF03232C8u, 0xC86464C8u,
                             0xDC3232C8u, 0xC887CDEBu, 0xC83232C8u, 0x3232C8u,   0x646464C8u};
constexpr ArrowColours kModel{0xFF969632u, 0xDCC85032u, 0x8CC86432u, 0xF0C85032u, 0xC8C86432u,
                              0xC8C85032u, 0xC8FF6446u, 0xC8C85032u, 0xC85032u,   0x64C86432u};
const ArrowColours& Colours(bool noModel) { return noModel ? kBolt : kModel; }

// The quadratic Bézier written out in powers of w: w = 0 gives p0 and w = 1 gives p2. As a plain
// polynomial it also has values past 1, which Direction relies on near the end of a half.
D3DXVECTOR3 Bezier(const D3DXVECTOR3& p0, const D3DXVECTOR3& c, const D3DXVECTOR3& p2, float w) {
  return p0 + 2 * w * (c - p0) + w * w * (p0 - 2 * c + p2);
}

D3DXVECTOR3 Turn(const D3DXMATRIX& r, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &r);
  return out;
}

CBillboard* TrailGlow(const D3DXVECTOR3& at, float half, D3DCOLOR colour, double life, const char* texture) {
  auto* q = new (std::nothrow) CBillboard(life, SBillboardParam(0, at, {half, half}, colour, {0, 0, 1, 1}), 5);
  if (!q) return nullptr;
  q->depthTest = false;
  SetAlphaEnvelope(q, 0.1f, 0.8f);
  GiveTexture(q, texture);
  return q;
}

// The comparison is false for NaN, so NaN ends up as 0 together with zero and negative times.
float FiniteFlight(double seconds) { return seconds > 0 ? static_cast<float>(seconds) : 0.0f; }

}  // namespace

// ---- ArrowPath ----

D3DXVECTOR3 ArrowPath::At(float f) const {
  // Control points at mid ∓ quarter give both halves the same tangent at mid, so the flight has no
  // kink there. For start (0,0,0), mid (4,2,0), end (8,0,0) the first control point is (2,2,0),
  // and f = 0.25 means w = 0.5 and the point (2,1.5,0).
  const D3DXVECTOR3 quarter = (end - start) * 0.25f;
  if (f < 0.5f) return Bezier(start, mid - quarter, mid, 2 * f);
  return Bezier(mid, mid + quarter, end, 2 * f - 1);
}

D3DXVECTOR3 ArrowPath::Direction(float f) const {
  const D3DXVECTOR3 quarter = (end - start) * 0.25f;
  D3DXVECTOR3 d;
  if (f < 0.5f) {
    const float w = 2 * f;
    // At f just under 0.5 or at 1 the second sample lies at about w = 1.1, beyond the half's end.
    // The extrapolated curve still yields a difference there, so the arrow keeps a heading when it
    // arrives.
    d = Bezier(start, mid - quarter, mid, w + 0.1f) - Bezier(start, mid - quarter, mid, w);
  } else {
    const float w = 2 * f - 1;
    d = Bezier(mid, mid + quarter, end, w + 0.1f) - Bezier(mid, mid + quarter, end, w);
  }
  D3DXVec3Normalize(&d, &d);
  return d;
}

// ---- CArrow ----

CArrow::CArrow(const D3DXVECTOR3& from, const D3DXVECTOR3& apex, const D3DXVECTOR3& to, float size_,
               float trailWidth_, float streakLength_, int launchKind_, int hitKind_, bool noModel_,
               double duration_)
    : CSpellEffect(trailWidth_ > 0 || launchKind_ >= 1 ? 5 : 0, 0.0),
      duration(duration_ > 0 ? duration_ : 0.0),
      path{from, apex, to},
      size(size_),
      trailWidth(trailWidth_),
      streakLength(streakLength_),
      noModel(noModel_ ? 1 : 0),
      launchKind(launchKind_),
      hitKind(hitKind_) {
  // `world` starts as a plain translation to the shooter, so Head and Draw have a sensible place
  // to use before the first Update.
  position = from;
  D3DXMatrixIdentity(&world);
  world._41 = from.x;
  world._42 = from.y;
  world._43 = from.z;
  if (!noModel) {
    modelRef.Load("obj\\arrow01", "arrow");
    // Shots with a model get a head glow. It is not entered as a piece of its own; Draw places and
    // draws it.
    if (launchKind >= 1) {
      headGlow.reset(new (std::nothrow) CBillboard(
          duration, SBillboardParam(0, from, {1.5f * size, 1.5f * size}, 0xFF6464C8u, {0, 0, 1, 1}), 5));
      if (headGlow) {
        headGlow->depthTest = false;
        GiveTexture(headGlow.get(), "ball_02");
      }
    }
  }
  if (trailWidth > 0) {
    trail.reset(new (std::nothrow) CEffectBeam(0x96FFFFFFu, false, 0.2, trailWidth, -20.0f));
    if (trail) {
      // Held and unregistered, the beam is left to the arrow, which advances its time, updates it
      // and draws it. Without this it would have a second driver.
      trail->flags |= CEffect::kHeld;
      trail->Unregister();
      D3DTexture* texture = nullptr;
      if (LoadEffectTexture(&texture, noModel ? "beam_00" : "beam_02")) trail->texture = texture;
      // A quarter of the texture's height is used: the first quarter of beam_00 for a bolt, the
      // last quarter of beam_02 for an arrow model.
      trail->v0 = noModel ? 0.0f : 0.75f;
      trail->v1 = noModel ? 0.25f : 1.0f;
      trail->depthTest = false;
      // The two glows live 1.5 times the flight, so for a 1 s flight they outlast the arrival by
      // 0.5 s. They count among the trail's primitives, which keep TrailAlive true.
      const D3DCOLOR glow = Colours(noModel).glow;
      for (const char* name : {"shine_00", "ball_02"})
        if (CBillboard* q = TrailGlow(from, 4 * trailWidth, glow, 1.5 * duration, name)) trail->Attach(q);
    }
  }
}

CArrow::~CArrow() {
  headGlow.reset();
  trail.reset();
}

float CArrow::Fraction(double t) const {
  // A zero flight time counts as arrived and is kept out of the division. Otherwise t = 0.2 of 0.5
  // s gives 0.4, and times after the arrival stay at 1.
  if (!(duration > 0)) return 1.0f;
  return static_cast<float>(std::clamp(t / duration, 0.0, 1.0));
}

// This is not the path point itself: Update shifts the model along its own y axis before turning
// it, by 3 × size at the start and 0.6 × size at the end of the flight.
D3DXVECTOR3 CArrow::Head() const {
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVECTOR3 h;
  D3DXVec3TransformCoord(&h, &origin, &world);
  return h;
}

// An expired beam still counts as alive while it has glows left. Once this is false, Update no
// longer steps the trail and Draw leaves it out.
bool CArrow::TrailAlive() const { return trail && (!trail->expired || !trail->primitives.empty()); }

// The launch kinds add up: kind 1 plays two cues, kind 2 four and kind 3 seven. Arrows of launch
// kind 0 play ef037, preceded by ef044 when they have a hit kind.
void CArrow::PlayLaunchCues() const {
  if (launchKind >= 1) {
    PlaySoundCue("ef933", 100, 0.0);
    PlaySoundCue("ef037", 100, 0.0);
    if (launchKind >= 2) {
      PlaySoundCue("ef044", 100, 0.0);
      PlaySoundCue("ef048", 100, 0.0);
    }
    if (launchKind >= 3) {
      PlaySoundCue("ef082", 100, 0.0);
      PlaySoundCue("ef703", 100, 0.0);
      PlaySoundCue("ef931", 100, 0.0);
    }
    return;
  }
  if (hitKind != 0) PlaySoundCue("ef044", 100, 0.0);
  PlaySoundCue("ef037", 100, 0.0);
}

// The hit kinds add up as well: 1 gives flash, sparks, streaks and rings, 2 adds the spark burst,
// explosion and ring wave, 3 the rotating hit. It bursts at the path's end, which is fixed at
// launch, so a target that has moved on is not followed.
void CArrow::Impact() const {
  const ArrowColours& c = Colours(noModel);
  const D3DXVECTOR3& at = path.end;
  const float s = 4 * size;
  SpawnHitFlash(at, c.flash, s, 0.0);
  SpawnHitSparks(at, c.sparks, 0.15f, 1.1f * s, 0.6, 0.0);
  SpawnStreakBurst(12, at, c.streakBurst, 1.2f * s, 0.5f, 0.8, 0.0);
  SpawnHitRings(at, 0x506464C8u, s, 0.0);
  PlaySoundCue("sb023", 100, 0.0);
  if (hitKind >= 2) {
    SpawnArrowSparkBurst(at, c.sparkBurst, 4 * size);
    NoteEffect(new (std::nothrow) CExplode(at + D3DXVECTOR3(0, size, 0), 0, false, c.explosion, 1, true, 0.1,
                                           2.5f * size, 0),
               "explo_00");
    SpawnRingWave("circle_04", at, 15 * size, 0xC86464C8u, 0.6);
    PlaySoundCue("ef060", 100, 0.0);
  }
  if (hitKind >= 3) {
    SpawnRotateHit(at, 7 * size, 0.3, c.rotateHit);
    PlaySoundCue("ef803", 100, 0.0);
  }
}

void CArrow::Sparkle() const {
  const D3DXVECTOR3 head = Head();
  const D3DXVECTOR3 d = path.Direction(Fraction(time));
  if (auto* ball = new (std::nothrow)
          CBillboard(0.7, SBillboardParam(0, head, {1.2f * size, 1.2f * size}, 0xC86464C8u, {0, 0, 1, 1}), 5)) {
    ball->depthTest = false;
    SetSizeTrack(ball, {0, 0}, EaseLinear);
    EnterPiece(ball, "ball_02");
  }
  for (int i = 0; i < 2; ++i) {
    // All draws for a cross are made before its allocation, so a failed allocation does not change
    // how many random numbers are used.
    const double life = 0.8 + 0.2 * Uniform();
    const float half = (0.3f + 0.3f * Uniform()) * size;
    const float k = 8 - 4 * Uniform();
    const float phi = kTwoPi * Uniform();
    const float lift = 8 * Uniform() - 4;
    auto* cross = new (std::nothrow)
        CBillboard(life, SBillboardParam(0, head, {half, half}, 0xC86464C8u, {0, 0, 1, 1}), 5);
    if (!cross) continue;
    cross->depthTest = false;
    cross->positionChannel.tween = TweenVec3Ballistic;
    cross->positionChannel.ease = EaseLinear;
    // The start velocity is 6 × size forward plus a sideways push of 4 to 8 × size in a random
    // direction and up to 4 × size up or down. The pull of 30 downwards does not grow with size,
    // so crosses of small arrows drop sooner in proportion.
    cross->positionChannel.p1 = 6 * size * d + size * D3DXVECTOR3(k * std::cos(phi), lift, k * std::sin(phi));
    cross->positionChannel.p2 = {0, -30, 0};
    cross->alphaChannel.tween = TweenFloat;
    cross->alphaChannel.ease = EaseFlicker;
    cross->alphaChannel.p1 = 0.0f;
    EnterPiece(cross, "cross_00");
  }
}

// `time` already includes dt here, so T - dt is the time of the previous step. The cue test is
// true in the one step that crosses 0.01 s: with dt = 0.016 that is the first step, from 0 to
// 0.016.
bool CArrow::Update(double dt) {
  const double T = time;
  if (T >= kLaunchCueAt && T - dt < kLaunchCueAt) PlayLaunchCues();
  // The impact comes once, in the step that reaches the flight time (at once for an arrow
  // without one).
  if (!impacted && T >= duration) {
    // This stands before every return, so a long step cannot swallow the burst: with a 0.5 s
    // flight, a step from 0.45 to 0.8 still bursts and then ends the arrow below.
    impacted = true;
    if (launchKind == 0 && hitKind >= 1) Impact();
  }
  if (TrailAlive()) {
    // Being unregistered, the trail gets its time from here, and before its Update, in the same
    // order as the arrow's own. The Count() test keeps the arrow going while Count() is still 0,
    // as the first points are added further down.
    trail->time += dt;
    // A trail ends the arrow once it has faded out and its glows are gone.
    if (!trail->Update(dt) && trail->Count() > 0) return false;
  }
  if (T >= duration + kAfterArrival) return false;
  if (trail) {
    const ArrowColours& c = Colours(noModel);
    const int n = CountTicks(kArrowTrailPeriod, T, dt);
    for (int k = 0; k < n; ++k) {
      // Points are placed at times within the step, not all at its end, so a slow frame leaves no
      // gap. Three ticks in a step from 0.30 to 0.39 give points for 0.30, 0.33 and 0.36.
      const double tk = T - dt + kArrowTrailPeriod * k;
      const float f = Fraction(tk);
      const D3DXVECTOR3 p = path.At(f);
      trail->AddPoint(p);
      // Wake pieces stop one period before the arrival. In a 0.5 s flight a tick at 0.46 still
      // spawns them, one at 0.48 does not, since 0.48 + 0.03 is past the end.
      if (streakLength > 0 && tk + kArrowTrailPeriod < duration) {
        const D3DXVECTOR3 d = path.Direction(f);
        for (int i = 0; i < 3; ++i) SpawnArrowStreak(p, d, c.wake, 2 * trailWidth, streakLength);
        if (launchKind == 3) SpawnArrowTube(p, d, c.tube, streakLength);
      }
    }
  }
  const float f = Fraction(T);
  const D3DXVECTOR3 head = path.At(f);
  position = head;
  if (trail) {
    // Done in every step, also in those without a tick, so the beam's front does not lag behind
    // the arrow between two points.
    trail->MoveHead(head);
    // The trail's glows shine at its newest point.
    for (CBillboard* glow : trail->primitives)
      if (glow) glow->position = head;
  }
  D3DXMATRIX shift, scaling, spin, m;
  D3DXMatrixTranslation(&shift, 0, 3 * (1 - 0.8f * f), 0);
  D3DXMatrixScaling(&scaling, size, size, size);
  // The spin is a whole number of half turns over the flight: 0.5 s gives 32, that is 16 full
  // turns. Flights under 1/64 s round down to 0 and do not spin.
  D3DXMatrixRotationY(&spin, std::floor(64 * static_cast<float>(duration)) * D3DX_PI * f);
  const D3DXMATRIX turn = TurnYOnto(path.Direction(f));
  D3DXMatrixTranslation(&m, head.x, head.y, head.z);
  // With D3DX row vectors the leftmost matrix acts first. The shift is therefore scaled by size
  // and turned with the model, and the spin stays about the model's own axis because it comes
  // before the turn.
  world = shift * scaling * spin * turn * m;
  // Must follow the new `world`, from which Sparkle takes the head. Unlike the trail, a long step
  // with several ticks sparkles once.
  if (launchKind >= 1 && CountTicks(kSparklePeriod, T, dt) > 0) Sparkle();
  return true;
}

bool CArrow::Draw() {
  if (TrailAlive()) trail->Draw();
  if (D3DObject* model = modelRef.object) {
    // The flag is set after the matrix is replaced, and Update(0) then brings the model's matrices
    // up to date without advancing time. A bolt loads no model, so `object` is null and the block
    // is passed over.
    model->rootMatrix = world;
    model->flags |= D3DObject::kMatricesOutOfDate;
    model->Update(0);
    const CRenderStateGuard unlit(D3DRS_LIGHTING, FALSE);
    model->Render();
  }
  if (headGlow) {
    headGlow->position = Head();
    headGlow->depthTest = false;
    headGlow->Draw();
  }
  return true;
}

// ---- the arrow's pieces ----

void SpawnArrowStreak(const D3DXVECTOR3& p, const D3DXVECTOR3& d, D3DCOLOR colour, float W, float L) {
  // Makes one streak per call; Update calls it three times for a tick. For W = 0.8 and L = 3 it
  // starts on a ring 0.56 to 0.72 round the point and ends 0.7 to 0.9 out and 6 to 9 behind.
  const double life = 0.14 + 0.07 * Uniform52();
  const float halfWidth = (0.02f + 0.04f * Uniform()) * L;
  const float halfLength = (0.8f + 0.8f * Uniform()) * L;
  const float k = (0.7f + 0.2f * Uniform()) * W;
  const D3DXMATRIX r = TurnYOnto(d);
  const float psi = kTwoPi * Uniform();
  const auto alpha = static_cast<D3DCOLOR>((0.6f + 0.4f * Uniform()) * 255);
  const D3DXVECTOR3 from = p + k * Turn(r, {std::cos(psi), 0, std::sin(psi)});
  const D3DXVECTOR3 to = p + Turn(r, {1.25f * k * std::cos(psi), -(Uniform() + 2) * L, 1.25f * k * std::sin(psi)});
  // The quad is laid along its own line of travel. As `to` is at least 2 × L behind, the
  // difference is not zero for a positive L.
  D3DXVECTOR3 axis = to - from;
  D3DXVec3Normalize(&axis, &axis);
  auto* q = new (std::nothrow) CPrimitive(
      life, SBillboardParam(0, from, {halfWidth, halfLength}, alpha << 24 | (colour & 0x00FFFFFFu), {0, 0, 1, 1}), 5,
      axis, true, true);
  if (!q) return;
  q->positionChannel.tween = TweenVec3;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = to;
  SetAlphaEnvelope(q, 0.2f, 0.8f);
  EnterPiece(q, "effect06");
}

void SpawnArrowTube(const D3DXVECTOR3& p, const D3DXVECTOR3& d, D3DCOLOR colour, float L) {
  SEffectModelParam start;
  start.position = p;
  start.scale = {0, L, 0};
  start.angle = kTwoPi * Uniform();
  start.top = 0x96000000u | (colour & 0x00FFFFFFu);
  start.bottom = 0x64000000u | (colour & 0x00FFFFFFu);
  start.window = {0, 0.98f, 3, 0};
  auto* m = new (std::nothrow) CEffectModel(start, 5, 0.225);
  if (!m) return;
  // Until NoteEffect has it the model belongs to this function, so the failure path has to delete
  // it.
  if (!m->model.CreateCylinder(20, 1.0f, 0.9f)) {
    delete m;
    return;
  }
  m->model.SetColorGradient(EaseLinear, D3DXCOLOR(30 / 255.0f, 145 / 255.0f, 1.0f, 0.0f), D3DXCOLOR(1, 1, 1, 0));
  GiveTexture(m, "effect09");
  m->axis = d;
  m->axisMode = 1;
  m->scaleChannel.tween = TweenVec3;
  m->scaleChannel.ease = EaseSqrt;
  // From no width and length L the tube opens to L / 2 across and 3 × L long, quickly at first
  // because of the square root.
  m->scaleChannel.p1 = {L / 2, 3 * L, L / 2};
  m->alphaChannel.tween = TweenFloatEnvelope;
  m->alphaChannel.ease = EaseLinear;
  m->alphaChannel.p1 = 0.35f;
  m->alphaChannel.p2 = 0.4f;
  NoteEffect(m, "effect09");
}

void SpawnArrowSparkBurst(const D3DXVECTOR3& p, D3DCOLOR colour, float s) {
  for (int i = 0; i < 24; ++i) {
    const double life = 0.3 + 0.2 * Uniform();
    const float half = (0.3f + 0.4f * Uniform()) * 0.7f;
    const D3DCOLOR alpha = RandomRangeU(128, 255);
    const D3DXVECTOR3 u = RandomDirection();
    const float r = (0.6f + 0.6f * Uniform()) * s;
    auto* spark = new (std::nothrow) CBillboard(
        life, SBillboardParam(0, p, {half, half}, alpha << 24 | (colour & 0x00FFFFFFu), {0, 0, 1, 1}), 5);
    if (!spark) continue;
    spark->depthTest = false;
    spark->positionChannel.tween = TweenVec3;
    spark->positionChannel.ease = EaseSqrt;
    // The absolute value sends downward directions up, so no spark ends below the point. For s =
    // 4, r is 2.4 to 4.8, which allows up to 14.4 up and 2.88 to the side.
    spark->positionChannel.p1 = p + D3DXVECTOR3(0.6f * r * u.x, std::fabs(3 * r * u.y), 0.6f * r * u.z);
    SetAlphaEnvelope(spark, 0.2f, 0.8f);
    EnterPiece(spark, "ball_03");
  }
  const D3DXCOLOR c(colour);
  const float rgba[4] = {c.r, c.g, c.b, c.a};
  SpawnAutoLight(p, rgba, 3 * s, 0.05, 0.3, 0.2);
}

// ---- launching ----

namespace {

struct ArrowKind {
  bool model;
  float trailWidth, streakLength;  // times the scale
  int launchKind, hitKind;
};

// The curve passes through `mid`, so a raised arrow peaks there at half time. The lift `param2` is
// not multiplied by the scale, unlike trail width and streak length. Unraised, both control points
// lie midway in their halves, and the flight is a straight line at constant speed.
CArrow* Launch(const EffectRequest& r, const ArrowKind& kind, bool raised) {
  const D3DXVECTOR3& from = r.position;
  const D3DXVECTOR3& to = r.target;
  D3DXVECTOR3 mid = (from + to) * 0.5f;
  if (raised) mid.y += r.param2;
  const float k = r.scale;
  auto* arrow = new (std::nothrow) CArrow(from, mid, to, k, kind.trailWidth * k, kind.streakLength * k,
                                          kind.launchKind, kind.hitKind, !kind.model, FiniteFlight(r.param1));
  return static_cast<CArrow*>(NoteEffect(arrow, kind.model ? "beam_02" : "beam_00"));
}

// The muzzle flashes and rings of a shot of level n.
void LaunchPieces(const EffectRequest& r, int n, bool noModel) {
  const D3DCOLOR c = Colours(noModel).launch;
  const D3DXVECTOR3& at = r.position;
  D3DXVECTOR3 d = r.target - r.position;
  D3DXVec3Normalize(&d, &d);
  // Flash and ring sizes follow the shot level and not the request's scale: levels 1, 2 and 3 give
  // flashes of 4, 6 and 8 and rings of 10, 15 and 20.
  const float grown = 2.0f + 2.0f * static_cast<float>(n);
  for (int i = 0; i < 4; ++i) {
    auto* q = new (std::nothrow) CBillboard(0.2, SBillboardParam(kTwoPi * Uniform(), at, {0, 0}, c, {0, 0, 1, 1}), 5);
    if (!q) continue;
    q->depthTest = false;
    SetSizeTrack(q, {grown, grown}, EaseSqrt);
    SetAlphaEnvelope(q, 0.0f, 0.7f);
    EnterPiece(q, "hit1");
  }
  const float ring = 5.0f + 5.0f * static_cast<float>(n);
  SpawnOrientedRing("circle_11", at, ring, c, &d, 0.4);
  SpawnOrientedRing("circle_11", at, ring, c, &d, 0.4, 0.08);
  SpawnOrientedRing("circle_04", at, 2 * ring, 0x64FFFFFFu, &d, 0.4);
}

void Shot(const EffectRequest& r, int n, bool noModel, float trailWidth, float streakLength) {
  // Hit kind 0 means a shot does not burst on arrival. The launch pieces appear only if an arrow
  // came back.
  if (Launch(r, {!noModel, trailWidth, streakLength, n, 0}, false)) LaunchPieces(r, n, noModel);
}

}  // namespace

// The values are model, trail width, streak length, launch kind and hit kind. The bolts below all
// have a trail width above 0, as the trail is what makes them visible.
void LaunchArrow(const EffectRequest& r) { Launch(r, {true, 0, 0, 0, 0}, true); }
void LaunchTrailArrow1(const EffectRequest& r) { Launch(r, {true, 0.2f, 0, 0, 1}, true); }
void LaunchTrailArrow2(const EffectRequest& r) { Launch(r, {true, 0.3f, 0, 0, 2}, true); }
void LaunchTrailArrow3(const EffectRequest& r) { Launch(r, {true, 0.4f, 3, 0, 3}, true); }
void LaunchTrailBolt1(const EffectRequest& r) { Launch(r, {false, 0.2f, 0, 0, 1}, true); }
void LaunchTrailBolt2(const EffectRequest& r) { Launch(r, {false, 0.3f, 0, 0, 2}, true); }
void LaunchTrailBolt3(const EffectRequest& r) { Launch(r, {false, 0.4f, 3, 0, 3}, true); }
void LaunchShot1(const EffectRequest& r, bool noModel) { Shot(r, 1, noModel, 0.7f, 0); }
void LaunchShot2(const EffectRequest& r, bool noModel) { Shot(r, 2, noModel, 0.7f, 4); }
void LaunchShot3(const EffectRequest& r, bool noModel) { Shot(r, 3, noModel, 2.1f, 6); }

// Returns null even after a launch, so the caller gets no handle to the arrow. A number not listed
// launches nothing.
CEffect* CreateArrow(const EffectRequest& r) {
  switch (r.number) {
    case 700: LaunchArrow(r); break;
    case 701: case 20020: case 20450: LaunchTrailArrow1(r); break;
    case 702: case 20021: case 20210: case 20451: LaunchTrailArrow2(r); break;
    case 703: case 2507: case 20022: case 20452: LaunchTrailArrow3(r); break;
    case 20470: LaunchTrailBolt1(r); break;
    case 20471: LaunchTrailBolt2(r); break;
    case 20472: LaunchTrailBolt3(r); break;
    case 704: case 20060: LaunchShot1(r, false); break;
    case 20480: LaunchShot1(r, true); break;
    case 705: case 20061: LaunchShot2(r, false); break;
    case 20481: LaunchShot2(r, true); break;
    case 706: case 20062: LaunchShot3(r, false); break;
    case 20482: LaunchShot3(r, true); break;
    default: break;
  }
  return nullptr;
}

}  // namespace efEffect
