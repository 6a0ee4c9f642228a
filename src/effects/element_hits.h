// The element hits: short bursts of stock hit pieces that mark a fire, water or blast hit
// (flashes, sparks, streaks, rings, embers, bubbles, an explosion cloud). Nothing stays
// alive but the pieces.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Twenty smoke pieces at q of size (0.8 to 1.2) × a, life `life`, starting `startTime` − 0.4
// on their clocks.
void SpawnEmberRing(const D3DXVECTOR3& q, float a, double startTime, double life);
// Twenty pieces flying out from p by (1.2 to 1.8) × `reach`; their size is absolute
// (0.28 to 0.42, the second ten half that) whatever the reach; starts spread over 0.07 s.
void SpawnEmberSparks(const D3DXVECTOR3& p, float reach, const char* texture = "ball_02",
                      D3DCOLOR colour = 0xA0C85032u);

void RegisterElementHitEffects();

}  // namespace efEffect
