// The CD-audio kind of the music window. This platform has no CD-audio playback device,
// so the drive search finds no audio CD and the sound card offers no CD mixer line: the
// window takes every order like the CD window with no disc in the drive (play orders fail
// with 0 and nothing sounds), keeps the volume and pause state, and reports position 0.
#include "core/audio/music.h"
#include "core/audio/music_state.h"

namespace {

// No drive on this platform holds an audio CD.
bool FindAudioCd() { return false; }

LRESULT OnPlay(int mode, int track) {
  MusicState& m = Music();
  if (!m.ready) return 0;
  if (!FindAudioCd()) return 0;
  m.loop_mode = mode;
  m.cd_track = track;
  return 0;
}

}  // namespace

LRESULT CdMusicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MusicState& m = Music();
  switch (message) {
    case WM_CREATE:
      m.ready = true;
      m.playing = false;
      m.current_volume = 10000;
      m.target_volume = 10000;
      return 0;
    case WM_MUSIC_PLAY:
      return OnPlay(static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_MUSIC_STOP:
      m.timed = false;  // nothing plays, so there is no disc to stop
      return 0;
    case WM_MUSIC_PAUSE:
      if ((wParam != 0) != m.paused) {
        m.paused = wParam != 0;
        m.playing = false;
        if (!m.paused) SendMessageA(window, WM_MUSIC_PLAY, static_cast<WPARAM>(m.loop_mode.load()), m.cd_track);
      }
      return 0;
    case WM_MUSIC_VOLUME:
      m.current_volume = static_cast<int>(wParam);
      return 0;
    case WM_MUSIC_POSITION:
      return 0;
    case WM_TIMER:
      if (wParam == kMusicFadeTimer) MusicFadeTick(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
