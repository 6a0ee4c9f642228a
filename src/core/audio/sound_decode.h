// Sound files to PCM for the sound device: the file is recognised by its first bytes (an
// ID3v2 tag is skipped): MPEG audio frames, Ogg Vorbis, or else a RIFF WAVE file read by its
// chunks (formats the sound device cannot play are refused with a log line). A limit cuts
// the result (and pads it with zeros) for the music thread, which reads only the start of a
// track; a gain scales the samples (louder voices).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

// No sound is decoded beyond this many bytes of PCM (over six minutes of CD-quality
// stereo); a file that would give more is cut here and the cut is logged.
constexpr DWORD kMaxDecodedSoundBytes = 64u << 20;

// Returns the number of PCM bytes, 0 on failure (logged). `format` may be null. `data`:
// null = no samples (size and format only); pointing to null = a zero-filled block is
// allocated (LocalAlloc) and handed out, the caller frees it (LocalFree);
// pointing to a block = the samples are copied there. `limit` 0 = the whole file. A size-only
// call reads a WAV file up to its data and a compressed file whole (its decoded size).
DWORD DecodeSoundFile(const char* path, PCMWAVEFORMAT* format, void** data, DWORD limit, float gain);

// The bounds of a decode that must stay small and may be called off (a decode ahead of its
// play): at most `max_bytes` of PCM, and `stop`, when set, is asked before each block the
// decoder takes (a few kilobytes of PCM) and ends the decode there when it answers true.
struct SoundDecodeBounds {
  DWORD max_bytes = 0;
  std::function<bool()> stop;
};

// DecodeSoundFile's decode of the whole file into a block of its own, within `bounds`: true
// with its result as DecodeSoundFile gives it (a failure included: *bytes 0, *data null) when
// it stayed within them; false, with nothing handed out, when the file itself or its PCM
// would pass max_bytes or `stop` ended it (its log lines then tell of no play's decode).
bool DecodeSoundFileWithin(const char* path, PCMWAVEFORMAT* format, void** data, DWORD* bytes, float gain,
                           const SoundDecodeBounds& bounds);

// The same on a file already in memory (its first bytes as loaded, so a WAV file's stated
// data size stands for a size-only call); `path` names it in the log.
DWORD DecodeSoundData(const std::uint8_t* bytes, DWORD size, const char* path, PCMWAVEFORMAT* format, void** data,
                      DWORD limit, float gain);

// The messages logged for a failed MPEG conversion (by the conversion's error code) and
// for an Ogg Vorbis stream that cannot be opened (by vorbisfile's code).
const char* AcmErrorText(int code);
const char* OggOpenErrorText(int code);
// Bytes of an ID3v2 tag at the start of the data (10 + its synch-safe size), 0 for none.
DWORD Id3v2TagLength(const std::uint8_t* bytes, DWORD size);
// Scales 16-bit or 8-bit PCM samples in place, clamped to their range.
void ApplySoundGain(void* data, DWORD bytes, WORD bits_per_sample, float gain);
