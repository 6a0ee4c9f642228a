/*
 * The clouds work in two ways. The poison, item-failure and blind clouds are objects that spawn
 * their pieces bit by bit from Update, while the bubble clouds, sparks and wind spiral are built
 * whole in one call, where negative start times stagger the bubbles and sparks. A creator turns
 * the request's scale and position into one of these, sees to the cues and returns null, since the
 * pieces run by themselves. The creators are local to this code and are reached through the table
 * registered at the end.
 */
#include "effects/condition_clouds.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "core/random.h"
#include "effects/effect_shared.h"
#include "effects/emitters.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/lightning.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// One smoke burst of the poison and item-failure clouds: three puffs thrown from a point of
// the shell around P, falling back towards it.
void CloudSmokeBurst(const D3DXVECTOR3& P, float s, float h, D3DCOLOR colour) {
  const D3DXVECTOR3 V = RandomInShell(1, 3);
  // The height is h * s times 2 to 8, so bursts start above P: s = 3 and h = 0.6 place them 3.6 to
  // 14.4 units up.
  const float x = s * V.x, z = s * V.z, y = h * s * (V.y + 5);
  const float u1 = RandomUnitF(), u2 = RandomUnitF();
  // Minus half the sideways offset draws the puffs back towards the axis through P. The fall
  // depends on h alone, not on s.
  const D3DXVECTOR3 base(-0.5f * x, (-3 - 2 * u2) * h, -0.5f * z);
  SpawnSmokeBurst(&base, P + D3DXVECTOR3(x, y, z), (1 + u1) * s, colour, 0.0, 1.0f);
}

// A bubble sprite: the bubble animation over 1 s, rising along a straight track and fading
// in and out; drawn over everything.
CBBSprite* NewBubble(const D3DXVECTOR3& at, float size, D3DCOLOR colour, int layer, const D3DXVECTOR3& to) {
  auto* bubble = new (std::nothrow)
      CBBSprite(BubbleAnimation(1.0, EaseLinear), SBillboardParam(0, at, {size, size}, colour, {0, 0, 1, 1}), layer, 1.0);
  if (!bubble) return nullptr;
  SetPositionTrack(bubble, to, EaseLinear);
  SetAlphaEnvelope(bubble, 0.1f, 0.7f);
  bubble->depthTest = false;
  // Not entered yet, because a caller may still have to set a negative start time first.
  return bubble;
}

}  // namespace

// The sheet is 2 × 2 cells, each half the texture wide and high. With a linear ease a cycle of 1 s
// shows each of the four frames for 0.25 s; another ease shares the time out unevenly.
SSpriteAnim BubbleAnimation(double cycle, easing_t ease) {
  SSpriteAnim anim;
  anim.mode = 2;
  anim.period = cycle;
  anim.cellWidth = anim.cellHeight = 0.5f;
  anim.columns = 2;
  anim.count = 4;
  anim.first = 0;
  anim.ease = ease;
  return anim;
}

// ---- CBatPoison ----

CBatPoison::CBatPoison(float s, float h, const D3DXVECTOR3& P, D3DCOLOR smoke, D3DCOLOR bubble)
    : CSpellEffect(EffectLayerLogic, 0.0), point(P), size(s), heightFactor(h), smokeColour(smoke), bubbleColour(bubble) {
  LoadTextures({"smoke_00"});
}

bool CBatPoison::Update(double step) {
  const double t = time;
  const float s = size, h = heightFactor;
  // One tick every 0.04 s gives about 15 smoke bursts in the first 0.6 s and about 15 bubbles in
  // the second. The ticks of one step share the same t, so they all fall in the same phase.
  for (int n = EmitTicks(*this, 0.04, step); n > 0; --n) {
    if (t < 0.6) {
      CloudSmokeBurst(point, s, h, smokeColour);
      continue;
    }
    const D3DXVECTOR3 V = RandomInShell(2, 6);
    // V.y can reach -6, so the height factor runs from -3.5 to 8.5 and some bubbles start below
    // the point. With s = 3 and h = 0.6 that is -6.3 to 15.3 units.
    const D3DXVECTOR3 at = point + D3DXVECTOR3(s * V.x, h * s * (V.y + 2.5f), s * V.z);
    const float b = (0.3f + 0.2f * RandomUnitF()) * s;
    const float rise = (RandomUnitF() + 1.5f) * s * h;
    if (CBBSprite* bubble = NewBubble(at, b, bubbleColour, bubbleLayer, at + D3DXVECTOR3(0, rise, 0)))
      EnterPiece(bubble, "bubble_00");
  }
  return time < 1.2;
}

// ---- CBatFailItem ----

CBatFailItem::CBatFailItem(float s, float h, const D3DXVECTOR3& P, D3DCOLOR smoke)
    : CSpellEffect(EffectLayerLogic, 0.0), point(P), size(s), heightFactor(h), smokeColour(smoke) {
  LoadTextures({"smoke_00"});
  // Played by the constructor, so both creators that make this cloud get the same cues without
  // asking for them.
  Cues({"ef072", "ef103", "ef098"});
}

bool CBatFailItem::Update(double step) {
  // About 60 bursts in 1.2 s, with no bubble phase after them.
  for (int n = EmitTicks(*this, 0.02, step); n > 0; --n) CloudSmokeBurst(point, size, heightFactor, smokeColour);
  return time < 1.2;
}

// ---- CBatBlind ----

CBatBlind::CBatBlind(float R, const D3DXVECTOR3& P) : CSpellEffect(EffectLayerLogic, 0.0), point(P), size(R) {}

bool CBatBlind::Update(double step) {
  // However far a step runs, it makes at most one cloud.
  if (burstsMade > 0 && EmitTicks(*this, 0.1, step) == 0) return true;
  // A count of 0 leaves out the bubbles, so each burst is smoke only.
  SpawnStatusCloud(point, colour, size, 0);
  ++burstsMade;
  // The count has already gone up, so the tenth cloud ends the effect in the step that makes it.
  return burstsMade <= 9;
}

// ---- spawners ----

void SpawnPoisonSparks(const D3DXVECTOR3& P, float R, double delay) {
  for (int i = 0; i < 30; ++i) {
    const float a = RandomAngle();
    // An even draw of the distance, without a square root, packs the sparks more densely near P.
    const float distance = RandomUnitF() * R;
    const D3DXVECTOR3 Q = P + D3DXVECTOR3(std::cos(a), 0, std::sin(a)) * distance;
    const float s = (0.2f + 0.2f * RandomUnitF()) * R;
    CBillboard* spark = NewBillboard(Q, {s, 2 * s}, 0, 0x4832C832u, 0.7);
    if (!spark) continue;
    // The climb is 6 to 7.5 times R within the 0.7 s life, while the spark grows to three times
    // its size.
    SetPositionTrack(spark, Q + D3DXVECTOR3(0, (2 + 0.5f * RandomUnitF()) * R * 3, 0), EaseSquare);
    SetSizeTrack(spark, {3 * s, 6 * s}, EaseLinear);
    // The green is that of the start colour, 0x32C832, so just the alpha moves, from 0x48 (72) to
    // 120.
    SetChannel(spark->colourChannel, TweenVec4, EaseLinear, D3DXVECTOR4(50 / 255.0f, 200 / 255.0f, 50 / 255.0f, 120 / 255.0f));
    SetAlphaEnvelope(spark, 0.1f, 0.7f);
    // A negative time holds the spark back: the last of the thirty starts 0.29 s after the first,
    // on top of the delay.
    spark->time = -0.01 * i - delay;
    EnterPiece(spark, "ball_02");
  }
}

void SpawnStatusCloud(const D3DXVECTOR3& P, D3DCOLOR C, float R, int n) {
  for (int i = 0; i < n; ++i) {
    // The square root spaces the bubbles evenly over a disc of radius 4R/3: number 15 of 60 gets c
    // = 0.5 and sits at 2R/3. With n = 0 the loop is skipped, so nothing is divided by zero.
    const float c = std::sqrt(static_cast<float>(i) / static_cast<float>(n));
    const float a = RandomAngle();
    const D3DXVECTOR3 Q = P + D3DXVECTOR3(4 * c * std::cos(a) * R / 3, 2.5f * RandomUnitF() * R / 3,
                                          4 * c * std::sin(a) * R / 3);
    const float size = (0.15f + 0.1f * RandomUnitF()) * R / 3;
    const float rise = (RandomUnitF() + 1.5f) * R / 6;
    if (CBBSprite* bubble = NewBubble(Q, size, C, 5, Q + D3DXVECTOR3(0, rise, 0))) {
      bubble->time = -0.02 * i;  // from the centre outwards
      EnterPiece(bubble, "bubble_00");
    }
  }
  // From here on the smoke is spawned whatever n is; the blind cloud relies on that.
  SpawnSmokePuffs(P, C, R, 0);
  static const struct {
    float height, size;
  } kSmokes[] = {{0.15f, 0.6f}, {0.2f, 0.8f}, {0.25f, 1.0f}, {0.25f, 1.0f}};
  const D3DXVECTOR3 still(0, 0, 0);
  for (const auto& k : kSmokes) {
    auto* smoke = new (std::nothrow) CSmoke(P + D3DXVECTOR3(0, k.height * R, 0), k.size * R, C, &still, 0.015, 1.0f, 0.0f);
    if (!smoke) continue;
    smoke->time = 0.4;  // it emits over the last 0.2 s of its 0.6 s
    NoteEffect(smoke, "smoke");
  }
}

CPrimitive* SpawnWindSpiralPiece(float rho, float phi, double L, const D3DXVECTOR3& Q, float w1, float w2) {
  const float r0 = RandomAngle();
  // The sheet is mirrored at random in both directions.
  const float bu = static_cast<float>(~g_Random.Next() & 1u);
  const float bv = static_cast<float>(~g_Random.Next() & 1u);
  CPrimitive* piece = NewFlatQuad(Q, {w1, w1}, r0, 0x50C86432u, L);
  if (!piece) return nullptr;
  // A draw of 1 gives the plain range 0 to 1, a draw of 0 swaps its ends and so mirrors that axis.
  // The quad already exists, so both its start and its current rectangle are set.
  piece->start.rect = D3DXVECTOR4(1 - bu, 1 - bv, bu, bv);
  piece->rect = piece->start.rect;
  // The angle grows with the life, so each piece circles four times a second however long it
  // lives: L = 1.2 makes 4.8 rounds. The radius rho is the same at both ends of the track.
  const float turns = 8 * kPi * static_cast<float>(L);
  SetChannel(piece->positionChannel, TweenVec3Orbit, EaseLinear, D3DXVECTOR3(phi, 0, rho),
             D3DXVECTOR3(phi + turns, 0, rho));
  SetSizeTrack(piece, {w2, w2}, EaseSquare);
  SetRotationTrack(piece, r0 + 2 * kPi * static_cast<float>(L), EaseLinear);
  SetAlphaEnvelope(piece, 0.2f, 0.8f);
  return static_cast<CPrimitive*>(EnterPiece(piece, "wind_00"));
}

bool TweenVec3RisingWobble(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double life, easing_t ease,
                           const void* p1, const void* p2) {
  const auto& end = *static_cast<const D3DXVECTOR3*>(p1);
  const auto& offset = *static_cast<const D3DXVECTOR3*>(p2);
  // A life of 0 counts as finished and gives the end point instead of a division by zero. The ease
  // bends just the straight part; the swing uses the plain fraction.
  const float f = static_cast<float>(life != 0 ? time / life : 1.0);
  const float e = ease ? ease(f) : f;
  *out = *start + e * (end - *start) + std::sin(3 * kPi * f) * (0.2f + 0.8f * f) * offset;
  return true;
}

namespace {

// ---- creators ----

CEffect* PoisonCloud(const EffectRequest& r, D3DCOLOR smoke, D3DCOLOR bubble) {
  NoteEffect(new (std::nothrow) CBatPoison(r.scale / 3, 0.6f, r.position, smoke, bubble), "smoke_00");
  return nullptr;
}

CEffect* CreatePoisonCloud(const EffectRequest& r) {
  PoisonCloud(r, 0xA032C832u, 0x7832C832u);
  Cues({"ef072", "ef807z"});
  return nullptr;
}

CEffect* CreatePoisonCloudSparks(const EffectRequest& r) {
  // Brings its own two cues along, so just the third is added below.
  CreatePoisonCloud(r);
  SpawnPoisonSparks(r.position, 0.6f * r.scale, 0);
  Cues({"ef098"});
  return nullptr;
}

CEffect* CreatePoisonBubbles(const EffectRequest& r) {
  SpawnStatusCloud(r.position, 0xA032C832u, r.scale, 60);
  Cues({"ef072", "ef807z", "ef098", "ef077b"});
  return nullptr;
}

CEffect* CreatePinkCloud(const EffectRequest& r) {
  PoisonCloud(r, 0xA0C86496u, 0x78C86496u);
  Cues({"ef072", "ef098"});
  return nullptr;
}

CEffect* CreatePinkBubbles(const EffectRequest& r) {
  SpawnStatusCloud(r.position, 0xA0C86496u, r.scale, 60);
  Cues({"ef072", "ef098", "ef077b"});
  return nullptr;
}

CEffect* CreateWindSpiral(const EffectRequest& r) {
  const float S = r.scale;
  const D3DXVECTOR3 P = r.position;
  const float H = 1.1f * S + 3.3f;
  for (int i = 0; i < 60; ++i) {
    const float f = static_cast<float>(i) / 60;
    const float w = (1.1f + 0.3f * RandomUnitF()) * S * f;
    // The orbit radius is 0 at both ends of the column and S/5 halfway up, while w grows from 0
    // with f.
    const float rho = std::sin(kPi * f) * S / 5;
    const float phi = 4 * kPi * f;
    const double L = 1.2 + 0.3 * RandomUnitF();
    SpawnWindSpiralPiece(rho, phi, L, P + D3DXVECTOR3(0, f * H, 0), w, w);
    // The same piece upside down: the second one runs from the top to the bottom, so wide quads
    // gather at both ends. For S = 3 the column is 6.6 units high, and the loop makes 120 pieces
    // in all.
    SpawnWindSpiralPiece(rho, phi, L, P + D3DXVECTOR3(0, (1 - f) * H, 0), w, w);
  }
  Cues({"ef073", "ef810", "ef098"});
  return nullptr;
}

CEffect* CreateStatusThunderBall(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CThunderBall(r.position, true, 0.5, 1.1f * r.scale + 7, 0.7f));
  Cues({"ef153", "ef098"});
  return nullptr;
}

CEffect* CreateItemFailSmoke(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CBatFailItem(r.scale / 3, 0.8f, r.position, 0xA0C86432u), "smoke_00");
  return nullptr;
}

CEffect* CreateBlindCloud(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CBatBlind(r.scale, r.position));
  // Played once here, not for each of the ten clouds.
  Cues({"ef072", "ef103", "ef098", "ef077b"});
  return nullptr;
}

CEffect* CreateGreySmoke(const EffectRequest& r) {
  NoteEffect(new (std::nothrow) CBatFailItem(r.scale / 3, 0.8f, r.position, 0xA0B4B4B4u), "smoke_00");
  return nullptr;
}

CEffect* CreateBubble(const EffectRequest& r) {
  const float S = r.scale;
  const D3DXVECTOR3 P = r.position;
  const float size = (0.4f + 0.2f * RandomUnitF()) * S;
  // It starts at a fifth of its full size of 0.4 to 0.6 S and grows over 1.8 s, with the frames
  // paced by a cubic ease.
  auto* bubble = new (std::nothrow) CBBSprite(BubbleAnimation(1.8, EaseCube),
                                              SBillboardParam(0, P, {0.2f * size, 0.2f * size}, 0xC8C86496u,
                                                              {0, 0, 1, 1}),
                                              5, 1.8);
  if (!bubble) return nullptr;
  const float sway = (0.6f + 0.4f * RandomUnitF()) * S;
  // The sign decides to which side the bubble swings first; the swing's full offset is 0.6 to 1
  // times S.
  const float sign = RandomBit() ? 1.0f : -1.0f;
  SetChannel(bubble->positionChannel, TweenVec3RisingWobble, EaseLinear, P + D3DXVECTOR3(0, 4 * S, 0),
             D3DXVECTOR3(sway * sign, 0, 0));
  SetSizeTrack(bubble, {size, size}, EaseLinear);
  EnterPiece(bubble, "bubble_00");
  return nullptr;
}

}  // namespace

// Must run before the numbers below are requested, since nothing else makes these creators known
// to the registry.
void RegisterConditionCloudEffects() {
  static const EffectRegistration kEntries[] = {
      {2300, &CreatePoisonCloud, false},   {2301, &CreatePoisonCloudSparks, false},
      {2302, &CreatePoisonBubbles, false}, {2310, &CreatePinkCloud, false},
      {2311, &CreatePinkBubbles, false},   {2320, &CreateWindSpiral, false},
      {2330, &CreateStatusThunderBall, false}, {2340, &CreateItemFailSmoke, false},
      {2341, &CreateBlindCloud, false},    {2350, &CreateGreySmoke, false},
      {40000, &CreateBubble, false}};
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
