// Background music behind a hidden window of class "MUSIC" that takes its orders as
// messages. The "MusicDevice" setting picks the window's kind: 1 streams WAV files of the
// music folder through a sound buffer fed by a streaming thread (optionally an intro file
// followed by a looping file), 2 plays the tracks of an audio disc (in a CD drive, or a disc
// image the settings name) through the same streaming, anything else makes no window and
// every music operation does nothing. Volumes here are linear levels 0..10000.
#pragma once

#include <cstdint>

#include "platform/messages.h"
#include "platform/win_types.h"

// The music window's messages (all sent).
constexpr UINT WM_MUSIC_PLAY = WM_USER;          // wParam loop mode; lParam path (WAV) or track (CD)
constexpr UINT WM_MUSIC_STOP = WM_USER + 1;
constexpr UINT WM_MUSIC_PAUSE = WM_USER + 2;     // wParam 1 pause, 0 resume
constexpr UINT WM_MUSIC_VOLUME = WM_USER + 3;    // wParam level 0..10000
constexpr UINT WM_MUSIC_POSITION = WM_USER + 4;  // result: milliseconds played
constexpr UINT_PTR kMusicFadeTimer = 2;

// Loop modes of a play order.
constexpr int kMusicPlayOnce = 0;
constexpr int kMusicLoop = 1;
constexpr int kMusicIntroThenLoop = 2;

// Upper bound of every level set on the music (the screen disguise sets it to 0).
extern int MusicVolumeCap;

bool CreateMusicWindow();
void DestroyMusicWindow();
HWND MusicWindow();

// Queues a track paused (the resume message releases it).
LRESULT PlayMusic(int track, const char* path, int loop_mode);
// Stops the music; an interrupted fade lands on its target.
LRESULT StopMusic();
LRESULT PauseMusic(int flag);
// Moves the volume to the target in 50 ms ticks over the duration.
UINT_PTR FadeMusic(int duration_ms, int target);

// Whether the streamed track's sound is still registered on the sound device.
bool IsMusicSoundAlive();

// The state the other parts read: the level last set and the end of the last fade.
int MusicCurrentVolume();
int MusicTargetVolume();
bool MusicPlaying();
bool MusicPaused();
