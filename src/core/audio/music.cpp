/*
 * Turns calls from the game into messages sent to the music window, whose procedure for the chosen
 * device does the playing. Both sides share one MusicState, and the streaming thread reads it too.
 * Play, stop, pause and fade orders return 0 while there is no window. Fades run on a window timer
 * that sends volume messages, which reach the live sound under the sound lock.
 */
#include "core/audio/music.h"

#include <algorithm>
#include <cmath>

#include "core/audio/direct_sound.h"
#include "core/audio/music_state.h"
#include "core/audio/volume_scale.h"
#include "core/settings.h"
#include "core/timer.h"

int MusicVolumeCap = 10000;

MusicState& Music() {
  static MusicState state;
  return state;
}

DSSound* LiveMusicSound() {
  MusicState& m = Music();
  // Compares addresses without following m.sound, which may point to a sound the device has
  // already destroyed.
  if (!m.sound || !g_directSound) return nullptr;
  for (DSSound* s : g_directSound->sounds)
    if (s == m.sound) return s;
  return nullptr;
}

bool IsMusicSoundAlive() {
  std::lock_guard lock(SoundLock());
  return LiveMusicSound() != nullptr;
}

HWND MusicWindow() { return Music().window; }
int MusicCurrentVolume() { return Music().current_volume; }
int MusicTargetVolume() { return Music().target_volume; }
bool MusicPlaying() { return Music().playing; }
bool MusicPaused() { return Music().paused; }

bool CreateMusicWindow() {
  MusicState& m = Music();
  if (m.window) DestroyMusicWindow();
  m.kind = g_Settings.MusicDevice;
  if (m.kind != 1 && m.kind != 2) return false;
  m.window = CreateMessageWindow("MUSIC", m.kind == 1 ? WavMusicProc : CdMusicProc);
  return m.window != nullptr;
}

void DestroyMusicWindow() {
  MusicState& m = Music();
  // Must come before DestroyWindow, since StopMusic works by sending messages to the window.
  StopMusic();
  if (m.window) DestroyWindow(m.window);
  m.window = nullptr;
  m.ready = false;
}

LRESULT PlayMusic(int track, const char* path, int loop_mode) {
  MusicState& m = Music();
  m.play_path = path ? std::string(path).substr(0, 259) : std::string();
  if (!m.window) return 0;
  if (m.fade_step != 0) StopMusic();
  m.paused = true;
  KillTimer(m.window, kMusicFadeTimer);
  // The send returns only once handled, so the pointer into play_path stays valid throughout. Disc
  // tracks count from 1: track 0 is sent as 1.
  LPARAM what = m.kind == 1 ? reinterpret_cast<LPARAM>(m.play_path.c_str()) : static_cast<LPARAM>(track + 1);
  return SendMessageA(m.window, WM_MUSIC_PLAY, static_cast<WPARAM>(loop_mode), what);
}

LRESULT StopMusic() {
  MusicState& m = Music();
  if (!m.window) return 0;
  m.fade_step = 0;
  KillTimer(m.window, kMusicFadeTimer);
  LRESULT r = SendMessageA(m.window, WM_MUSIC_STOP, 0, 0);
  SendMessageA(m.window, WM_MUSIC_VOLUME, static_cast<WPARAM>(m.target_volume.load()), 0);
  return r;
}

LRESULT PauseMusic(int flag) {
  MusicState& m = Music();
  if (!m.window) return 0;
  return SendMessageA(m.window, WM_MUSIC_PAUSE, static_cast<WPARAM>(flag), 0);
}

UINT_PTR FadeMusic(int duration_ms, int target) {
  MusicState& m = Music();
  if (!m.window || !m.ready) return 0;
  // At least one tick, so a duration under 50 ms doesn't divide by zero. 1000 ms from 10000 to 0
  // gives 20 ticks of -500.
  int ticks = std::max(duration_ms / 50, 1);
  m.fade_step = static_cast<float>(target - m.current_volume) / static_cast<float>(ticks);
  m.fade_level = static_cast<float>(m.current_volume);
  m.target_volume = target;
  return SetTimer(m.window, kMusicFadeTimer, 50);
}

LRESULT SetMusicVolume(int level) {
  MusicState& m = Music();
  // Kept without the cap, so a later order at this level sounds in full once MusicVolumeCap is
  // raised.
  m.current_volume = level;
  std::lock_guard lock(SoundLock());
  if (DSSound* sound = LiveMusicSound())
    sound->SetVolume(LinearToAttenuation(std::min(level, MusicVolumeCap) / 10000.0));
  return 0;
}

// The music's position is kept on the game's clock, read on the window's thread alone: in a
// run that ends by itself that clock moves a 60th of a second a frame, so what a frame reads
// (the staff roll follows it) never depends on the machine's speed or on when the streaming
// thread got going.
DWORD MusicClockMilliseconds() { return static_cast<DWORD>(std::llround(GetElapsedTime() * 1000.0)); }

void StartMusicClock() {
  MusicState& m = Music();
  m.start_time = MusicClockMilliseconds();
  m.timed = true;
}

void MusicFadeTick(HWND window) {
  MusicState& m = Music();
  m.fade_level += m.fade_step;
  int v = static_cast<int>(std::trunc(m.fade_level));
  int target = m.target_volume;
  // Stops an overshoot, so the equality test below is sure to end the fade: 300 with a step of
  // -500 and target 0 gives 0, not -200.
  v = m.fade_step < 0 ? std::max(v, target) : std::min(v, target);
  m.current_volume = v;
  SendMessageA(window, WM_MUSIC_VOLUME, static_cast<WPARAM>(v), 0);
  if (v == target) {
    m.fade_step = 0;
    KillTimer(window, kMusicFadeTimer);
  }
}
