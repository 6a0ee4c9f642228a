// The weapon-skill slash: a bright streak drawn across the hit point in the plane of the
// screen at the request's angle, with facing ring models, hit flashes and hit streaks, in
// three strengths. The stronger strengths add an element burst (a spiral of smoke puffs for
// the plain slash, ice shards, running bolts) and the strongest expanding rings. Angles are
// in degrees; 0 points up the screen, 90 along its x axis; a negative mirror value mirrors.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// reach: how far the streaks fly either side (a share of the slash vector); burst: the
// element burst's radius (0: none).
struct SlashStrength {
  float reach;
  float burst;
  bool big;
  bool loud;
};
// The strengths 1 to 3 at scale s.
SlashStrength WeaponSlashStrength(int strength, float s);

// The slash vector of angle A (degrees) and mirror value d on the current camera, times 1.5 s.
D3DXVECTOR3 WeaponSlashVector(float A, float d, float s);
// The slash angle in degrees after the wrap of negative angles and the mirror.
float WeaponSlashAngle(float A, float d);

void CreateWeaponSlash(const D3DXVECTOR3& position, float s, float A, float d, const SlashStrength& k);
void CreateIceSlash(const D3DXVECTOR3& position, float s, float A, float d, const SlashStrength& k);
void CreateThunderSlash(const D3DXVECTOR3& position, float s, float A, float d, const SlashStrength& k);

void RegisterWeaponSlashEffects();

}  // namespace efEffect
