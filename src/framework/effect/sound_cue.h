// Sound cues of the effects ("ef073" and the like): played once by name from a fresh sound,
// at once or after a delay through a waiting effect. A name that has just started is held
// for 0.05 s of update steps, and requests for it meanwhile are dropped, so a burst of
// sparks plays its cue once. Loudness combines the caller's volume, the cue volume of the
// updating effect and the sound-effect level.
#pragma once

#include <string>

#include "framework/effect/effect.h"

class DSSound;

constexpr double kSoundCueHold = 0.05;

// 1 when handled (played, waiting, held or silent), 0 when the waiting effect could not be
// made, else the sound creation's failure.
int PlaySoundCue(const char* name, int volume, double delay);
// Told of every cue asked for, before it is played or held (the effect harness of the
// tests records them); null by default.
extern void (*g_soundCueObserver)(const char* name, int volume, double delay);
// False while the name is held; else holds it for 0.05 s.
bool TryHoldSoundCue(const char* name);
void UpdateSoundCueHolds(double step);
void ClearSoundCueHolds();
bool IsSoundCueHeld(const char* name);

// The attenuation of a cue: the sound-effect level's attenuation scaled by
// volume x cue volume / 100 percent, as every sound of the engine converts levels.
LONG SoundCueAttenuation(int volume, int cueVolume, int soundEffectLevel);

// A delayed cue: waits in the effect table and plays at its first update.
class CSoundEffect : public CEffect {
 public:
  CSoundEffect(const char* name, int volume, double delay);
  bool Update(double step) override;

  std::string name;
  int volume;
};

// Fading sounds (the update pass moves them; the reset releases them).
struct SoundFade {
  DSSound* sound = nullptr;  // one reference
  double endTime = 0, elapsed = 0;
  LONG fullVolume = 0, currentVolume = 0, startVolume = 0, endVolume = 0;
  double fadeInTime = 0, fadeOutStart = 0;
};
void AddSoundFade(const SoundFade& fade);
void UpdateSoundFades(double step);
void ClearSoundFades();
std::size_t SoundFadeCount();
