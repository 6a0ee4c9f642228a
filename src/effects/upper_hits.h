// The upper hits: a rising or falling strike that leaves a chain of twinkle bursts along its
// swing and sprays sparks, and the creators that combine it, or pieces like it, with ring
// flashes, smoke, stones and lightning: the spark fans, the stone burst, the smoke column
// with side sparks and the lightning burst.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CUpperHitEx : public CSpellEffect {
 public:
  // rising: up, with smoke, sparks flying up; warm: orange, else violet. Builds its opening
  // flash, smoke and sparks and plays its five cues.
  CUpperHitEx(const D3DXVECTOR3& position, bool rising, bool warm, float direction, float scale);
  bool Update(double step) override;

  float direction;
  float scale;
  unsigned ticks = 0;
  bool rising;
  bool warm;
};

void RegisterUpperHitEffects();

}  // namespace efEffect
