// WAV files, read by walking their RIFF chunks to "fmt " and "data". Only what the sound
// device plays is taken: PCM (plain or extensible) of 8 or 16 bits in one or two channels;
// anything else is refused with a log line rather than played as noise.
#include <algorithm>
#include <cstring>

#include "core/audio/sound_decoders.h"
#include "core/audio/wav_file.h"
#include "core/log.h"

namespace {

DWORD Refuse(const SoundDecodeRequest& r, const std::string& reason) {
  LogPrint("%s:WAV Error(%s): %s", "dslib", r.path, reason.c_str());
  return 0;
}

}  // namespace

DWORD DecodeWavSound(const SoundDecodeRequest& r) {
  WavLayout w;
  std::string reason;
  const WavScan scan = ScanWav(r.bytes, r.size, r.whole, &w, &reason);
  if (scan == WavScan::kNeedMore) return Refuse(r, "file cut short before its data");
  if (scan != WavScan::kComplete) return Refuse(r, reason);
  const bool playable = w.tag == WAVE_FORMAT_PCM && (w.channels == 1 || w.channels == 2) &&
                        (w.bits == 8 || w.bits == 16) && w.block_align == w.channels * w.bits / 8 && w.rate > 0;
  if (!playable)
    return Refuse(r, "format not playable (tag " + std::to_string(w.tag) + ", " + std::to_string(w.channels) +
                         " channels, " + std::to_string(w.bits) + " bits)");
  PCMWAVEFORMAT& f = *r.format;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = w.channels;
  f.nSamplesPerSec = w.rate;
  f.nBlockAlign = w.block_align;
  f.wBitsPerSample = w.bits;
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  // What the bytes hold of the data; a file that ends early plays what it has.
  const DWORD present = r.size > w.data_offset ? r.size - w.data_offset : 0;
  DWORD data_size = w.data_size;
  if (r.whole) data_size = std::min(data_size, present);
  data_size -= data_size % w.block_align;  // whole sample frames only
  if (!r.data) return r.limit ? r.limit : data_size;

  data_size = std::min(data_size, present - present % w.block_align);
  DWORD result = r.limit ? r.limit : data_size;
  if (result == 0 || DecodePassesBounds(r, result)) return 0;
  std::uint8_t* block = SoundOutputBlock(r.data, result);
  if (!block) return 0;
  DWORD copy = r.limit ? std::min(data_size, r.limit) : data_size;
  std::memcpy(block, r.bytes + w.data_offset, copy);
  if (copy < result) std::memset(block + copy, 0, result - copy);
  return result;
}
