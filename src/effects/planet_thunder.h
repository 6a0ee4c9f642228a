// The planet thunder: four thunder beams spiral out of the centre of the view one after
// another, then two thunder bombs and two spherical blasts go off there. A thunder bomb is a
// short storm round a point: arcs on a sphere, long bolts thrown outward and flickering
// sparks under a flat ring flash, each at a fixed rate of its own time.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CThunderBomb : public CSpellEffect {
 public:
  static constexpr double kDuration = 0.7;
  CThunderBomb(const D3DXVECTOR3& origin, float size);
  bool Update(double step) override;

  double duration = kDuration;
  D3DXVECTOR3 origin;
  float size;
  std::int32_t spare = 0;
};

// Not entered in the effect table: its receiver advances, draws and deletes it.
class CPlanetThunderSpark : public CSpellEffect {
 public:
  static constexpr int kBeams = 4;
  static constexpr double kBlastTime = 1.4;
  static constexpr double kEndTime = 3.2;
  CPlanetThunderSpark(const D3DXVECTOR3& origin, double startTime);
  bool Update(double step) override;
  // The timer's rectangle.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier timer;
  D3DXVECTOR3 origin;
  std::int32_t beamCount = 0;

 private:
  void StartBeam();
};

CEffect* CreatePlanetThunderSpark(const EffectRequest& request);  // 13725 (returned)

}  // namespace efEffect
