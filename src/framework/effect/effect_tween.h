// Tween functions of the effects' animation channels, the keyed effect camera tween that
// the update pass advances, the effect light list and the shared effect resources record.
//
// A tween computes a value from its start value, the channel's age and life time, an easing
// curve and the channel's parameters; the result tells whether the channel still runs.
#pragma once

#include <array>
#include <vector>

#include "framework/effect/easing.h"
#include "platform/gpu/d3dx_math.h"

class CEffect;

using velmora::easing::easing_t;

template <class T>
using TweenFunction = bool (*)(T* out, const T* start, double time, double duration, easing_t ease, const void* p1,
                               const void* p2);

// Marks an unused channel: out stays as it is.
template <class T>
bool TweenNone(T*, const T*, double, double, easing_t, const void*, const void*) {
  return true;
}

bool TweenFloat(float* out, const float* start, double time, double duration, easing_t ease, const void* p1,
                const void* p2);
bool TweenFloatRate(float* out, const float* start, double time, double duration, easing_t ease, const void* p1,
                    const void* p2);
// Rises to full over the first p1 of the life, holds until p2, falls to 0 at the end.
bool TweenFloatEnvelope(float* out, const float* start, double time, double duration, easing_t ease, const void* p1,
                        const void* p2);
bool TweenVec2(D3DXVECTOR2* out, const D3DXVECTOR2* start, double time, double duration, easing_t ease,
               const void* p1, const void* p2);
bool TweenVec3(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
               const void* p1, const void* p2);
// start + s p1 + 0.5 s^2 p2 with s = ease(age): velocity p1, acceleration p2.
bool TweenVec3Ballistic(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
                        const void* p1, const void* p2);
bool TweenVec3Rate(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
                   const void* p1, const void* p2);
// Two quadratic pieces from start over the raised midpoint to p1 (midpoint offset p2);
// runs until the point comes back to the ground (y <= 0).
bool TweenVec3Arc(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
                  const void* p1, const void* p2);
// 70 % of the way (x, z of p1) in a hop of height p1.y, the rest in a hop of half height.
bool TweenVec3Hop(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double duration, easing_t ease,
                  const void* p1, const void* p2);
bool TweenVec4(D3DXVECTOR4* out, const D3DXVECTOR4* start, double time, double duration, easing_t ease,
               const void* p1, const void* p2);
bool TweenVec4Rate(D3DXVECTOR4* out, const D3DXVECTOR4* start, double time, double duration, easing_t ease,
                   const void* p1, const void* p2);

// The effect camera tween.
using EffectCameraKey = std::array<float, 14>;
struct EffectCameraTween {
  std::vector<EffectCameraKey> keys;
  std::vector<double> times;  // one per key, rising from 0 to 1
  double total = 0;           // 0 selects the last key
  EffectCameraKey sampled{};
  double duration = 0;        // 0: not running
  double elapsed = 0;
  easing_t ease = nullptr;
  int users = 0;
};
extern EffectCameraTween g_effectCameraTween;

void SampleEffectCameraKeys(EffectCameraKey* out, double t);
// Once per update pass while the duration is not 0.
void AdvanceEffectCameraTween(double step);
void ResetEffectCameraTween();
void AddEffectCameraUser();
// At 0 users the keys are emptied and the total set to 0.
void ReleaseEffectCameraUser();

// Lights the effect view sets on the device, in insertion order.
extern std::vector<CEffect*> g_effectLights;
void RemoveEffectLight(CEffect* light);

// The shared effect resources (effect_view.h).
struct CEffectResources;
CEffectResources* GetEffectResources();
