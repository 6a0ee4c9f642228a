// The rotating slash hit: a spinning ring of light at a hit point. Two wide, flat cones turn
// in opposite directions for 0.6 s while wind swirls rise from the point for as long as the
// hit lasts. The spells' strongest arrow impacts and the skills' rotating blows make it.
#pragma once

#include "effects/spell_effect.h"
#include "framework/effect/effect_model.h"

namespace efEffect {

class CRotateHit : public CSpellEffect {
 public:
  // Builds the two cones (a cone whose mesh cannot be built is left out).
  CRotateHit(const D3DXVECTOR3& position, D3DCOLOR colour, double duration, float size);
  // A swirl every 0.025 s while the clock is below the duration.
  bool Update(double step) override;

  float size;
  D3DCOLOR colour;
  double duration;
};

// A rotate hit in the colour of four channels in [0, 1] (1 or more is 255, 0 or less is 0);
// null when it cannot be made.
CRotateHit* CreateRotateHitRGBA(const D3DXVECTOR3& position, float size, double duration, float r, float g, float b,
                                float a);
// The same from an ARGB colour split into its channels.
CRotateHit* SpawnRotateHit(const D3DXVECTOR3& position, float size, double duration, D3DCOLOR colour);
// A wide, flat cone at `at` for 0.6 s: from (0, 0.15, 0) x size to (spread, 0.15, spread) x
// size, turning at `turn` radians a second, the colour's rgb at alpha 255 at the top and 50 at
// the foot, fading in and out. Null when it cannot be made (or its mesh cannot be built).
CEffectModel* SpawnRotateCone(const D3DXVECTOR3& at, D3DCOLOR colour, float size, float spread, float turn);
// One swirl quad facing along `normal` ((0, 1, 0) when null); false when it was not made.
bool SpawnWindQuad(float rotation, D3DCOLOR colour, const D3DXVECTOR3* normal, double life,
                   const D3DXVECTOR3& position, float startSize, float endSize);

}  // namespace efEffect
