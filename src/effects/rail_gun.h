// The beam spells: the rail gun, a straight beam shot sideways from the caster after a glow
// and a fan of running bolts, with rings and tubes pulsing along it; and the thunder beam, two
// glowing trails that spiral out of a point in opposite directions throwing bolts and sparks.
// Sizes are half-extents; times are seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/lightning.h"

namespace efEffect {

// Rises from 0 to 1 over the first 5 % of the life, holds to 90 %, falls to 0 at the end.
float RailGunCurve(double t);

class CRailgun : public CSpellEffect {
 public:
  // Variant 0 orange ("beam_02"), 1 violet-blue ("beam_00"); a negative `facing` shoots
  // toward -x on screen.
  CRailgun(const D3DXVECTOR3& pos, float width, int variant, double duration, float facing, float length);
  bool Update(double step) override;
  // The timer's rectangle widened up and down by half its height.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier timer;
  double duration;
  D3DXVECTOR3 pos;
  float facing;
  float length;
  float width;
  std::uint8_t variant;

 private:
  void EmitPulse();
};

// The spiral: arm points at fraction f of the way out.
class CThunderBeam : public CSpellEffect {
 public:
  CThunderBeam(const D3DXVECTOR3& origin, float angle, int variant, bool keepBoltTexture, double duration,
               float width, float radius);
  bool Update(double step) override;
  bool Draw() override;

  // The first arm's point at fraction f (the second arm's mirrors it through the origin).
  D3DXVECTOR3 ArmPoint(float f, int arm) const;

  std::unique_ptr<CEffectBeam> trails[2];
  bool trailAlive[2] = {true, true};
  double duration;
  D3DXVECTOR3 origin;
  float width;
  float radius;
  float angle;
  std::uint8_t variant;
  std::uint8_t keepBoltTexture;
  std::uint8_t stopped = 0;

 private:
  // The bolts and sparks of one 0.06 s tick at time t; true once its last spark reached the end.
  bool Crackle(double t);
};

// The announce and the rail gun (2513 hands nothing back, 13724 the rail gun).
CEffect* CreateRailgun(const EffectRequest& request);

}  // namespace efEffect
