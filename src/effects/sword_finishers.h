// The sword finishers: sword skill 04 raises a pillar of light with glowing discs at its foot
// and pulses six flattening cones up it while smoke boils round it; sword skill 05 winds a
// double spiral of smoke outwards from a point. Their creators stage them with rings, skill
// hits, a rotate attack, ring models, a smoke crown and spark needles.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CSwordSkill04 : public CSpellEffect {
 public:
  // Builds the pillar and its discs at once and plays eight cues.
  CSwordSkill04(float size, const D3DXVECTOR3& point);
  // A cone every 0.1 s, ending at once with the sixth; smoke every 0.01 s before that.
  bool Update(double step) override;

  double life = 1.0;
  D3DXVECTOR3 point;
  float size;
  int conesDone = 0;
};

class CSwordSkill05 : public CSpellEffect {
 public:
  CSwordSkill05(float radius, float puffSize, const D3DXVECTOR3& point, float turns);
  // A pair of opposite puffs every 0.01 / turns s, widening from R / 2 to R over its life.
  bool Update(double step) override;

  double life = 1.0;
  D3DXVECTOR3 point;
  float radius;
  float puffSize;
  float turns;
  int puffsDone = 0;
};

// Rings, a rotate attack, sword skill 05 of two turns, six ring models and ten cues.
void CreateSwordSkill05Burst(const D3DXVECTOR3& point, float s);

void RegisterSwordFinisherEffects();

}  // namespace efEffect
