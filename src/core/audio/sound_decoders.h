// The three decoders behind DecodeSoundData (one file each), sharing one request.
#pragma once

#include <cstdint>

#include "core/audio/sound_decode.h"
#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

struct SoundDecodeRequest {
  const std::uint8_t* bytes;  // after any ID3v2 tag
  DWORD size;
  const char* path;
  PCMWAVEFORMAT* format;  // never null here
  void** data;            // as DecodeSoundFile's
  DWORD limit;
  bool whole;  // the bytes are the entire file, not only its first part
  const SoundDecodeBounds* bounds = nullptr;  // a bounded decode's (DecodeSoundFileWithin)
  bool* cut = nullptr;                        // with bounds: set when they ended the decode
};

// For a bounded decode: true (and the request marked cut) when `pcm_bytes` of PCM would pass
// its bounds, or when its stop says to end before the next block.
bool DecodePassesBounds(const SoundDecodeRequest& r, std::uint64_t pcm_bytes);
bool DecodeStopsHere(const SoundDecodeRequest& r);

DWORD DecodeWavSound(const SoundDecodeRequest& r);
DWORD DecodeOggSound(const SoundDecodeRequest& r);
DWORD DecodeMpegSound(const SoundDecodeRequest& r);

// The caller's block, or a fresh zero-filled one of `bytes` (null when that fails).
std::uint8_t* SoundOutputBlock(void** data, DWORD bytes);
