// Dark magic: dark and pale glows grow at a point while sixty motes stream into it; at 2 s of
// its clock the gathered power bursts once in a purple ring and a black hole at the centre,
// with, for the stronger forms, a shower of small black holes on a disc facing the camera and a
// flash. The controller stays in the effect table and ends with its burst.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CDarkMagic : public CSpellEffect {
 public:
  // strong: two more cues at the burst; holeCount small holes in the burst; flash: a flash,
  // three more cues at the burst and one at once.
  CDarkMagic(float size, const D3DXVECTOR3& point, bool strong, int holeCount, bool flash);
  // Waits for the burst time, bursts and returns false.
  bool Update(double step) override;

  double burstTime = 2.0;
  D3DXVECTOR3 point;
  float size;
  bool strong;
  int holeCount;
  bool flash;
};

// An offset on the disc through the origin that faces the view direction V: (cos a, 0, sin a)
// turned from the up axis onto V, times `distance`.
D3DXVECTOR3 OffsetFacing(const D3DXVECTOR3& view, float a, float distance);

// 1500 (ring and central hole only), 1501 (sixteen small holes), 1502 (twenty and a flash).
CEffect* CreateDarkMagic(const EffectRequest& request);

void RegisterDarkMagicEffects();

}  // namespace efEffect
