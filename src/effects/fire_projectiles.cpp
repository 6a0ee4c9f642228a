/*
 * Fire shots, balls, breaths and bursts share one scheme. MakeProjectile makes an undrawn carrier,
 * which the effect owns and advances itself, and an after-image trail, which goes through
 * EnterPiece and follows the same path unaided. Each Update advances the carrier first and then
 * drops smoke puffs at its new position. CFireShoot can add ground flames that outlast the flight,
 * and CFireBurst swaps its bolt for eight shards. Creators pick colours and modes from the
 * request's number and parameters.
 */
#include "effects/fire_projectiles.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/random.h"
#include "effects/basic_hits.h"
#include "effects/effect_shared.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

constexpr double kPuffPeriod = 0.025;
constexpr D3DCOLOR kShotCarrierColour = 0xC8C85032u;

// The path holds only its end; the start is the position that the piece was built with.
BillboardChannel<D3DXVECTOR3> StraightPath(const D3DXVECTOR3& to) {
  BillboardChannel<D3DXVECTOR3> path;
  path.tween = TweenVec3;
  path.ease = EaseLinear;
  path.p1 = to;
  return path;
}

// The undrawn head and the after-image trail that follows the same path.
CBillboard* MakeProjectile(const D3DXVECTOR3& from, D3DCOLOR carrierColour, D3DCOLOR trailColour, float size,
                           double life, const BillboardChannel<D3DXVECTOR3>& path, bool depthTest) {
  const SBillboardParam start(0, from, {size, size}, carrierColour, {0, 0, 1, 1});
  auto* carrier = new (std::nothrow) CBillboard(life, start, 5);
  // The carrier is never passed to EnterPiece, so it moves only when its owner advances it, and
  // the caller must take ownership of the returned pointer.
  if (carrier) carrier->positionChannel = path;
  auto* trail = new (std::nothrow)
      CBBAfter(life, SBillboardParam(0, from, {size, size}, trailColour, {0, 0, 1, 1}), 5, 0.033, 0.3);
  if (trail) {
    // The same path and life keep the trail on the carrier; changing them for one alone would part
    // the two. The trail is made even if the carrier could not be.
    trail->positionChannel = path;
    SetSizeTrack(trail, {0, 0}, EaseLinear);
    SetAlphaEnvelope(trail, 0.1f, 1.0f);
    trail->depthTest = depthTest;
    EnterPiece(trail, "smoke");
  }
  return carrier;
}

// One trail puff per 0.025 s mark crossed, at each position given.
void TrailPuffs(double t, double step, const D3DXVECTOR3& at, D3DCOLOR colour, float size, bool depthTest) {
  // A long step drops its puffs together: 0.1 s crosses about four marks, and all of those puffs
  // start at the one position given.
  for (int n = CountTicks(kPuffPeriod, t, step); n > 0; --n) {
    SpawnTrailPuff(at, colour, size * (0.7f + 0.1f * Uniform()), nullptr, 0.4, depthTest);
  }
}

// The angle of a slanted line: below the horizon by slant × π on the side of the facing.
float SlantAngle(float slant, float direction) { return direction < 0 ? kPi + slant * kPi : -slant * kPi; }

}  // namespace

CBillboard* SpawnTrailPuff(const D3DXVECTOR3& p, D3DCOLOR colour, float size, const D3DXVECTOR3* w, double life,
                           bool depthTest) {
  const PuffThrow t = DrawPuffThrow(size, 1.5f);
  return SpawnThrownPuff("smoke", p, colour, t, w ? t.spread + *w : t.spread, life, depthTest);
}

// Starts the drawn trail at once but returns the undrawn head, which the caller has to keep and
// advance for as long as it wants puffs and an end signal.
CBillboard* SpawnFireBolt(const D3DXVECTOR3& q, D3DCOLOR colour, float angle, float length, double life, float size) {
  const D3DXVECTOR3 end = q + length * D3DXVECTOR3(std::cos(angle), std::sin(angle), 0);
  return MakeProjectile(q, colour, colour, size, life, StraightPath(end), false);
}

// ---- CFireShoot ----

CFireShoot::CFireShoot(const D3DXVECTOR3& P, D3DCOLOR colour_, float speed, float flightTime, float raise,
                       bool groundFlames, double startTime, float D, float S)
    : CSpellEffect(5, startTime, false), size(S), colour(colour_) {
  // Zero means a default for both values: 1 s of flight here and a speed of 20 below.
  flight = flightTime == 0 ? 1.0 : flightTime;
  const float v = speed == 0 ? 20.0f : speed;
  // The direction must be 1 or -1: 1 gives angle 0 and -1 gives -π, a flight to the left. At speed
  // 10 for 2 s the shot ends 20 units away.
  const float a = (D - 1) * kPi / 2;
  from = {P.x, P.y, P.z - 1};
  to = from + v * static_cast<float>(flight) * D3DXVECTOR3(std::cos(a), std::sin(a), 0);
  // An arched shot comes down at height zero, whatever height it started from.
  if (raise > 0) to.y = 0;
  position = from;
  BillboardChannel<D3DXVECTOR3> path;
  path.tween = TweenVec3Arc;
  path.ease = nullptr;
  path.p1 = to;
  path.p2 = {0, raise, 0};
  carrier.reset(MakeProjectile(from, kShotCarrierColour, colour, S, flight, path, true));
  PlaySoundCue("ef064", 100, 0.0);
  PlaySoundCue("ef063", 100, 0.0);
  if (groundFlames) {
    // Each flame's clock starts at -delay, so a flight of 1 s gives -0.9 and the flames light 0.1
    // s before the shot lands. The floor of zero keeps flights under 0.1 s from starting them
    // part-way through.
    const double delay = std::max(flight - 0.1, 0.0);
    for (float side : {D, -D})
      flames.Add(NoteEffect(new (std::nothrow) CGroundFlame(to, 0xC8643296u, 3, false, -delay, side, S / 2),
                            "smoke_00"));
  }
}

bool CFireShoot::Update(double step) {
  if (!carrier) return false;
  // The flames are advanced before any return that depends on the flight, so that they go on
  // burning after the shot has landed; from then on they alone keep the effect alive.
  const bool burning = flames.Advance(step);
  if (time >= flight) return burning;
  if (!carrier.Advance(step)) return burning;
  TrailPuffs(time, step, carrier->position, colour, size, true);
  return true;
}

void CFireShoot::GetOutlineRects(std::vector<float>* out) const {
  if (time < flight) carrier.AppendOutline(out, 0.2f);
  // Flames still waiting on a negative clock add no outline. The cast relies on the list holding
  // nothing but CGroundFlame, as filled in the constructor.
  for (const auto& flame : flames.Effects())
    if (flame && flame->time >= 0) static_cast<const CGroundFlame&>(*flame).GetOutlineRects(out);
}

CFireShoot* LaunchFireShoot(const EffectRequest& r, D3DCOLOR colour, bool arched, bool groundFlames) {
  const float D = r.direction;
  // Eight puffs fan out in mirrored pairs at 22.5, 45, 67.5 and 90 degrees. The added 0.7 drives
  // them all forward: even the pair at 90 degrees keeps a forward share of 0.7.
  for (int k = 1; k <= 4; ++k) {
    const float a = static_cast<float>(k) * kPi / 8;
    for (float side : {-1.0f, 1.0f}) {
      const float spread = 2 + RandomUnitF();
      const D3DXVECTOR3 v = spread * D3DXVECTOR3(D * (std::cos(a) + 0.7f), side * std::sin(a), 0);
      const float size = (0.3f + 0.1f * Uniform()) * r.scale;
      SpawnTrailPuff(r.position, colour, size, &v, 0.4, false);
    }
  }
  // An arched request packs two values into param2: 8 means a flight of 0.8 s and a raise of 8.
  // For a straight shot it is the flight time itself.
  const float time = arched ? r.param2 / 10 : r.param2;
  const float raise = arched ? r.param2 : 0.0f;
  auto* shot = new (std::nothrow)
      CFireShoot(r.position, colour, r.param1, time, raise, groundFlames, r.time, D, r.scale);
  NoteEffect(shot, "smoke");
  return shot;
}

CEffect* CreateFireShoot(const EffectRequest& r) {
  struct Kind {
    int number;
    D3DCOLOR glowStart, glowEnd, shot;
    bool arched, flames;
  };
  static constexpr Kind kKinds[] = {
      {13716, 0xC86432u, 0xC83232u, 0xC8C85032u, false, false}, {13765, 0xC86432u, 0xC83232u, 0xC8C85032u, false, false},
      {13812, 0x6464C8u, 0x3232C8u, 0xC86464C8u, true, false},  {13816, 0x969632u, 0xC86432u, 0xC8969632u, true, false},
      {13734, 0xC86496u, 0x643296u, 0xC8643296u, true, false},  {13813, 0xC86496u, 0x643296u, 0xC8643296u, true, true},
      {13782, 0xC86496u, 0x643296u, 0xC8643296u, false, false},
  };
  // A number that is not in the table falls back to the first row.
  const Kind* kind = &kKinds[0];
  for (const Kind& k : kKinds)
    if (k.number == r.number) kind = &k;
  SpawnGlowFlash(r.position, kind->glowStart, 2 * r.scale, kind->glowEnd, 0.5, 0.0);
  return LaunchFireShoot(r, kind->shot, kind->arched, kind->flames);
}

// ---- the fire-ball family ----

CFireBall::CFireBall(D3DCOLOR colour_, double startTime, float S)
    : CSpellEffect(5, startTime, false), size(S), colour(colour_) {}

CFireBall::CFireBall(const D3DXVECTOR3& P, D3DCOLOR colour_, float speed, float flightTime, double startTime,
                     float D, float S)
    : CFireBall(colour_, startTime, S) {
  const float v = speed == 0 ? 20.0f : speed;
  const float t = flightTime == 0 ? 1.0f : flightTime;
  const float a = (D - 1) * kPi / 2;
  from = {P.x, P.y, P.z - 1};
  to = P + v * t * D3DXVECTOR3(std::cos(a), std::sin(a), 0);
  flight = v / 20.0;
  Launch(StraightPath(to));
}

// The constructors must set from and flight before calling this, since the carrier and the trail
// are built from both.
void CFireBall::Launch(const BillboardChannel<D3DXVECTOR3>& path) {
  position = from;
  carrier.reset(MakeProjectile(from, colour, colour, size, flight, path, false));
  PlaySoundCue("ef064", 100, 0.0);
  PlaySoundCue("ef063", 100, 0.0);
}

bool CFireBall::Update(double step) {
  if (!carrier) return false;
  // The ball ends with its carrier, and the step that ends it drops no puffs.
  if (!carrier.Advance(step)) return false;
  TrailPuffs(time, step, carrier->position, colour, size, false);
  return true;
}

void CFireBall::GetOutlineRects(std::vector<float>* out) const { carrier.AppendOutline(out, 0.2f); }

CRotateFireBall::CRotateFireBall(const D3DXVECTOR3& P, float A, double startTime, float S)
    : CFireBall(0xC8C85032u, startTime, S) {
  // The orbit makes one full turn in the sense of A's sign and so ends in the direction it began.
  // With A = 0.25 and S = 1 the angle runs from π/2 to 5π/2 while the third value grows from 0 to
  // 5, matching the end point five units above P.
  const float turn = A >= 0 ? 1.0f : -1.0f;
  from = P;
  to = P + 5 * S * D3DXVECTOR3(std::cos(2 * kPi * A), std::sin(2 * kPi * A), 0);
  flight = 3.0;
  BillboardChannel<D3DXVECTOR3> path;
  path.tween = TweenVec3Orbit;
  path.ease = EaseLinear;
  path.p1 = {0, 2 * kPi * A, 0};
  path.p2 = {0, 2 * kPi * A + 2 * kPi * turn, 5 * S};
  Launch(path);
}

CFireBreath::CFireBreath(const D3DXVECTOR3& P, D3DCOLOR colour_, float k, double startTime, float D, float S)
    : CFireBall(colour_, startTime, S) {
  const float a = SlantAngle(k, D);
  from = {P.x, P.y, P.z - 1};
  // The full line is 20 units flown in 1 s; the branches below cut or extend it to where it meets
  // height zero.
  const D3DXVECTOR3 end = from + 20.0f * D3DXVECTOR3(std::cos(a), std::sin(a), 0);
  const float fall = end.y - from.y;
  if (from.y <= 0) {
    to = from;  // already on the ground
    flight = 0;
  } else if (!(fall < 0)) {
    to = end;  // level or rising: no ground point
    flight = 1.0;
  } else {
    // f is the share of the 20-unit line needed to reach the ground, and serves as the flight time
    // so that the speed stays 20 units per second. From a height of 5 with a slant of 0.25 the
    // fall is about -14.14, so f is about 0.354 and the end lies 5 units ahead. Greater heights
    // can push f above 1.
    const float f = (0 - from.y) / fall;
    to = {from.x + (0 - from.y) * (end.x - from.x) / fall, 0, from.z};
    flight = f;
  }
  Launch(StraightPath(to));
}

// ---- CFireBurst ----

CFireBurst::CFireBurst(const D3DXVECTOR3& P, D3DCOLOR colour_, float k, double startTime, float D, float S)
    : CSpellEffect(5, startTime, false), size(S), colour(colour_), angle(SlantAngle(k, D)) {
  const D3DXVECTOR3 from(P.x, P.y, P.z - 1);
  position = from;
  const float y = P.y, s = std::sin(angle), c = std::cos(angle);
  // A level bolt never reaches the point below: it keeps a 20-unit reach.
  float length = 20.0f;
  // A sine this close to zero would blow up the quotient below, so the default length stays.
  if (std::fabs(s) >= 1e-6f) {
    const float l = std::sqrt((y * s) * (y * s) + (y * std::fabs(c / s)) * (y * std::fabs(c / s)));
    if (std::isfinite(l)) length = l;
  }
  // The bolt's life depends on the height alone: from 9 units up it lasts 0.5 s at any slant.
  mainBolt.reset(SpawnFireBolt(from, colour, angle, length, std::fabs(y / 18), S));
  PlaySoundCue("ef064", 100, 0.0);
  PlaySoundCue("ef063", 100, 0.0);
}

bool CFireBurst::Update(double step) {
  const SpawnGroup2Scope group((updateMask & kUpdateGroup2) != 0);
  if (mainBolt && !mainBolt.Advance(step)) {
    // The position is copied because the bolt is released at the end of this block.
    const D3DXVECTOR3 q = mainBolt->position;
    SpawnFacingRingModel(q, 0x8CFFFFFFu, colour, 6 * size, 1.0f, 0.7);
    // Half of the 45-degree gap between shards, applied at random, so that bursts do not all show
    // the same star.
    const float offset = (Random31() % 2 == 0) ? kPi / 8 : 0.0f;
    for (int i = 0; i < 8; ++i) {
      // Each shard covers 30 units in 1.5 s, again 20 units per second. Those that could not be
      // made are left out of the list.
      Carrier shard(SpawnFireBolt(q, colour, static_cast<float>(i) * kPi / 4 + offset, 30, 1.5, 0.3f * size));
      if (shard) shards.push_back(std::move(shard));
    }
    for (const char* cue : {"ef060", "ef061", "ef064", "ef063"}) PlaySoundCue(cue, 100, 0.0);
    // Releasing the bolt is what switches the update to the shards; the block below then gives
    // them their first step in this same call.
    mainBolt.reset();
  }
  if (!mainBolt) {
    for (auto& shard : shards)
      if (!shard.Advance(step)) shard.reset();
    // Spent shards must leave the list before the puff loop, which dereferences every entry. Once
    // none remain the burst is over.
    std::erase_if(shards, [](const Carrier& c) { return !c; });
    if (shards.empty()) return false;
  }
  if (mainBolt) {
    TrailPuffs(time, step, mainBolt->position, colour, size, false);
  } else {
    for (const auto& shard : shards) TrailPuffs(time, step, shard->position, colour, size, false);
  }
  return true;
}

void CFireBurst::GetOutlineRects(std::vector<float>* out) const {
  // The bolt and the shards are never alive together between updates, so the outline shows one or
  // the other.
  mainBolt.AppendOutline(out, 0.2f);
  for (const auto& shard : shards) shard.AppendOutline(out, 0.2f);
}

// ---- creators ----

CEffect* CreateFireBall(const EffectRequest& r) {
  static constexpr D3DCOLOR kColours[] = {0xC8C85032u, 0xC86464C8u, 0xC8969632u, 0xC8643296u};
  // Numbers outside the range take the first colour; 13731, for example, gives index 1.
  const int i = r.number >= 13730 && r.number <= 13733 ? r.number - 13730 : 0;
  return NoteEffect(new (std::nothrow)
                        CFireBall(r.position, kColours[i], r.param1, r.param2, r.time, r.direction, r.scale),
                    "smoke");
}

CEffect* CreateRotateFireBall(const EffectRequest& r) {
  // param1 counts whole turns, so 0.25 sets the starting angle to a quarter turn.
  return NoteEffect(new (std::nothrow) CRotateFireBall(r.position, r.param1, r.time, r.scale), "smoke");
}

CEffect* CreateFireBreath(const EffectRequest& r) {
  const D3DCOLOR colour = r.number == 13737 ? 0xC8643296u : 0xC8969632u;
  return NoteEffect(new (std::nothrow) CFireBreath(r.position, colour, r.param1, r.time, r.direction, r.scale),
                    "smoke");
}

CEffect* CreateFireBurst(const EffectRequest& r) {
  static constexpr D3DCOLOR kColours[] = {0xC832C832u, 0xC8C85032u, 0xC86464C8u, 0xC8969632u, 0xC8643296u};
  const int i = r.number >= 13738 && r.number <= 13742 ? r.number - 13738 : 0;
  const bool group2 = r.param2 != 0;
  // The flag has to be up while the constructor runs, because the bolt and its trail are made
  // there, and down again afterwards so that later spawns do not join the group.
  g_effectSpawnGroup2 = group2;
  auto* burst = new (std::nothrow) CFireBurst(r.position, kColours[i], r.param1, r.time, r.direction, r.scale);
  g_effectSpawnGroup2 = false;
  return NoteEffect(burst, "smoke");
}

}  // namespace efEffect
