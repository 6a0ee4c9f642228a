// The arrow: the projectile of the effect library. An arrow model, or only a glowing bolt,
// flies from the shooter to the target along two Bézier halves through a raised apex in a
// given time, optionally leaving a trail, wake streaks, shock tubes and sparkles, and on
// arrival optionally bursting into hit pieces. It owns its model reference, its trail and its
// head glow; every other piece it spawns lives on its own.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/lightning.h"

namespace efEffect {

// The flight path: two quadratic Bézier halves from start over mid to end, the control
// points a quarter of (end − start) before and after mid.
struct ArrowPath {
  D3DXVECTOR3 start, mid, end;
  // The point at flight fraction f (0 to 1).
  D3DXVECTOR3 At(float f) const;
  // The unit flight direction at f (towards the point 0.1 further along the same half).
  D3DXVECTOR3 Direction(float f) const;
};

class CArrow : public CSpellEffect {
 public:
  // A flight time of 0 or less (or not a number) is an arrow that has arrived at once.
  CArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& mid, const D3DXVECTOR3& end, float size, float trailWidth,
         float streakLength, int launchKind, int hitKind, bool noModel, double duration);
  ~CArrow() override;
  bool Update(double step) override;
  bool Draw() override;

  // The flight fraction at local time t.
  float Fraction(double t) const;
  // The head point of the current frame (the model origin under `world`).
  D3DXVECTOR3 Head() const;
  bool TrailAlive() const;

  CModelRef modelRef;
  double duration;
  ArrowPath path;
  float size;
  float trailWidth;
  float streakLength;
  std::uint8_t noModel;
  int launchKind;
  int hitKind;
  std::unique_ptr<CEffectBeam> trail;
  std::unique_ptr<CBillboard> headGlow;
  D3DXMATRIX world;
  bool impacted = false;

 private:
  void PlayLaunchCues() const;
  void Impact() const;
  void Sparkle() const;
};

// Three thin streaks fanning back from the point against the flight (colour's RGB).
void SpawnArrowStreak(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, D3DCOLOR colour, float width,
                      float length);
// A widening cone round the flight at the point; nothing when its mesh cannot be built.
void SpawnArrowTube(const D3DXVECTOR3& point, const D3DXVECTOR3& direction, D3DCOLOR colour, float length);
// 24 sparks thrown out and up from the point, and a short point light.
void SpawnArrowSparkBurst(const D3DXVECTOR3& point, D3DCOLOR colour, float size);

// The launch functions: one arrow from `position` to `target` with size `scale`, arc height
// `param2` (arrows and bolts) and flight time `param1`; the shots also spawn launch pieces.
void LaunchArrow(const EffectRequest& request);
void LaunchTrailArrow1(const EffectRequest& request);
void LaunchTrailArrow2(const EffectRequest& request);
void LaunchTrailArrow3(const EffectRequest& request);
void LaunchTrailBolt1(const EffectRequest& request);
void LaunchTrailBolt2(const EffectRequest& request);
void LaunchTrailBolt3(const EffectRequest& request);
void LaunchShot1(const EffectRequest& request, bool noModel);
void LaunchShot2(const EffectRequest& request, bool noModel);
void LaunchShot3(const EffectRequest& request, bool noModel);

// The bow and shot numbers, as the dispatcher's table calls them (none hands an effect back).
CEffect* CreateArrow(const EffectRequest& request);

}  // namespace efEffect
