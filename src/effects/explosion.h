// The explosion: a ring wave on the ground, bright glows, six coloured domes that swell with
// scrolling flame textures (two dark ones behind on layer 2), a ground circle, three twisting
// flame pillars, a flash and a facing ring, then for 0.75 s a pair of wind swirls every tenth
// of a second. The controller belongs to the effect table and ends by itself.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CExplosion : public CSpellEffect {
 public:
  // Builds the domes, the circle, the pillars, the flash and the facing ring; plays its cues.
  CExplosion(float size, const D3DXVECTOR3& point);
  // A pair of swirls per tenth of a second of the clock; false from 0.75 s on.
  bool Update(double step) override;

  D3DXVECTOR3 point;
  float size;
  int playCues = 1;
};

// A dome (a band of a sphere over 0.6 pi) swelling to `size` with "effect06" scrolling up it,
// fading towards its lower edge; null when it cannot be made.
CEffectModel* SpawnExplosionDome(const D3DXVECTOR3& point, D3DCOLOR colour, float size, int layer, double life);

// 2512 and 20142: the ring wave and glows, then the controller (which the dispatcher keeps to
// the effect table).
CEffect* CreateExplosion(const EffectRequest& request);

void RegisterExplosionEffects();

}  // namespace efEffect
