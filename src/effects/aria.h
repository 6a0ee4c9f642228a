// The aria round a chanting or charging unit: thin vertical lines of light keep appearing
// round it and shrink away, and while it is active a ring spreads from its feet every 0.2 s.
// The dispatcher hands it to its caller, who moves it with the unit, scales it, dims it,
// stops its rings and lets it run out at the end of its life.
#pragma once

#include <cstdint>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CAria : public CSpellEffect {
 public:
  // The position is kept one unit nearer the camera (lower z); plays "ef805".
  CAria(const D3DXVECTOR3& position, D3DCOLOR colour1, D3DCOLOR colour2, D3DCOLOR colour3, double life, float size);
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  // The size of the pieces made from now on, as a factor of the size given at construction.
  void SetScale(float factor) override { sizeFactor = factor; }
  // The alpha (0 to 255) of the pieces made from now on.
  void SetAlpha(unsigned value) override { alpha = static_cast<std::int32_t>(value > 255 ? 255 : value); }
  // Rings on (first value not 0) or off; answers the new state.
  int SetFlag(int on, int) override {
    active = on != 0 ? 1 : 0;
    return active;
  }
  bool Update(double step) override;

  double life;
  float baseSize;
  float sizeFactor = 1.0f;
  D3DCOLOR colour1, colour2, colour3;  // RGB
  std::int32_t alpha = 255;
  std::uint8_t active = 1;
};

// Effects 1001 and 13746: an aria at the position, size `scale`, life `param2` (1.2 s for
// 0), colours by `param1`; handed back to the caller.
CEffect* CreateAria(const EffectRequest& request);

}  // namespace efEffect
