// The process-wide music state shared by the window procedures and the streaming thread.
// The music's sound and the paths are guarded by the sound lock; the flags are atomic; the
// thread is started and joined by the window procedure alone, which alone keeps the clock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win_types.h"

class DSSound;

constexpr DWORD kMusicRingBytes = 0x40000;

struct MusicState {
  HWND window = nullptr;
  int kind = 0;
  std::atomic<bool> ready{false};
  std::atomic<bool> playing{false};
  std::atomic<bool> paused{false};
  std::atomic<int> loop_mode{0};
  std::atomic<int> current_volume{10000};
  std::atomic<int> target_volume{10000};
  float fade_step = 0;
  float fade_level = 0;
  // The game clock's milliseconds when the track was let play, when `timed` (window's thread).
  std::atomic<DWORD> start_time{0};
  bool timed = false;
  std::string play_path;
  std::string current_path;  // sound lock

  // WAV streaming.
  DSSound* sound = nullptr;  // sound lock; owned by the streaming thread
  std::atomic<bool> buffer_loops{false};
  std::thread thread;
  std::atomic<bool> stop_requested{false};
  std::mutex wake_mutex;
  std::condition_variable wake;
  std::atomic<int> poll_ms{100};
  std::atomic<std::uint64_t> passes{0};

  // CD audio: the disc image the settings name (else the system's drives are searched), the
  // disc found (a drive's device or that image; empty when none is known) and its tracks.
  std::string cd_image;
  std::string cd_disc;
  int cd_tracks = 0;
  int cd_track = 0;
  DWORD cd_track_ms = 0;  // the length of the track asked for
  std::string cd_absence_logged;  // why the last search found nothing, as logged
};

MusicState& Music();

// The music's sound when it is still registered on the device (sound lock held).
DSSound* LiveMusicSound();
// Asks the streaming thread to end and joins it (never from the thread itself).
void StopMusicThread();
// The streaming thread's body.
void MusicStreamThread(std::string path);

LRESULT WavMusicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CdMusicProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The fade tick shared by both kinds.
void MusicFadeTick(HWND window);
// The volume order shared by both kinds: the level is kept, and the music's sound (when it
// still exists) plays at min(level, MusicVolumeCap).
LRESULT SetMusicVolume(int level);
// The game clock's milliseconds, and the start of the playing track's clock.
DWORD MusicClockMilliseconds();
void StartMusicClock();
