/*
 * The catastrophe is a timetable: Update compares its clock with the constants below and spawns
 * stones, impacts and explosions around its position, and these pieces then run without it. The
 * impact counter is the one value that carries over from impact to impact. Constructor and
 * destructor form a pair around the run, the first taking the camera hold and the second giving it
 * back and starting the field fade. The impact functions build their pieces from billboards that
 * follow ballistic or size tracks.
 */
#include "effects/catastrophe.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/effect_lights.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "effects/spawn_helpers.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_tween.h"
#include "framework/effect/sound_cue.h"
#include "graphics/d3d_application.h"

namespace efEffect {

namespace {

// One stone every 0.03 s for 1.6 s makes about 53 stones.
constexpr double kStonePeriod = 0.03;
constexpr double kStonesUntil = 1.6;
constexpr double kImpactPeriod = 0.2;
constexpr double kImpactsFrom = 0.8;
constexpr double kImpactsUntil = 2.0;
constexpr double kRumbleAt = 2.0;
constexpr double kLife = 3.2;
constexpr D3DCOLOR kStoneColour = 0xC8C85032u;
constexpr D3DCOLOR kDustRgb = 0xC86432u;

// Only the low eight bits of alpha count, so 256 would come out fully transparent and callers must
// stay at 255 or below. Dust(200) gives 0xC8C86432.
D3DCOLOR Dust(unsigned alpha) { return (alpha & 0xFFu) << 24 | kDustRgb; }

void FadeOut(CBillboard* q, float fadeIn, float fadeOut) { SetAlphaEnvelope(q, fadeIn, fadeOut); }

// With this tween p1 and p2 hold a velocity and an acceleration, not end points as in the plain
// position tracks.
void Ballistic(CBillboard* q, const D3DXVECTOR3& velocity, const D3DXVECTOR3& acceleration) {
  q->positionChannel.tween = TweenVec3Ballistic;
  q->positionChannel.ease = EaseLinear;
  q->positionChannel.p1 = velocity;
  q->positionChannel.p2 = acceleration;
}

}  // namespace

// ---- CCatastrophe ----

CCatastrophe::CCatastrophe(const D3DXVECTOR3& p, float scale_) : CSpellEffect(16, 0.0), scale(scale_) {
  position = p;
  outline.reset(new (std::nothrow) CBillboard(1.0, SBillboardParam(0, p, {100, 100}, 0xFFFFFFFFu, {0, 0, 1, 1}), 16));
  LoadTextures({"explo_16"});
  AddEffectCameraUser();
  holdsCamera = true;
  PlaySoundCue("ef147", 100, 0.0);
  PlaySoundCue("ef148", 100, 0.0);
}

CCatastrophe::~CCatastrophe() {
  outline.reset();
  // Only the hold taken at construction is given back: a reset of the effects that dropped
  // every hold already leaves the count at 0.
  if (holdsCamera) ReleaseEffectCameraUser();
  holdsCamera = false;
  if (CFieldFade* fade = SpawnFieldFade(1.0, 1.0f, 0.0)) {
    // At the end of the table: a reset that is deleting every effect reaches it too.
    fade->Unregister();
    fade->Register(3);
  }
  resources.Release();
}

bool CCatastrophe::Update(double step) {
  // If the quad could not be allocated the effect ends here without spawning anything; the
  // destructor still gives the camera back and fades the field.
  if (!outline) return false;
  outline.Advance(GroupStep(*this, step));
  const double t = time;
  const float x = position.x, y = position.y, z = position.z;
  if (t < kStonesUntil) {
    // A long step can cover several periods, so the loop makes up for them: 0.09 s brings about
    // three stones, and the density does not hang on the frame rate.
    for (int n = CountTicks(kStonePeriod, t, step); n > 0; --n) {
      const D3DXVECTOR3 target(x - 30 + 60 * Uniform(), y, z);
      NoteEffect(new (std::nothrow) CCatasStone(target, 0.8, 30, 4), "smoke");
    }
  }
  if (t >= kImpactsFrom && t < kImpactsUntil) {
    for (int n = CountTicks(kImpactPeriod, t, step); n > 0; --n) {
      // The distance is drawn evenly from 0 to 30, so impacts crowd towards the middle: about half
      // fall within 15 units, a quarter of the area.
      const float a = kTwoPi * Uniform(), w = 30 * Uniform();
      const D3DXVECTOR3 at(x + w * std::cos(a), y, z + w * std::sin(a) + 9);
      const float s = (0.2f + 0.2f * Uniform()) * 30;
      const float v = (0.4f + 0.4f * Uniform()) * 30;
      const double life = 0.5 + 0.2 * Uniform();
      // The counter starts at 0, so the first impact is small and big and small then alternate.
      // Sizes run from 6 to 12 and heights from 12 to 24.
      SpawnStoneImpact(at, (impacts & 1) != 0, s, v, life);
      // The square root spreads the explosions evenly over a disc of radius 36: a draw of 0.25
      // gives 18, half the radius around a quarter of the area.
      const float b = kTwoPi * Uniform(), reach = 36 * std::sqrt(Uniform());
      const D3DXVECTOR3 burst(x + reach * std::cos(b), y, z + reach * std::sin(b) + 9);
      const float size = (0.2f + 0.2f * Uniform()) * 30;
      SpawnExplosionSprite(burst, size, 0.6 + 0.1 * Uniform(), 0.0);
      ++impacts;
      PlaySoundCue(RandomBit() ? "ef803" : "ef061", 100, 0.0);
    }
  }
  if (t >= kRumbleAt && t - step < kRumbleAt) PlaySoundCue("ef077b", 100, 0.0);
  return t < kLife;
}

void CCatastrophe::GetOutlineRects(std::vector<float>* out) const { outline.AppendOutline(out, 0.0f); }

// ---- CCatasStone ----

CCatasStone::CCatasStone(const D3DXVECTOR3& target, double life, float d, float k) : CFireBall(kStoneColour, 0.0, k) {
  layer = 16;
  Register(1);
  to = target - D3DXVECTOR3(0, 0, 1);
  // Normalised this is about (-0.32, 0.95, 0), so a distance of 30 starts the stone some 9.5 units
  // to the side and 28.5 above its end point.
  D3DXVECTOR3 from3(-1, 3, 0);
  D3DXVec3Normalize(&from3, &from3);
  from = to + d * from3;
  flight = life;
  BillboardChannel<D3DXVECTOR3> path;
  path.tween = TweenVec3;
  path.ease = EaseLinear;
  path.p1 = to;
  // The path carries just the end point, so the start, end and flight time are filled in before
  // the launch.
  Launch(path);
}

// ---- the impact pieces ----

void SpawnStoneImpact(const D3DXVECTOR3& p, bool big, float s, float v, double L) {
  if (auto* dust = new (std::nothrow) CBillboard(L, SBillboardParam(0, p, {2 * s, 2 * s}, 0x64C86432u, {0, 0, 1, 1}), 5)) {
    dust->depthTest = false;
    // The square shrinks to no width while its height goes to v, which makes the column: s = 6 and
    // v = 24 turn 12 × 12 into 0 × 24.
    SetSizeTrack(dust, {0, v}, EaseFourthRoot);
    FadeOut(dust, 0.0f, 0.7f);
    EnterPiece(dust, "ball_05");
  }
  if (CBillboard* ring = SpawnRingWave("circle_02", p, 1.7f * s, 0xFFC89664u, 2 * L)) ring->depthTest = false;
  if (big) {
    // Two calls give sixteen stones; a v of 20 passes an up speed of 50, which each stone raises
    // by a random factor of 1 to 2.
    SpawnStoneDebris(p, s, 2.5f * v, 0.1f * s);
    SpawnStoneDebris(p, s, 2.5f * v, 0.1f * s);
    NoteEffect(new (std::nothrow) CExplode(p, 3 * s, false, 0x00C85032u, 0xFFFFFFFFu, false, 1.0, 0.6f * s, 1.3f * s),
               "explo_00");
    return;
  }
  // Throw speeds are written for a height of 18: v = 12 cuts them to two thirds. The downward pull
  // of 30 is not scaled, so a larger v sends the pebbles higher.
  const float u = v / 18;
  for (int i = 0; i < 8; ++i) {
    const float size = (0.1f + 0.4f * Uniform()) * s;
    const unsigned alpha = RandomRangeU(140, 255);
    const double life = 0.8 + 0.4 * Uniform();
    auto* pebble = new (std::nothrow) CBillboard(life, SBillboardParam(0, p, {size, size}, Dust(alpha), {0, 0, 1, 1}), 5);
    const D3DXVECTOR3 w = RandomInShell(1, 5);
    const float spread = 1 + Uniform();
    const float rise = (20 + 20 * Uniform()) * u;
    // The check comes after the random draws, so a failed allocation does not shift the random
    // sequence for the pieces that follow.
    if (!pebble) continue;
    pebble->depthTest = false;
    Ballistic(pebble, {w.x * spread * u, w.y + rise, w.z * spread * u}, {0, -30, 0});
    FadeOut(pebble, 0.0f, 0.7f);
    EnterPiece(pebble, "ball_02");
  }
  if (CBillboard* ring = SpawnRingWave("circle_10", p, 2.2f * s, 0x64C89664u, 0.7)) ring->depthTest = false;
}

bool SpawnStoneDebris(const D3DXVECTOR3& c, float R, float V, float x) {
  for (int i = 0; i < 8; ++i) {
    // The offset serves twice, as the starting place and as the sideways throw, so stones fly away
    // from the centre they started around.
    const D3DXVECTOR3 o = RandomInShell(0.2f * R, R);
    const float size = x * (0.3f + 1.2f * Uniform());
    const float angle = kTwoPi * Uniform();
    // The product runs from about 178 to 331, so roughly half the stones are clamped to opaque;
    // unclamped, the larger values would wrap round in Dust.
    const auto alpha = static_cast<unsigned>(std::min(255.0f, (0.7f + 0.6f * Uniform()) * 255));
    const double life = 0.8 + 0.4 * Uniform();
    auto* stone = new (std::nothrow)
        CBillboard(life, SBillboardParam(angle, c + o, {size, size}, Dust(alpha), {0, 0, 1, 1}), 2);
    const float outward = 1 + Uniform();
    const float up = (1 + Uniform()) * V;
    if (!stone) continue;
    stone->depthTest = false;
    // The pull grows with V as well, so a faster throw goes higher without taking longer to turn
    // back.
    Ballistic(stone, {o.x * outward, o.y + up, o.z * outward}, {0, -2 * V, 0});
    FadeOut(stone, 0.0f, 0.7f);
    EnterPiece(stone, "stone_01");
  }
  return true;
}

bool SpawnExplosionSprite(const D3DXVECTOR3& p, float size, double L, double e0) {
  SSpriteAnim anim;
  anim.mode = 2;
  anim.period = L;
  // Sixteen cells of a quarter of the sheet, four to a row, run through once in the sprite's life:
  // with L = 0.6 a frame lasts 0.0375 s.
  anim.cellWidth = anim.cellHeight = 0.25f;
  anim.columns = 4;
  anim.count = 16;
  anim.ease = EaseLinear;
  struct Copy {
    int layer;
    float fadeIn, fadeOut;
  };
  // Both copies share place and size; the one on layer 5 starts at full strength and begins to
  // fade at half its life, the other fades in first and holds until 70 %.
  for (const Copy& copy : {Copy{2, 0.2f, 0.7f}, Copy{5, 0.0f, 0.5f}}) {
    auto* sprite = new (std::nothrow)
        CBBSprite(anim, SBillboardParam(0, p, {size, size}, 0xA0FFFFFFu, {0, 0, 1, 1}), copy.layer, L);
    if (!sprite) continue;
    sprite->time = e0;
    sprite->depthTest = false;
    FadeOut(sprite, copy.fadeIn, copy.fadeOut);
    EnterPiece(sprite, "explo_16");
  }
  return true;
}

CEffect* CreateCatastrophe(const EffectRequest& r) {
  const D3DXVECTOR3 look = g_d3dApp ? g_d3dApp->lookAt : D3DXVECTOR3(0, 0, 0);
  // Only z comes from the request; x and y follow the camera's look-at point, or the origin when
  // there is no application object.
  const D3DXVECTOR3 at(look.x, look.y - 6, r.position.z - 1);
  NoteEffect(new (std::nothrow) CCatastrophe(at, r.scale / 10), "explo_16");
  return nullptr;
}

}  // namespace efEffect
