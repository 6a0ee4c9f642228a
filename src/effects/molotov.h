// The fire bomb: for half a second a burst on the ground billows smoke, throws hopping flames
// and, in its stronger forms, raises two short flame columns with ground rings. Also the
// smoke piece: a drifting, growing puff that the slashes and the element hits throw.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CMolotov : public CSpellEffect {
 public:
  // A column size of 0 raises no flame column.
  CMolotov(const D3DXVECTOR3& position, float flameSize, float spread, int flameCount, double flamePeriod,
           double flameLife, float smokeSize, float columnSize);
  bool Update(double step) override;

  float smokeSize;
  float columnSize;
  int columnsMade = 0;
  double flamePeriod;
  double flameLife;
  float flameSize;
  float spread;
  int flamesMade = 0;
  int flameCount;
  D3DCOLOR smokeColour = 0xA0C85032u;
  D3DCOLOR flameColour = 0xC8F0321Fu;
  bool smokeOnLayer3 = false;
};

// One smoke piece of life `life` starting at local time `startTime` (negative: later), with
// an optional drift added to its throw; its clock group and pass mask are 1. Null when it
// cannot be made.
CBillboard* SpawnSmokePiece(const D3DXVECTOR3* drift, bool depthTest, double life, double startTime,
                            const D3DXVECTOR3& position, D3DCOLOR colour, float size);

void RegisterMolotovEffects();

}  // namespace efEffect
