// The clouds that show a unit's bad condition: poison and pink clouds (smoke puffs, then
// rising bubbles), dense bubble bursts, the item-failure and grey smoke, the blindness cloud
// repeated ten times, the wind spindle, the thunder ball, and the single rising bubble.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Smoke bursts around a point every 0.04 s for 0.6 s, then one rising bubble a tick until
// 1.2 s.
class CBatPoison : public CSpellEffect {
 public:
  CBatPoison(float size, float heightFactor, const D3DXVECTOR3& point, D3DCOLOR smokeColour, D3DCOLOR bubbleColour);
  bool Update(double step) override;

  D3DXVECTOR3 point;
  float size;
  float heightFactor;
  D3DCOLOR smokeColour;
  D3DCOLOR bubbleColour;
  int bubbleLayer = 5;
};

// Smoke bursts around a point every 0.02 s for 1.2 s; plays its cues when made.
class CBatFailItem : public CSpellEffect {
 public:
  CBatFailItem(float size, float heightFactor, const D3DXVECTOR3& point, D3DCOLOR smokeColour);
  bool Update(double step) override;

  D3DXVECTOR3 point;
  float size;
  float heightFactor;
  D3DCOLOR smokeColour;
};

// Ten status clouds without bubbles: the first with the first update, then one at each tenth
// of a second of its clock, at most one per update.
class CBatBlind : public CSpellEffect {
 public:
  CBatBlind(float size, const D3DXVECTOR3& point);
  bool Update(double step) override;

  D3DXVECTOR3 point;
  float size;
  D3DCOLOR colour = 0xA0C86432u;
  int burstsMade = 0;
};

// The animation every bubble of these clouds plays: four cells of a 2 x 2 sheet over `cycle`
// seconds, holding the last.
SSpriteAnim BubbleAnimation(double cycle, easing_t ease);

// Thirty thin sparks rising from a disc of radius R, the i-th starting 0.01 i + delay late.
void SpawnPoisonSparks(const D3DXVECTOR3& point, float radius, double delay);
// `bubbles` bubbles spreading from the centre outwards, smoke puffs and four smoke emitters
// that emit over their last 0.2 s.
void SpawnStatusCloud(const D3DXVECTOR3& point, D3DCOLOR colour, float radius, int bubbles);
// One flat wind piece circling Q at radius rho, four turns a second, from azimuth phi.
CPrimitive* SpawnWindSpiralPiece(float rho, float phi, double life, const D3DXVECTOR3& at, float startSize,
                                 float endSize);

// The sideways wobble of a rising bubble: start + e (end - start) + sin(3 pi f) (0.2 + 0.8 f)
// offset, f = age / life; p1 = end, p2 = offset.
bool TweenVec3RisingWobble(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double life, easing_t ease,
                           const void* p1, const void* p2);

void RegisterConditionCloudEffects();

}  // namespace efEffect
