/*
 * Throws the smoke, flames and flame columns of a bomb that emits for about half a second, while
 * its pieces live on by their own tracks. A creator picks one of three strengths, and MakeMolotov
 * spawns the optional rings, plays the cues and starts a CMolotov. Its Update counts the ticks due
 * on the bomb's clock, and flamesMade and columnsMade carry over between updates to cap the
 * totals. SmokePiece serves both the bomb and the public SpawnSmokePiece.
 */
#include "effects/molotov.h"

#include <cmath>
#include <new>

#include "effects/effect_shared.h"
#include "effects/enchant_combo.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

// The throw of a smoke piece: `spread` scales its sideways speed (a share of 0 to `spread`),
// drawn after its start size and rotation.
CBillboard* SmokePiece(const D3DXVECTOR3* drift, bool depthTest, double life, double startTime,
                       const D3DXVECTOR3& position, D3DCOLOR colour, float d, float spread, int layer) {
  const float w = (0.4f + 0.2f * RandomUnitF()) * d;
  const float rotation = RandomAngle();
  const float E = spread * RandomUnitF();
  const float b = RandomAngle();
  const float K = -1.3f - 0.3f * RandomUnitF();
  const float lift = (5 + 3 * RandomUnitF()) * d;
  // All random numbers are drawn before this allocation, so a failure uses up as many of them as a
  // success.
  auto* q = NewBillboard(position, {w, w}, rotation, colour, life, layer);
  if (!q) return nullptr;
  D3DXVECTOR3 V(E * d * std::cos(b), d, E * d * std::sin(b));
  // K is negative, so the sideways throw is braked and turns back near the end: the net sideways
  // way is E * d * (1 + K / 2), or 0.2 to 0.35 of E * d. Upward the piece gains d + lift / 2,
  // which is 3.5 to 5 times d.
  D3DXVECTOR3 A(K * E * d * std::cos(b), lift, K * E * d * std::sin(b));
  if (drift) {
    // Over the whole life the drift adds 2 - 0.8 / 2 = 1.6 times itself to the way travelled.
    V += 2 * *drift;
    A -= 0.8f * *drift;
  }
  // The track runs in seconds: after the whole life the piece has moved V + A / 2.
  const float L = static_cast<float>(life > 0 ? life : 1.0);
  // Dividing by L and its square keeps the distance the same for any life; a shorter life only
  // covers it faster. L is never 0, since a life of 0 or below counts as 1 here.
  SetChannel(q->positionChannel, TweenVec3Ballistic, static_cast<easing_t>(nullptr), V / L, A / (L * L));
  SetSizeTrack(q, {2.4f * w, 2.4f * w}, EaseLinear);
  SetAlphaEnvelope(q, 0.2f, 0.6f);
  q->depthTest = depthTest;
  q->time = startTime;
  q->updateMask = 1;
  q->drawMask = 1;
  return EnterPiece(q, "smoke_00");
}

}  // namespace

CBillboard* SpawnSmokePiece(const D3DXVECTOR3* drift, bool depthTest, double life, double startTime,
                            const D3DXVECTOR3& position, D3DCOLOR colour, float size) {
  return SmokePiece(drift, depthTest, life, startTime, position, colour, size, 5, 5);
}

CMolotov::CMolotov(const D3DXVECTOR3& p, float fs, float d, int n, double period, double fl, float ss, float cs)
    : CSpellEffect(EffectLayerLogic, 0.0),
      smokeSize(ss),
      columnSize(cs),
      flamePeriod(period),
      flameLife(fl),
      flameSize(fs),
      spread(d),
      flameCount(n) {
  position = p;
  LoadTextures({"smoke_00"});
}

bool CMolotov::Update(double step) {
  // The clock already stands at the end of the step, so ticks are counted over the dt before t.
  const double t = time, dt = GroupStep(*this, step);
  for (int n = CountTicks(0.01, t, dt); n > 0; --n)
    SmokePiece(nullptr, false, 0.6, 0, position, smokeColour, (0.8f + 0.4f * RandomUnitF()) * smokeSize, 5,
               smokeOnLayer3 ? 3 : 5);
  if (flamesMade < flameCount) {
    const int m = CountTicks(flamePeriod, t, dt);
    for (int i = 0; i < m && flamesMade < flameCount; ++i) {
      // Counted before the allocation, so a flame that fails is not tried again. Eight flames at
      // 0.04 s are used up after about 0.32 s.
      ++flamesMade;
      const float e = (0.75f + 0.5f * RandomUnitF()) * flameSize;
      const double life = (0.9 + 0.2 * Uniform52()) * flameLife;
      const float b = RandomAngle();
      // With a spread of 3 a flame lands 3 to 6 away and takes a hop height of 3 to 4.5.
      const float F = spread * (1 + RandomUnitF()), H = spread * (1 + 0.5f * RandomUnitF());
      CBillboard* q = NewBillboard(position, {e, e}, 0, flameColour, life);
      if (!q) continue;
      SetChannel(q->positionChannel, TweenVec3Hop, EaseLinear, D3DXVECTOR3(std::cos(b) * F, H, std::sin(b) * F));
      SetAlphaEnvelope(q, 0.1f, 0.9f);
      EnterPiece(q, "ball_03");
    }
    // Two flame columns, one each 0.1 s, while flames are still thrown. They come due on the
    // bomb's own clock, whether or not a flame was thrown in the same step.
    if (columnSize > 0 && columnsMade < 2) {
      const float c = columnSize;
      const D3DXVECTOR3 q = position + D3DXVECTOR3(0, 0.1f, 0);
      // A long step that holds both ticks raises both columns at once.
      for (int k = CountTicks(0.1, t, dt); k > 0 && columnsMade < 2; --k) {
        ++columnsMade;
        SpawnGroundRing(smokeColour, 0.7, q, 1.248f * c, 4.16f * c);
        SpawnLightCone(q, smokeColour, 0.625f, {0.78f * c, 2 * c, 0.78f * c}, {2.6f * c, 0.5f * c, 2.6f * c}, 24,
                       1.3f, 4, 0.7);
      }
    }
  }
  // Tested after the emission, so the step that crosses 0.5 s still emits its share.
  return t < 0.5;
}

namespace {

// From the weakest form to the strongest, the flames grow in number, follow each other faster and
// live longer.
struct Strength {
  int flames;
  double period, life;
  bool column, rings;
};

CEffect* MakeMolotov(const EffectRequest& r, const Strength& k, std::initializer_list<const char*> cues) {
  const float s = r.scale;
  const D3DXVECTOR3 p = r.position;
  if (k.rings) {
    for (int i = 0; i < 2; ++i)
      SpawnOrientedRing("circle_11", p, 4.2f * s, 0x64C85032u, nullptr, 0.4, 0.1 + 0.08 * i);
    SpawnOrientedRing("circle_04", p, 6 * s, 0x64FFFFFFu, nullptr, 0.4, 0.1);
  }
  Cues(cues);
  // Flame size grows slowly with the scale, the rest in proportion: scale 2 gives flames of 0.4, a
  // spread of 6 and smoke of 2. A column size of 0 switches the columns off.
  NoteEffect(new (std::nothrow) CMolotov(p, s / 20 + 0.3f, 3 * s, k.flames, k.period, k.life, s, k.column ? s : 0));
  // The requester gets no handle; the bomb ends by its own clock.
  return nullptr;
}

CEffect* Create1100(const EffectRequest& r) { return MakeMolotov(r, {8, 0.04, 1.2, false, false}, {"ef063", "ef064"}); }
CEffect* Create1101(const EffectRequest& r) {
  return MakeMolotov(r, {13, 0.035, 1.4, true, false}, {"ef063", "ef064", "ef704"});
}
CEffect* Create1102(const EffectRequest& r) {
  return MakeMolotov(r, {18, 0.03, 1.6, true, true}, {"ef063", "ef064", "ef704", "ef703"});
}

}  // namespace

void RegisterMolotovEffects() {
  static const EffectRegistration kEntries[] = {
      {1100, &Create1100, false}, {1101, &Create1101, false}, {1102, &Create1102, false}};
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
