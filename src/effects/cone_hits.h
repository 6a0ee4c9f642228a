// The cone hits: skill hit 10 (a stream of cones, rings, wind swirls and sparks driven along a
// thrust for 0.35 s), the cone burst (an upright cylinder collapsing into a wide disc), skill
// hit 1 (spinning cones opening towards the camera with a star of blades) and the machine
// gun's shot (a muzzle flash and a bullet, with a growing rectangle along its path that the
// requester reads). Every piece stays where the request placed it.
#pragma once

#include <initializer_list>
#include <vector>

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Cues at volume 100, each `delay` seconds late.
void PlaySkillCues(std::initializer_list<const char*> names, double delay = 0);
// A model's alpha (EaseLinear): in over the first `in` of its life, out from `out`.
void FadeModel(CEffectModel* model, float in, float out);

class CSkillHit10 : public CSpellEffect {
 public:
  // Builds the two opening cones and plays its five cues; `direction` is of unit length.
  // A caller may then set a negative clock to delay the stream.
  CSkillHit10(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size);
  bool Update(double step) override;

  D3DXVECTOR3 direction;
  float reach;  // 12 x size: how far the stream advances, and the scale of its pieces
  float size;
};

// A spark flying out from the centre a random way, a distance of 0.8 to 1.2 times `distance`;
// alpha 128 to 254 over the colour's RGB. Null when it could not be entered.
CBillboard* SpawnSkillSpark(const D3DXVECTOR3& centre, D3DCOLOR colour, float distance, float size, bool depthTest,
                            double life);

void CreateSkillBurst(const D3DXVECTOR3& position, float s);
void CreateSkillBurstRings(const D3DXVECTOR3& position, float s);
void CreateSkillHit10(const D3DXVECTOR3& position, float s, double delay);
void CreateSkillHit10Rings(const D3DXVECTOR3& position, float s);
void CreateSkillHit10Circle(const D3DXVECTOR3& position, float s);

class CSkillHit1 : public CSpellEffect {
 public:
  // R = 7 k; from k 2.5 on, a facing ring model is made at once.
  CSkillHit1(const D3DXVECTOR3& position, float k);
  // Builds the burst on the first call and ends.
  bool Update(double step) override;

  float radius;
  D3DCOLOR colour = 0xC8C83232u;
  D3DCOLOR sparkColour = 0xC86432u;
};

void CreateSkillHit1(const D3DXVECTOR3& position, float s);

// One shot: kept by its requester (not in the effect table). Its rectangle widens from nothing
// to `reach` towards `side` over its life; a negative start time delays the rectangle only.
class CMachineGun : public CSpellEffect {
 public:
  CMachineGun(const D3DXVECTOR3& position, float reach, double life, double startTime, float side, float thickness);
  bool Update(double step) override;
  // The middle 60 % of the rectangle's height, on the half towards the shot's side.
  void GetOutlineRects(std::vector<float>* out) const override;

  double life;
  float side;
  Carrier billboard;
};

CEffect* CreateMachineGun(const EffectRequest& request);

void RegisterConeHitEffects();

}  // namespace efEffect
