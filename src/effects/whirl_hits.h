// The whirling hits: spinning weapon attacks and rising blows. A rotate attack turns two
// translucent funnels round a rotating slash hit and throws hit streaks from its centre every
// tenth of a second; a rotate blow raises a column of wind swirls over two turning ring walls
// and sprays spark needles in its first half. Their creators add ground rings, a second attack,
// a thunder beam, running bolts or rising streaks, and their cues.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Logic only: the funnels and the rotate hit it makes run by themselves.
class CRotateAttack : public CSpellEffect {
 public:
  CRotateAttack(const D3DXVECTOR3& position, D3DCOLOR streakColour, D3DCOLOR coneColour, D3DCOLOR hitColour,
                double life, float size, float hitSize);
  // Twelve hit streaks from the centre every 0.1 s; false once the clock reaches life - 0.3 s.
  bool Update(double step) override;

  double life;
  float size;
  D3DCOLOR streakColour;
};

// A double-sided funnel (wide at the top, clear at its rim) of (width, height, width) that
// turns from 0 to `endAngle` over its life. Null when it cannot be made.
CEffectModel* SpawnSpinCone(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height, float endAngle,
                            double life);

// Logic only: the ring walls, ring models and smoke it makes run by themselves.
class CRotateBlow : public CSpellEffect {
 public:
  // blue: the blue colouring, else red.
  CRotateBlow(const D3DXVECTOR3& position, bool blue, double life, float size, float height);
  // Wind swirls climbing from 1 to 1 + 2 x height over the life, spark needles in the first
  // half; false once the clock reaches life - 0.3 s.
  bool Update(double step) override;

  double life;
  float size;
  float height;
  D3DCOLOR colour;
  bool blue;
};

// 13786 and 20070: the ring pair and the wide ring, one rotate attack and its cues.
CEffect* CreateRotateAttack(const EffectRequest& request);

void RegisterWhirlHitEffects();

}  // namespace efEffect
