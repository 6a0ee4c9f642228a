// The healing effects: crosses or glowing balls spiral up around a unit; in cross mode a
// burst of crosses and a run of star sparkles follow. The simple heal is a short shower of
// crosses that its keeper moves with the unit and ends.
#pragma once

#include <cstdint>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CHeal : public CSpellEffect {
 public:
  // `colour` with its alpha; `crossMode` adds the burst and the sparkle phase.
  CHeal(const D3DXVECTOR3& position, float scale, float spread, D3DCOLOR colour, bool crossMode, int sparkleCount);
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  // The stop switch: 0 stops the effect at its next update, any other value clears the stop.
  void SetAlpha(unsigned value) override { stopped = value == 0; }
  bool Update(double step) override;

  int phase = 0;  // 0 the spiral, 1 the sparkles
  float spread, scale;
  D3DCOLOR colour, colourRGB;
  int alpha;
  bool cue = true;
  int sparkleCount, sparklesMade = 0;
  bool crossMode;
  bool stopped = false;

 private:
  void SpiralPair(double t, double dt, int i);
  void Burst();
};

// Owned by its caller, which updates, moves, stops and deletes it.
class CSimpleHeal : public CEffect {
 public:
  CSimpleHeal(const D3DXVECTOR3& position, float scale);
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  // The stop switch: 0 stops the effect at its next update, any other value clears the stop.
  void SetAlpha(unsigned value) override { stopped = value == 0; }
  bool Update(double step) override;

  float scale;
  D3DCOLOR colourRGB = 0x005050F0u;
  int alpha = 200;
  int sparkleCount = 2, sparklesMade = 0;
  bool stopped = false;
};

// Two star sparkles scattered around `centre` (one step of the sparkle phase).
void SpawnHealSparkles(const D3DXVECTOR3& centre, float spread, float scale, D3DCOLOR colour);

CEffect* CreateHeal(const EffectRequest& request);         // 2000
CEffect* CreateHeal2(const EffectRequest& request);        // 2001
CEffect* CreateHealSpiral(const EffectRequest& request);   // 507
CEffect* CreateHealSpiral2(const EffectRequest& request);  // 508
CEffect* CreateSimpleHeal(const EffectRequest& request);   // 30010 (returned)

}  // namespace efEffect
