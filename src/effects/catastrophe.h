// The catastrophe: stones rain from the sky onto an area for about two seconds, each trailing
// smoke, and from 0.8 s on the area is struck by stone impacts (dust columns, rings, flying
// debris, pebbles and explosions) and sprite-sheet explosions. The catastrophe itself only
// schedules; when it goes it hands back the effect camera hold it took and brings the field
// back to full brightness.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/fire_projectiles.h"
#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CCatastrophe : public CSpellEffect {
 public:
  // Takes a hold on the effect camera and plays "ef147" and "ef148".
  CCatastrophe(const D3DXVECTOR3& position, float scale);
  // Releases its camera hold (once) and fades the field back in, however it ends.
  ~CCatastrophe() override;
  bool Update(double step) override;
  // The outline quad's screen rectangle, for as long as the quad exists.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier outline;  // 100 × 100, never drawn
  float scale;
  std::int32_t impacts = 0;  // its lowest bit picks a big impact
  bool holdsCamera = false;
};

// A stone falling onto its target from above and to the −x side, trailing smoke; it shares
// the fire balls' update (a trail puff every 0.025 s until the carrier's life is over).
class CCatasStone : public CFireBall {
 public:
  CCatasStone(const D3DXVECTOR3& target, double life, float distance, float size);
};

// A dust column, a ring, and either debris and an explosion (big) or pebbles and a second
// ring (small).
void SpawnStoneImpact(const D3DXVECTOR3& position, bool big, float size, float height, double life);
// Eight stones thrown out from round the centre and up; true.
bool SpawnStoneDebris(const D3DXVECTOR3& centre, float radius, float upSpeed, float size);
// Two sprite-sheet explosions at the point; `startElapsed` 0 or negative (a delay). True.
bool SpawnExplosionSprite(const D3DXVECTOR3& position, float size, double life, double startElapsed);

// Effects 2511 and 13718: a catastrophe under the point the camera looks at.
CEffect* CreateCatastrophe(const EffectRequest& request);

}  // namespace efEffect
