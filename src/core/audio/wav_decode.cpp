// Canonical WAV: the fields sit at fixed offsets of a 44-byte header and the samples
// follow it; no chunk is searched and the tags are not checked.
#include <algorithm>
#include <cstring>

#include "core/audio/sound_decoders.h"

namespace {

WORD U16(const std::uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD U32(const std::uint8_t* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

DWORD DecodeWavSound(const SoundDecodeRequest& r) {
  std::uint8_t header[44] = {};
  std::memcpy(header, r.bytes, std::min<DWORD>(r.size, 44));
  PCMWAVEFORMAT& f = *r.format;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = U16(header + 22);
  f.nSamplesPerSec = U32(header + 24);
  f.nBlockAlign = U16(header + 32);
  f.wBitsPerSample = U16(header + 34);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  DWORD data_size = U32(header + 40);
  if (!r.data) return r.limit ? r.limit : data_size;

  // Samples wanted: never beyond what the file holds.
  data_size = std::min(data_size, r.size > 44 ? r.size - 44 : 0u);
  DWORD result = r.limit ? r.limit : data_size;
  if (result == 0) return 0;
  std::uint8_t* block = SoundOutputBlock(r.data, result);
  if (!block) return 0;
  DWORD copy = r.limit ? std::min(data_size, r.limit) : data_size;
  std::memcpy(block, r.bytes + 44, copy);
  if (copy < result) std::memset(block + copy, 0, result - copy);
  return result;
}
