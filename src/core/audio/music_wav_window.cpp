// The WAV kind of the music window: play orders start the streaming thread, stop orders
// end it cooperatively and join it, and pause and volume reach the thread's sound under
// the sound lock (the thread may release it at any time when its track ends).
#include <algorithm>
#include <cmath>
#include <string>

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/audio/volume_scale.h"
#include "core/timer.h"
#include "platform/cp932.h"

namespace {

LRESULT OnPlay(int mode, const char* path) {
  MusicState& m = Music();
  if (!m.ready) return 0;
  std::string text = path ? path : "";
  {
    std::lock_guard lock(SoundLock());
    if (m.playing && Cp932CompareNoCase(text, m.current_path) == 0) return 0;
  }
  StopMusicThread();
  m.loop_mode = mode;
  m.stop_requested = false;
  // A new track's clock starts when it is let play (at once, or at the resume of a paused order).
  m.timed = false;
  if (!m.paused) StartMusicClock();
  m.thread = std::thread(MusicStreamThread, std::move(text));
  return 0;
}

LRESULT OnPause(bool flag) {
  MusicState& m = Music();
  std::lock_guard lock(SoundLock());
  DSSound* sound = LiveMusicSound();
  if (m.playing && flag != m.paused && sound && sound->buffer) {
    if (flag)
      sound->buffer->Stop();
    else
      sound->buffer->Play(0, 0, m.buffer_loops ? DSBPLAY_LOOPING : 0);
  }
  m.paused = flag;
  // A queued track's clock starts when it is let play. Without a track (the window's activation
  // pauses and resumes the music whether or not any plays) no clock starts: the position stays
  // 0 until a track is ordered and let play.
  if (!flag && !m.timed && m.thread.joinable()) StartMusicClock();
  return 0;
}

}  // namespace

void StopMusicThread() {
  MusicState& m = Music();
  if (!m.thread.joinable()) return;
  {
    std::lock_guard lock(m.wake_mutex);
    m.stop_requested = true;
    m.playing = false;
  }
  m.wake.notify_all();
  m.thread.join();
}

LRESULT WavMusicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MusicState& m = Music();
  switch (message) {
    case WM_CREATE:
      if (!g_directSound) return -1;
      m.ready = true;
      m.playing = false;
      m.current_volume = 10000;
      m.target_volume = 10000;
      SendMessageA(window, WM_MUSIC_VOLUME, 10000, 0);
      return 0;
    case WM_DESTROY:
      StopMusicThread();
      return 0;
    case WM_MUSIC_PLAY:
      return OnPlay(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    case WM_MUSIC_STOP:
      StopMusicThread();
      m.playing = false;
      m.paused = false;
      m.timed = false;
      return 0;
    case WM_MUSIC_PAUSE:
      return OnPause(wParam != 0);
    case WM_MUSIC_VOLUME:
      return SetMusicVolume(static_cast<int>(wParam));
    case WM_MUSIC_POSITION:
      if (!m.timed || m.paused) return 0;
      return static_cast<LRESULT>(static_cast<DWORD>(MusicClockMilliseconds() - m.start_time));
    case WM_TIMER:
      if (wParam == kMusicFadeTimer) MusicFadeTick(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
