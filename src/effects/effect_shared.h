// The angles, the up axis and the cue helper that the effect files share.
#pragma once

#include <initializer_list>

#include "framework/effect/sound_cue.h"
#include "platform/gpu/d3dx_math.h"

namespace efEffect {

inline constexpr float kPi = D3DX_PI;
inline constexpr float kTwoPi = 2 * D3DX_PI;
inline constexpr float kDegree = D3DX_PI / 180;
inline const D3DXVECTOR3 kUp{0, 1, 0};

// Plays the named cue at full volume, at once or `delay` seconds later.
inline void Cue(const char* name, double delay = 0) { PlaySoundCue(name, 100, delay); }
// Plays each named cue at full volume, at once or `delay` seconds later.
inline void Cues(std::initializer_list<const char*> names, double delay = 0) {
  for (const char* name : names) PlaySoundCue(name, 100, delay);
}

}  // namespace efEffect
