// The CD-audio kind of the music window: the tracks of an audio disc, in one of the system's
// CD drives or in the disc image file the "CdAudioImage" setting names, play through the
// music's sound buffer, streamed like the WAV kind's music. A play order plays one track from
// its start to its end (looped for a non-zero loop mode); a resume after a pause plays the
// track again from its start; the position is the track's time on the game clock. No drive,
// no audio disc or a bad image make every play order fail, with one log line for each reason
// met, and the game goes on silent.
#include <algorithm>
#include <memory>
#include <string>

#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/audio/music_stream.h"
#include "core/log.h"
#include "core/registry.h"
#include "platform/audio/audio_disc.h"

namespace {

constexpr int kMaxCdTracks = 50;

std::unique_ptr<platform::AudioDisc> OpenDisc(const std::string& where, std::string* why) {
  MusicState& m = Music();
  return m.cd_image.empty() ? platform::OpenCdDrive(where, why) : platform::OpenDiscImage(where, why);
}

// One line for each new reason a search finds no disc.
void LogAbsence(const std::string& text) {
  MusicState& m = Music();
  if (text == m.cd_absence_logged) return;
  m.cd_absence_logged = text;
  LogPrint("CD audio: %s", text.c_str());
}

// Whether the drive (or image) holds an audio CD: more than one track. The disc is then known.
bool FindAudioCd(const std::string& where) {
  MusicState& m = Music();
  std::string why;
  std::unique_ptr<platform::AudioDisc> disc = OpenDisc(where, &why);
  if (!disc) {
    LogAbsence("no audio disc in \"" + where + "\": " + why);
    return false;
  }
  const int tracks = std::min(disc->TrackCount(), kMaxCdTracks);
  if (tracks <= 1) {
    LogAbsence("no audio disc in \"" + where + "\": one track only");
    return false;
  }
  m.cd_disc = where;
  m.cd_tracks = tracks;
  m.cd_absence_logged.clear();
  LogPrint("CD audio: %d tracks in \"%s\"", tracks, where.c_str());
  return true;
}

bool SearchAudioCd() {
  MusicState& m = Music();
  m.cd_disc.clear();
  m.cd_tracks = 0;
  if (!m.cd_image.empty()) return FindAudioCd(m.cd_image);
  const std::vector<std::string> drives = platform::CdDrives();
  if (drives.empty()) LogAbsence("no CD drive");
  for (const std::string& drive : drives)
    if (FindAudioCd(drive)) return true;
  return false;
}

// Stops the track: its streaming thread ends and the sound goes.
void StopCdAudio() {
  MusicState& m = Music();
  const bool was_playing = m.playing;
  StopMusicThread();
  if (was_playing) {
    m.playing = false;
    m.paused = false;
  }
}

LRESULT OnPlay(int mode, int track) {
  MusicState& m = Music();
  if (!m.ready) return 0;
  if (m.cd_disc.empty() && !SearchAudioCd()) return 0;
  if (track <= 0 || track > m.cd_tracks) return 0;
  if (m.playing && track == m.cd_track) return 0;
  m.loop_mode = mode;
  StopCdAudio();
  m.cd_track = track;
  if (m.paused) {
    m.playing = true;  // waits for the resume
    return 0;
  }
  std::string why;
  std::unique_ptr<platform::AudioDisc> disc = OpenDisc(m.cd_disc, &why);
  const std::uint32_t sectors = disc ? disc->TrackSectors(track) : 0;
  if (sectors == 0) {
    LogPrint("CD audio: track %d of \"%s\" cannot be played: %s", track, m.cd_disc.c_str(),
             disc ? "not an audio track" : why.c_str());
    m.cd_disc.clear();  // the next order searches again
    m.cd_tracks = 0;
    return 0;
  }
  m.cd_track_ms = static_cast<DWORD>(std::uint64_t{sectors} * 1000 / platform::kAudioDiscSectorsPerSecond);
  LogPrint("CD audio: track %d of \"%s\"", track, m.cd_disc.c_str());
  m.stop_requested = false;
  m.playing = true;
  StartMusicClock();
  m.thread = std::thread(CdMusicStreamThread, std::move(disc), track);
  return 1;
}

LRESULT OnPause(HWND window, bool flag) {
  MusicState& m = Music();
  if (flag == m.paused) return 0;
  m.paused = flag;
  if (flag) {
    StopMusicThread();  // playing off, the track remembered
    m.playing = false;
  } else {
    m.playing = false;
    SendMessageA(window, WM_MUSIC_PLAY, static_cast<WPARAM>(m.loop_mode.load()), m.cd_track);
  }
  return 0;
}

// The track's time: 0 unless it plays; a looping track's time starts again at each round.
LRESULT OnPosition() {
  MusicState& m = Music();
  if (!m.playing || m.paused || !m.timed) return 0;
  DWORD ms = MusicClockMilliseconds() - m.start_time;
  if (m.loop_mode != 0 && m.cd_track_ms > 0) ms %= m.cd_track_ms;
  return static_cast<LRESULT>(ms);
}

std::string CdImageSetting() {
  char buffer[1024] = {};
  if (!ReadRegistryValue("main", "CdAudioImage", buffer, sizeof buffer - 1)) return {};
  return std::string(buffer);
}

}  // namespace

LRESULT CdMusicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MusicState& m = Music();
  switch (message) {
    case WM_CREATE:
      m.cd_image = CdImageSetting();
      m.cd_absence_logged.clear();
      m.cd_track = 0;  // a new window remembers no track of an earlier one
      SearchAudioCd();
      m.ready = true;
      m.playing = false;
      m.current_volume = 10000;
      m.target_volume = 10000;
      return 0;
    case WM_DESTROY:
      if (m.ready) StopCdAudio();
      StopMusicThread();
      return 0;
    case WM_MUSIC_PLAY:
      return OnPlay(static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_MUSIC_STOP:
      m.timed = false;
      if (m.ready) StopCdAudio();
      return 0;
    case WM_MUSIC_PAUSE:
      return OnPause(window, wParam != 0);
    case WM_MUSIC_VOLUME:
      return SetMusicVolume(static_cast<int>(wParam));
    case WM_MUSIC_POSITION:
      return OnPosition();
    case WM_TIMER:
      if (wParam == kMusicFadeTimer) MusicFadeTick(window);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
