// Short-lived point lights round a spell's impact, and the timed field fade. A light fades
// in, holds while its auto light waits, and fades out from whatever level it reached; the
// scene renderers put the effect light list on the device before they draw lit geometry.
// All three classes live in layer 16: updated, never drawn.
#pragma once

#include <cstdint>

#include "effects/spell_effect.h"
#include "framework/effect/easing.h"

namespace efEffect {

class CAutoLight;

class CLight : public CEffectLight {
 public:
  // A point light of that colour at the position, dark (largest attenuations) until its
  // first level is applied; appends itself to the effect light list.
  CLight(const D3DXVECTOR3& position, const float colour[4], easing_t curve, double fadeIn, float peak);
  ~CLight() override;
  bool Update(double step) override;

  float peak = 0;
  float factor = 1.0f;
  float level = 0;
  double fadeIn = 0;
  double fadeOut = 0;
  std::uint8_t fadingOut = 0;
  easing_t curve = nullptr;
  CAutoLight* timer = nullptr;  // the auto light that drives it, while it lives
};

class CAutoLight : public CSpellEffect {
 public:
  CAutoLight(double fadeOutStart, double fadeOut);
  ~CAutoLight() override;
  bool Update(double step) override;

  CLight* light = nullptr;
  double fadeOutStart;
  double fadeOut;
};

class CFieldFade : public CSpellEffect {
 public:
  CFieldFade(double duration, float level, double delay);
  bool Update(double step) override;
  // The level the fade has reached (start level towards the target).
  float Level() const;

  double duration;
  double delay;
  float startLevel = 1.0f;
  float targetLevel;
};

// A light that fades in over fadeIn, holds for `hold` and fades out over fadeOut; returns
// its timer, or null when the light could not be made.
CAutoLight* SpawnAutoLight(const D3DXVECTOR3& position, const float colour[4], float intensity, double fadeIn,
                           double hold, double fadeOut);
// Null without creating anything when the duration and the delay are both 0.
CFieldFade* SpawnFieldFade(double duration, float level, double delay);

}  // namespace efEffect
