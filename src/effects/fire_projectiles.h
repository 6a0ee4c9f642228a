// The fire spells' projectiles: a smoky head flies along its path, leaving an after-image
// trail and a puff of smoke every 0.025 s. The head is an undrawn carrier quad whose tracks
// give the path, whose life is the flight and whose screen rectangle is the outline. All
// of them are handed to the dispatcher's caller, who advances and deletes them; their
// trails and puffs end by themselves in the batchers.
#pragma once

#include <vector>

#include "effects/ground_flame.h"
#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// A straight or arched shot that may set two rows of ground flames at its target; it lives
// on after its flight while its flames burn.
class CFireShoot : public CSpellEffect {
 public:
  // Speed 0 takes 20, time 0 takes 1 s; a raise above 0 arches the shot onto the ground.
  CFireShoot(const D3DXVECTOR3& position, D3DCOLOR colour, float speed, float flightTime, float raise,
             bool groundFlames, double startTime, float direction, float size);
  bool Update(double step) override;
  void GetOutlineRects(std::vector<float>* out) const override;

  double flight;
  D3DXVECTOR3 from, to;
  float size;
  D3DCOLOR colour;
  Carrier carrier;
  OwnedEffects flames;  // CGroundFlame rows, waiting out their start delay
};

// The fire-ball family: one update for the straight ball, the spiral and the breath.
class CFireBall : public CSpellEffect {
 public:
  // Straight along the facing: speed 0 takes 20, time 0 takes 1 s; flies speed / 20 s.
  CFireBall(const D3DXVECTOR3& position, D3DCOLOR colour, float speed, float flightTime, double startTime,
            float direction, float size);
  bool Update(double step) override;
  void GetOutlineRects(std::vector<float>* out) const override;

  double flight = 0;
  D3DXVECTOR3 from{0, 0, 0}, to{0, 0, 0};
  float size;
  D3DCOLOR colour;
  Carrier carrier;

 protected:
  CFireBall(D3DCOLOR colour, double startTime, float size);
  // Makes the carrier and the trail along `path` from `from`, and plays the launch cues.
  void Launch(const BillboardChannel<D3DXVECTOR3>& path);
};

// Turns once outward from the angle 2π × turnStart (anticlockwise for a start ≥ 0) in the
// x-y plane while its radius grows to 5 × size; 3 s.
class CRotateFireBall : public CFireBall {
 public:
  CRotateFireBall(const D3DXVECTOR3& position, float turnStart, double startTime, float size);
};

// A slanted line down to the ground at 20 units per second. A breath that does not descend
// (level or rising, or starting on or below the ground) has no ground point: a level or
// rising one flies its whole 20-unit segment in 1 s, one on or below the ground ends at once.
class CFireBreath : public CFireBall {
 public:
  CFireBreath(const D3DXVECTOR3& position, D3DCOLOR colour, float slant, double startTime, float direction,
              float size);
};

// One bolt down to a point, then eight shards fanning out from it.
class CFireBurst : public CSpellEffect {
 public:
  CFireBurst(const D3DXVECTOR3& position, D3DCOLOR colour, float slant, double startTime, float direction,
             float size);
  bool Update(double step) override;
  void GetOutlineRects(std::vector<float>* out) const override;

  float size;
  D3DCOLOR colour;
  float angle;
  Carrier mainBolt;
  std::vector<Carrier> shards;
};

// A smoke puff thrown out, pulled back and rising; `velocity` may be null.
CBillboard* SpawnTrailPuff(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity,
                           double life, bool depthTest = true);
// A bolt's head (returned, owned and advanced by the caller) with its trail.
CBillboard* SpawnFireBolt(const D3DXVECTOR3& start, D3DCOLOR colour, float angle, float length, double life,
                          float size);
// The muzzle smoke and the shot of a fire-shot request.
CFireShoot* LaunchFireShoot(const EffectRequest& request, D3DCOLOR colour, bool arched, bool groundFlames);

// The fire numbers; each effect; is handed back to the caller.
// 13716, 13765, 13812, 13816, 13734, 13813, 13782: the glow and the shot of that number.
CEffect* CreateFireShoot(const EffectRequest& request);
CEffect* CreateFireBall(const EffectRequest& request);         // 13730 … 13733
CEffect* CreateRotateFireBall(const EffectRequest& request);   // 13735
CEffect* CreateFireBreath(const EffectRequest& request);       // 13736, 13737
CEffect* CreateFireBurst(const EffectRequest& request);        // 13738 … 13742

}  // namespace efEffect
