// The lightning skills: the sword skill (three funnel pulses ahead of the attacker, rising
// streaks along the blade line and, in its lightning form, three arcs struck at 0.1 s) and the
// lightning pillar (a scrolling beam, stacked glows and four vertical bolts for 1.3 s, with
// rings and nine widening funnels, warm or cool, possibly after a delay).
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// The flash curve of the pillar pieces: opens over the first 5 % of the life, holds to 70 %,
// closes linearly to the end.
float EaseFlash(double x);

// A pillar of light standing on the point for `life` (a beam `w` / 4 wide and 40 high,
// streaming upwards, that turns to face the camera) with three flat discs of w, 1.2w and 1.44w
// at its foot, all flashing open and shut; every piece starts `delay` late.
void SpawnLightPillar(const D3DXVECTOR3& point, float w, const char* beamTexture, D3DCOLOR discs, double life,
                      double delay, bool depthTest);
// One funnel pulse up the pillar: a double-sided funnel of "effect09" turned at random that
// flattens from (0.3w, 1.2w, 0.3w) to (w, 0.3w, w) while turning by pi / 10 over 0.4 s.
void SpawnPillarFunnel(const D3DXVECTOR3& point, float w, D3DCOLOR colour, bool depthTest);

class CSwordSkill : public CSpellEffect {
 public:
  // `angle` is the heading in radians; the blade centre lies `size` ahead of the position.
  CSwordSkill(const D3DXVECTOR3& position, float angle, bool lightning, float size, float height);
  bool Update(double step) override;

  float size;
  float height;
  float angle;
  bool lightning;
  int pulses = 0;
};

class CVodizSkill7 : public CSpellEffect {
 public:
  // Builds the pillar at once, its pieces waiting out `delay`; the caller sets the effect's
  // own clock to -delay.
  CVodizSkill7(const D3DXVECTOR3& position, bool cool, double delay, float size);
  // Ends with the ninth funnel.
  bool Update(double step) override;

  double life = 1.3;
  float size;
  bool cool;
  int funnels = 0;
  bool depthTest = false;
};

void RegisterLightningSkillEffects();

}  // namespace efEffect
