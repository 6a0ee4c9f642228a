/*
 * Starts, stops and fades the scenario's music, with "MusicNo" as the record of the current track.
 * During a replay, starts and stops are only passed to DeferReplayMusic, while fades still act at
 * once.
 */
#include "scenario/scenario_music.h"

#include <algorithm>
#include <cmath>

#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/files/resource_path.h"
#include "core/settings.h"
#include "scenario/scenario_modes.h"
#include "scenario/script_state.h"
#include "script/script_vars.h"

namespace {

constexpr int kMusicPathKind = 2;  // "music\bgm%02da", ".wav"
bool g_restart = false;

// A percentage of g_MusicLevel, multiplied in 64 bits to avoid overflow: volume 50 at level 8000
// gives 4000.
int MusicTarget(int volume) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(volume) * g_MusicLevel / 100, 0, 10000));
}

}  // namespace

void SetScenarioMusicRestart() { g_restart = true; }

void PlayScenarioMusic(int track, int loopMode, int volume) {
  // A replay only notes the request (the forced restart stays for the one carried out later).
  if (IsReplayActive()) {
    DeferReplayMusic(track, loopMode, volume);
    return;
  }
  // Taken and cleared before the test, so the request serves one call only, even if that call
  // stops the music.
  const bool restart = g_restart;
  g_restart = false;
  if (track != 0 && track == GetScriptVar("MusicNo") && !restart) return;
  if (track == 0) {
    StopMusic();
    SetScriptVar("MusicNo", 0);
    return;
  }
  SetScriptVar("MusicNo", track);
  StopMusic();
  const char* path = GetResourcePath(kMusicPathKind, track);
  PlayMusic(track - 1, path, loopMode);
  if (HWND window = MusicWindow()) {
    Music().target_volume = MusicTarget(volume);
    SendMessageA(window, WM_MUSIC_VOLUME, static_cast<WPARAM>(MusicTarget(volume)), 0);
    SendMessageA(window, WM_MUSIC_PAUSE, 0, 0);
  }
}

void StopScenarioMusic() {
  if (IsReplayActive()) {
    DeferReplayMusic(0, 0, 0);
    return;
  }
  StopMusic();
  SetScriptVar("MusicNo", 0);
}

// Leaves "MusicNo" alone, so a fade to 0 is not a stop. A duration that is not finite counts as 0,
// and the longest is one day.
void FadeScenarioMusic(int volume, double seconds) {
  double ms = std::isfinite(seconds) ? std::clamp(std::trunc(seconds * 1000.0), 0.0, 86400000.0) : 0.0;
  if (SkipModeFlag) ms = 0;
  FadeMusic(static_cast<int>(ms), MusicTarget(volume));
}
