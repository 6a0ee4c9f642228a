/*
 * Plays voice files through DirectSound buffers and owns them in one list until StopAllVoices
 * releases them. PlayVoice asks for the speaker's volume, loads the file, stops older voices if a
 * mark demands it, then starts the new one. Without a mark, voices overlap. Fades start from the
 * level that the last play left behind.
 */
#include "scenario/voice_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/audio/direct_sound.h"
#include "core/audio/sound_cache.h"
#include "core/audio/sound_prefetch.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "scenario/scenario_state.h"
#include "scenario/voice_settings.h"
#include "scenario/voice_volume.h"

namespace {

constexpr int kVoicePathKind = 16;  // "voice\%s", ".ogg" then ".wav"
constexpr LONG kVoiceMark = 1;

std::vector<DSSound*> g_voices;
bool g_voiceRequested = false;
bool g_pageShown = false;
bool g_voiceHeld = false;  // the voices playing were replayed from the backlog
// Levels run from 0 to 10000; DirectSound wants an attenuation, which is the level minus 10000.
int g_currentLevel = 10000;

bool IsSkipping() { return Scenario().skipNow != 0; }

// Louder voices ("VoicePower") are decoded with a gain.
float VoiceGain() { return g_Settings.VoicePower ? velmora::sound::kVoiceGain : 1.0f; }

// The sound of a voice file, with volume control; null (and a log line) when it cannot be
// made.
DSSound* CreateVoiceSound(const char* name) {
  if (!g_directSound) return nullptr;
  if (!IsSafeVoiceName(name)) {
    LogPrint("voice: \"%.64s\" is not a voice file name", name ? name : "");
    return nullptr;
  }
  const char* path = GetResourcePath(kVoicePathKind, name);
  if (!path || !*path) return nullptr;
  DSSound* sound = nullptr;
  if (FAILED(g_directSound->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, VoiceGain()))) return nullptr;
  return sound;
}

bool SoundIsPlaying(DSSound* sound) {
  DWORD status = 0;
  return sound->buffer && SUCCEEDED(sound->buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

}  // namespace

void PrefetchVoice(const char* name) {
  if (!IsSafeVoiceName(name)) return;  // the play says why it does not play it
  const char* path = GetResourcePath(kVoicePathKind, name);
  if (path && *path) PrefetchSound(path, VoiceGain());
}

bool PlayVoice(const char* name) {
  // Set before the early returns, so a muted or skipped voice also counts as requested.
  g_voiceRequested = true;
  const int volume = GetVoiceVolume(name, 1);
  if (volume < 1 || IsSkipping()) return true;
  // Loaded before the older voices are stopped, so a failed load leaves them playing.
  DSSound* sound = CreateVoiceSound(name);
  if (!sound) return false;
  // StopAllVoices clears both marks, so MarkVoiceHeld has to follow the replay it describes.
  if (g_pageShown || g_voiceHeld) StopAllVoices();
  g_pageShown = false;
  // Set again because StopAllVoices may just have cleared it.
  g_voiceRequested = true;
  sound->owner_mark = kVoiceMark;
  sound->sound_kind = kSoundKindVoice;
  sound->owner_volume = volume;
  // A voice level of 8000 gives -2000, which DirectSound reads as 20 dB down.
  const LONG full = g_VoiceLevel - 10000;
  LONG attenuation = full;
  if (volume > 99) {
    g_currentLevel = g_VoiceLevel;
  } else {
    attenuation = velmora::sound::scale_volume(full, volume / 100.0);
    g_currentLevel = attenuation + 10000;
  }
  sound->SetVolume(attenuation);
  if (sound->buffer) sound->buffer->Play(0, 0, 0);
  ScenarioState& state = Scenario();
  state.waitTime = 0;
  state.waitDeadline = 0.0;
  if (state.strictWaitState != 0) state.strictWaitState = -1;
  g_voices.push_back(sound);
  return true;
}

int StopAllVoices() {
  std::vector<DSSound*> voices;
  voices.swap(g_voices);
  for (DSSound* sound : voices) sound->Release();
  g_voiceRequested = false;
  g_pageShown = false;
  g_voiceHeld = false;
  return static_cast<int>(voices.size());
}

void StopVoices() { StopAllVoices(); }
void ReleaseVoices() { StopAllVoices(); }

bool IsVoicePlaying() {
  return std::any_of(g_voices.begin(), g_voices.end(), SoundIsPlaying);
}

double GetVoiceTime(const char* name) {
  // A named file is loaded only to be measured and released again; it never enters the list.
  if (name && *name && !(name[0] == '*' && name[1] == '\0')) {
    if (GetVoiceVolume(name, 0) <= 0 || IsSkipping()) return 0.0;
    DSSound* sound = CreateVoiceSound(name);
    if (!sound) return 0.0;
    double seconds = 0.0;
    if (FAILED(sound->GetLength(&seconds)) || !std::isfinite(seconds)) seconds = 0.0;
    sound->Release();
    return seconds;
  }
  double longest = 0.0;
  for (DSSound* sound : g_voices) {
    // Finished voices stay in the list until StopAllVoices, so they are passed over here.
    if (!SoundIsPlaying(sound)) continue;
    double remaining = 0.0;
    if (SUCCEEDED(sound->GetRemainingTime(&remaining)) && std::isfinite(remaining))
      longest = std::max(longest, remaining);
  }
  return longest;
}

void FadeVoices(int percent, double seconds) {
  // The base level is not updated by a fade, so fading to 50 twice does not end at 25 percent.
  const LONG target = velmora::sound::scale_volume(g_currentLevel - 10000, percent / 100.0);
  // Whole milliseconds, at most one day: 1.5 seconds gives 1500, and a negative time gives 0.
  const double ms = std::clamp(std::trunc(seconds * 1000.0), 0.0, 86400000.0);
  for (DSSound* sound : g_voices) {
    sound->owner_volume = percent;
    sound->FadeVolume(target, static_cast<DWORD>(ms));
  }
}

void MarkVoicePageShown() { g_pageShown = true; }
void MarkVoiceHeld() { g_voiceHeld = true; }

bool VoiceRequested() { return g_voiceRequested; }
int CurrentVoiceLevel() { return g_currentLevel; }
int VoiceCount() { return static_cast<int>(g_voices.size()); }
