// The fire storm: a pillar of fire at a point. A helix of fiery swirls climbs two turns up to
// twelve size units while smoke rises round its foot and six flame bursts throw sparks that
// fall back under gravity; the column's growing rectangle on screen is its outline. The rising
// smoke puff and the flame burst serve the sword finishers too.
#pragma once

#include <vector>

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CFireStorm : public CSpellEffect {
 public:
  // c: the size unit (radius 6c, height 12c); a negative start time delays the storm, not its
  // ground rings and cues.
  CFireStorm(float c, double startTime, const D3DXVECTOR3& centre);
  // The spiral (five steps per 0.02 s until int(36c) are made), smoke all along, a flame burst
  // every 0.1 s up to six; false 0.4 s after the spiral's nominal end, or without a column.
  bool Update(double step) override;
  // The column's screen rectangle, unchanged.
  void GetOutlineRects(std::vector<float>* out) const override;

  D3DXVECTOR3 centre;
  float scale;
  float radius;
  float height;
  int spiralDone = 0;
  int spiralSteps;
  int burstsDone = 0;
  Carrier column;  // measured, never drawn
};

// A "smoke_00" puff of (0.4 to 0.6) x size that rises by `rise` while it widens to 2.4 times
// its width and `aspect` times that high, starting `delay` late; null when it could not be made.
CBillboard* SpawnSmokeRise(const D3DXVECTOR3& point, D3DCOLOR colour, float size, float rise, float aspect,
                           double life, double delay = 0);
// One puff of 0.4 s on a random spot of a disc round the point: base size m = (0.4 to 0.5) x
// `reach`, at a distance of 0.5m to m, puff size m / 3.
CBillboard* SpawnSmokeRiseAround(const D3DXVECTOR3& point, float reach, D3DCOLOR colour, float rise, float aspect,
                                 double delay = 0);
// A flame shooting up and thinning out to `spread`, with eight sparks thrown up and falling.
void SpawnFlameBurst(const D3DXVECTOR3& point, float size, float spread, double life);

// 2503, 20200 and 13817 (the last hands the storm back).
CEffect* CreateFireStorm(const EffectRequest& request);

void RegisterFireStormEffects();

}  // namespace efEffect
