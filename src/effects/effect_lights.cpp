/*
 * Runs point lights and a field fade from their effect clocks. A light and its auto light are
 * separate effects that point at each other: the light turns its clock into a level and a range,
 * and the auto light switches it to fading out, then ends. Either may be destroyed first, because
 * each destructor clears the other's pointer.
 */
#include "effects/effect_lights.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "effects/spawn_helpers.h"
#include "framework/effect/effect_tween.h"

namespace efEffect {

CLight::CLight(const D3DXVECTOR3& at, const float colour[4], easing_t curve_, double fadeIn_, float peak_)
    : CEffectLight(16), peak(peak_), fadeIn(fadeIn_), curve(curve_) {
  const D3DCOLORVALUE c{colour[0], colour[1], colour[2], colour[3]};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = light.Specular = light.Ambient = c;
  light.Position = {at.x, at.y, at.z};
  light.Direction = {0, 0, 0};
  light.Range = 0;
  light.Falloff = 1.0f;
  light.Attenuation0 = light.Attenuation1 = light.Attenuation2 = FLT_MAX;
  light.Theta = light.Phi = 0;
  position = at;
  g_effectLights.push_back(this);
}

CLight::~CLight() {
  if (timer) timer->light = nullptr;
}

bool CLight::Update(double) {
  const double t = time;
  level = 0;
  if (fadeOut > 0 || fadingOut) {
    // A fade-out of no length ends the light as soon as it starts, rather than leaving it
    // lit for ever.
    if (t > fadeOut) return fadingOut == 0;
    level = fadeOut > 0 ? static_cast<float>(1 - std::min(t / fadeOut, 1.0)) : 0.0f;
  } else {
    if (fadeIn == 0) return true;
    level = static_cast<float>(std::min(t / fadeIn, 1.0));
  }
  const float eased = curve ? curve(level) : level;
  SetLightRange(&light, eased * peak, factor);
  return true;
}

CAutoLight::CAutoLight(double start, double out) : CSpellEffect(16, 0.0), fadeOutStart(start), fadeOut(out) {}

CAutoLight::~CAutoLight() {
  if (light) light->timer = nullptr;
}

bool CAutoLight::Update(double) {
  if (time < fadeOutStart) return true;
  if (light) {
    light->fadeOut = fadeOut;
    light->fadingOut = 1;
    // Starts the fade-out clock where its level equals the present one, so brightness does not
    // jump: level 0.25 with a 2 s fade-out starts at 1.5 s, and 1 - 1.5 / 2 is 0.25 again.
    light->time = (1 - light->level) * fadeOut;
  }
  return false;
}

CFieldFade::CFieldFade(double d, float level, double wait)
    : CSpellEffect(16, 0.0), duration(d), delay(wait), targetLevel(level) {}

bool CFieldFade::Update(double) {
  if (time < delay) return true;
  if (duration == 0) return false;
  return std::min((time - delay) / duration, 1.0) < 1;
}

float CFieldFade::Level() const {
  if (time < delay) return startLevel;
  // A zero duration jumps to the target and avoids dividing by zero. From 1 to 0.2 over 2 s after
  // a 1 s delay, time 2 gives 0.6.
  const double p = duration > 0 ? std::min((time - delay) / duration, 1.0) : 1.0;
  return startLevel + static_cast<float>(p) * (targetLevel - startLevel);
}

CAutoLight* SpawnAutoLight(const D3DXVECTOR3& position, const float colour[4], float intensity, double fadeIn,
                           double hold, double fadeOut) {
  auto* timer = new (std::nothrow) CAutoLight(fadeIn + hold, fadeOut);
  if (!timer) return nullptr;
  auto* light = new (std::nothrow) CLight(position, colour, EaseLinear, fadeIn, intensity);
  if (!light) {
    // The timer is not yet linked or entered, so it is still owned here.
    delete timer;
    return nullptr;
  }
  // Both links are set before either effect is entered.
  timer->light = light;
  light->timer = timer;
  NoteEffect(light);
  NoteEffect(timer);
  return timer;
}

CFieldFade* SpawnFieldFade(double duration, float level, double delay) {
  // A zero duration with a delay still makes a fade, which waits and then ends.
  if (duration == 0 && delay == 0) return nullptr;
  return static_cast<CFieldFade*>(NoteEffect(new (std::nothrow) CFieldFade(duration, level, delay)));
}

}  // namespace efEffect
