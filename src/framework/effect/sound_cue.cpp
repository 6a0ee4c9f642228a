/*
 * Plays effect cues by name, drops repeats while a name is held, and moves the volume of fading
 * sounds. PlaySoundCue starts a cue at once or leaves it to a CSoundEffect, which makes the hold
 * check itself when it finally plays. The hold map and the fade list are shared by the functions
 * here and advance only when their update functions are given a step.
 */
#include "framework/effect/sound_cue.h"

#include <algorithm>
#include <list>
#include <map>
#include <new>

#include "core/audio/direct_sound.h"
#include "core/audio/sound_cache.h"
#include "core/files/resource_path.h"
#include "core/settings.h"

namespace {

std::map<std::string, double>& Holds() {
  static std::map<std::string, double> holds;
  return holds;
}

std::list<SoundFade>& Fades() {
  static std::list<SoundFade> fades;
  return fades;
}

constexpr DWORD kVolumeAndPan = 0xC0;

// Creates the cue's sound at the attenuation and plays it once.
int StartCue(const char* name, LONG attenuation) {
  if (!g_directSound) return E_FAIL;
  DSSound* sound = nullptr;
  HRESULT hr = g_directSound->CreateWaveBuffer(GetResourcePath(14, name), &sound, kVolumeAndPan, 0, 1.0f);
  // A success code without a sound becomes E_FAIL, so success here means there is a sound to play.
  if (FAILED(hr) || !sound) return FAILED(hr) ? hr : E_FAIL;
  sound->SetVolume(attenuation);
  sound->PlayAndDelete();
  return hr;
}

}  // namespace

LONG SoundCueAttenuation(int volume, int cueVolume, int soundEffectLevel) {
  // Integer division drops the fraction: volume 33 with cue volume 50 gives 16 percent. A level of
  // 7000 then goes into the scaling as -3000 with the factor 0.16.
  const int percent = volume * cueVolume / 100;
  return velmora::sound::scale_volume(std::clamp(soundEffectLevel, 0, 10000) - 10000, percent / 100.0);
}

bool TryHoldSoundCue(const char* name) {
  // emplace leaves an existing entry alone, so a refused request does not lengthen the hold.
  auto [it, added] = Holds().emplace(name ? name : "", kSoundCueHold);
  return added;
}

bool IsSoundCueHeld(const char* name) { return Holds().contains(name ? name : ""); }

void UpdateSoundCueHolds(double step) {
  auto& holds = Holds();
  for (auto it = holds.begin(); it != holds.end();) {
    it->second -= step;
    it = it->second <= 0 ? holds.erase(it) : std::next(it);
  }
}

void ClearSoundCueHolds() { Holds().clear(); }

void (*g_soundCueObserver)(const char* name, int volume, double delay) = nullptr;

int PlaySoundCue(const char* name, int volume, double delay) {
  if (!name) return 1;
  if (g_soundCueObserver) g_soundCueObserver(name, volume, delay);
  // A delayed cue takes no hold yet; its name stays free for other requests until the waiting
  // effect plays.
  if (delay > 0) {
    auto* effect = new (std::nothrow) CSoundEffect(name, volume, delay);
    return effect ? 1 : 0;
  }
  // The hold comes before the volume check, so a muted cue holds its name too.
  if (!TryHoldSoundCue(name)) return 1;
  if (g_SoundEffectLevel == 0 || g_effectCueVolume == 0) return 1;
  return StartCue(name, SoundCueAttenuation(volume, g_effectCueVolume, g_SoundEffectLevel));
}

CSoundEffect::CSoundEffect(const char* n, int v, double delay) : CEffect(16, -delay, 1), name(n), volume(v) {}

bool CSoundEffect::Update(double) {
  if (!TryHoldSoundCue(name.c_str())) return false;
  if (g_SoundEffectLevel == 0) return false;
  StartCue(name.c_str(), SoundCueAttenuation(volume, cueVolume, g_SoundEffectLevel));
  return false;
}

void AddSoundFade(const SoundFade& fade) {
  // The list owns a reference of its own, given back when the fade ends or the list is cleared;
  // the caller's reference is untouched.
  if (fade.sound) fade.sound->AddRef();
  Fades().push_back(fade);
}

void UpdateSoundFades(double step) {
  auto& fades = Fades();
  for (auto it = fades.begin(); it != fades.end();) {
    SoundFade& f = *it;
    f.elapsed += step;
    // Expired fades leave before the ramps, so elapsed stays below endTime in the code that
    // follows.
    if (f.elapsed >= f.endTime) {
      if (f.sound) f.sound->Release();
      it = fades.erase(it);
      continue;
    }
    LONG volume = f.currentVolume;
    if (f.fadeInTime > 0 && f.fullVolume != f.startVolume) {
      if (f.elapsed < f.fadeInTime) {
        // From -4000 to 0 over 2 s, an elapsed time of 0.5 s gives -4000 + 4000 * 0.5 / 2 = -3000.
        volume = f.startVolume + static_cast<LONG>((f.fullVolume - f.startVolume) * f.elapsed / f.fadeInTime);
      } else {
        volume = f.fullVolume;
        // Levelling the start volume and zeroing the time keeps later steps out of this block.
        f.startVolume = f.fullVolume;
        f.fadeInTime = 0;
      }
    }
    // Runs after the fade-in, so it wins where both overlap. The divisor is positive because
    // fadeOutStart < elapsed < endTime. From 0 to -6000 between 3 s and 5 s, elapsed 4 s gives
    // -3000.
    if (f.fadeOutStart > 0 && f.fadeOutStart < f.elapsed && f.endVolume != f.fullVolume)
      volume = f.fullVolume + static_cast<LONG>((f.elapsed - f.fadeOutStart) / (f.endTime - f.fadeOutStart) *
                                                (f.endVolume - f.fullVolume));
    if (volume != f.currentVolume) {
      f.currentVolume = volume;
      if (f.sound) f.sound->SetVolume(volume);
    }
    ++it;
  }
}

void ClearSoundFades() {
  for (SoundFade& f : Fades())
    if (f.sound) f.sound->Release();
  Fades().clear();
}

std::size_t SoundFadeCount() { return Fades().size(); }
