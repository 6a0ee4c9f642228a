// The flare burst: the main effect that two weapon skills hand back to their requester, an
// invisible screen rectangle beside the hit that grows while it lives and that its owner asks
// for through the outline rectangles. The creators surround it with a slash or a lightning
// burst, a spark ring and a thrust hit. Beside them, the rising flame column.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CFlareBurst : public CSpellEffect {
 public:
  // Not entered in the effect table: its requester keeps, drives and deletes it. A negative
  // start time delays it. The rectangle lies on the side the direction's sign points away
  // from (pivot −0.6 × direction).
  CFlareBurst(const D3DXVECTOR3& position, double life, double startTime, float direction, float scale);
  bool Update(double step) override;
  // The measuring quad's current screen rectangle (none without the quad).
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier quad;
};

void RegisterFlareBurstEffects();

}  // namespace efEffect
