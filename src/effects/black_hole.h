// The gravity spell's black hole: a dark disc with a purple rim and a crackling thunder ball
// that open at a point for a given time; and the flash ring, a coloured circle that blinks at
// random every frame.
#pragma once

#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CBlackHole : public CSpellEffect {
 public:
  // The pieces open 0.01 s after the start, at full size almost at once; everything fades
  // out over the last 20 % of the life.
  static constexpr double kOpenTime = 0.01;
  CBlackHole(const D3DXVECTOR3& position, double startTime, float radius, double life);
  bool Update(double step) override;
  // The carrier's rectangle.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier carrier;
  double life;
  D3DXVECTOR3 centre;
  float radius;
};

// The flash ring's colour for a variant 1 to 5 (near-white for any other).
D3DCOLOR FlashRingColour(int variant);

CEffect* CreateBlackHole(const EffectRequest& request);  // 13727 (returned)
CEffect* CreateFlashRing(const EffectRequest& request);  // 13745

}  // namespace efEffect
