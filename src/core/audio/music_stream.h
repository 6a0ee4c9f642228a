// What the music streaming thread plays: a source of 16-bit PCM samples (a WAV file's sample
// data, a track of an audio disc) read into the sound's ring as it plays, looped, played once
// or followed by a loop source, and the thread's shared body once its sound is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win_types.h"

class DSSound;

class MusicSource {
 public:
  virtual ~MusicSource() = default;
  // Bytes of samples.
  virtual DWORD Total() const = 0;
  // Moves to this byte of the samples.
  virtual void Seek(DWORD at) = 0;
  // The next n bytes (what cannot be read is silence); the position moves on by n.
  virtual void Read(std::uint8_t* p, DWORD n) = 0;
};

struct MusicStream {
  std::unique_ptr<MusicSource> source;
  std::unique_ptr<MusicSource> loop_source;  // waiting for the intro to end
  DWORD total = 0;
  DWORD read_pos = 0;
  int mode = 0;
  bool finished = false;

  // Fills n bytes: at the end of the samples a play-once stream turns to silence, a looping
  // one starts again, an intro goes on in its loop source.
  void Fill(std::uint8_t* p, DWORD n);
};

// Releases the music's sound left from a track before (sound lock taken here).
void ReleaseLeftMusicSound();

// The streaming thread's body once the track's sound holds its first ring of samples: plays
// it unless paused, keeps the ring filled while playing, releases the sound at the end.
// `capped`: the first volume is bounded by MusicVolumeCap at once.
void StreamMusic(MusicStream& s, DSSound* sound, bool streaming, bool loops, bool capped, std::string current_path);

// The CD kind's streaming thread: one track of the disc, looped when the loop mode is non-zero.
namespace platform {
class AudioDisc;
}
void CdMusicStreamThread(std::unique_ptr<platform::AudioDisc> disc, int track);
