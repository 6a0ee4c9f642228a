/*
 * Plays the scenario's sound effects and fetches ahead those that a script's text names. Looping
 * sounds stay in g_kept, with the details needed to start them again, until they are stopped;
 * others are handed to PlayAndDelete and never enter the list. Stops and fades by name search
 * g_directSound instead, so they can also reach a named sound that plays once, and they hold
 * SoundLock meanwhile.
 */
#include "scenario/scenario_sounds.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <string_view>

#include "core/audio/direct_sound.h"
#include "core/audio/sound_prefetch.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "scenario/game_state.h"
#include "scenario/literal_arguments.h"
#include "scenario/voice_player.h"

namespace {

constexpr int kSoundPathKind = 14;  // "sound\%s", ".ogg" then ".wav"
std::list<KeptSound> g_kept;

// Linear in hundredths of a decibel: at level 10000, volume 100 gives 0 (full), 50 gives -5000 and
// 0 gives -10000 (silent).
LONG SoundAttenuation(int volume) {
  return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(volume) * g_SoundEffectLevel / 100 - 10000,
                                                 -10000, 0));
}

void DeleteSound(DSSound* sound) {
  sound->Destroy();
  delete sound;
}

}  // namespace

void PrefetchScenarioSound(const char* file) {
  if (g_SoundEffectLevel == 0 || !file || !*file) return;
  std::string path;
  {
    LogLinesKept quiet;  // a name the path refuses is refused by the play, in its own words
    path = GetResourcePath(kSoundPathKind, file);
  }
  PrefetchSound(path, 1.0f);
}

// A plain text search, so calls in branches that never run are found too. The arguments are read
// from just behind the opening bracket; a call whose first argument comes back empty is passed
// over.
void PrefetchScriptSounds(const std::string& source) {
  const std::string_view text(source);
  for (const std::string_view call : {std::string_view("_playsound("), std::string_view("_playvoice(")}) {
    for (std::size_t at = text.find(call); at != std::string_view::npos; at = text.find(call, at + 1)) {
      const std::string name = LiteralArguments(text, at + call.size()).front();
      if (name.empty()) continue;
      if (call == "_playsound(")
        PrefetchScenarioSound(name.c_str());
      else
        PrefetchVoice(name.c_str());
    }
  }
}

void PlayScenarioSound(const char* file, const char* name, int volume, int loop) {
  if (g_SoundEffectLevel == 0 || !g_directSound || !file) return;
  const bool named = name && *name;
  // The old sound of this name goes first, so that a later stop or fade by name finds the new one.
  if (named) StopScenarioSound(name);
  const char* path = GetResourcePath(kSoundPathKind, file);
  if (!path || !*path) return;
  DSSound* sound = nullptr;
  if (FAILED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, 1.0f)) || !sound) return;
  sound->owner_volume = volume;
  sound->sound_kind = kSoundKindEffect;
  if (named) sound->SetName(name);
  sound->SetVolume(SoundAttenuation(volume));
  // A negative loop lets the name decide: named sounds repeat, nameless ones play once.
  if (loop < 0) loop = named ? 1 : 0;
  if (loop == 1) {
    if (sound->buffer) sound->buffer->Play(0, 0, DSBPLAY_LOOPING);
    g_kept.push_back(KeptSound{sound, file, named, named ? name : "", loop, volume});
  } else {
    sound->PlayAndDelete();
  }
}

void StopScenarioSound(const char* name) {
  std::lock_guard lock(SoundLock());
  if (!name || !*name) {
    // The list is emptied before the sounds are deleted, so g_kept never holds a pointer to a
    // deleted one.
    std::list<KeptSound> kept;
    kept.swap(g_kept);
    for (KeptSound& entry : kept) DeleteSound(entry.sound);
    return;
  }
  if (!g_directSound) return;
  DSSound* sound = g_directSound->FindSound(name);
  if (!sound) return;
  g_kept.remove_if([sound](const KeptSound& entry) { return entry.sound == sound; });
  DeleteSound(sound);
}

void FadeScenarioSound(const char* name, int volume, double seconds) {
  if (!g_directSound || !name) return;
  std::lock_guard lock(SoundLock());
  DSSound* sound = g_directSound->FindSound(name);
  if (!sound) return;
  const double ms = std::isfinite(seconds) ? std::clamp(std::trunc(seconds * 1000.0), 0.0, 86400000.0) : 0.0;
  sound->owner_volume = volume;
  sound->FadeVolume(SoundAttenuation(volume), static_cast<DWORD>(ms));
}

int KeptSoundCount() { return static_cast<int>(g_kept.size()); }

void StopScenarioSounds() { StopScenarioSound(""); }

// The copies carry a null sound: they tell how to start it again and give no access to the playing
// one. Nameless loops are left out.
std::vector<KeptSound> NamedKeptSounds() {
  std::vector<KeptSound> named;
  for (const KeptSound& entry : g_kept)
    if (entry.hasName) named.push_back(KeptSound{nullptr, entry.file, true, entry.name, entry.loop, entry.volume});
  return named;
}
