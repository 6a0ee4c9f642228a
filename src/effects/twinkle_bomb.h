// A small timed burst: two expanding explosion flashes at a point, then three waves of twenty
// glowing balls flying out from it (at 0.6, 0.75 and 0.9 of the duration). It draws nothing
// itself; the upper hits place chains of these along their swing and trail.
#pragma once

#include "effects/skill_effect.h"

namespace efEffect {

class CTwinkleBom : public CSpellEffect {
 public:
  // Entered in the effect table; callers may set `time` negative to delay the burst.
  CTwinkleBom(const D3DXVECTOR3& position, D3DCOLOR colour, float spread, double duration, float size);
  bool Update(double step) override;

  double duration;
  float size;
  D3DCOLOR colour;
  float spread;
  bool started = false;
};

}  // namespace efEffect
