// MPEG audio, recognised by its frame header, converted to 16-bit PCM.
#include <algorithm>
#include <cstring>

#include "core/audio/sound_decode.h"
#include "core/audio/sound_decoders.h"
#include "core/log.h"
#include "platform/audio/mpeg_audio.h"

namespace {

// The conversion's "cannot be performed" code: what a stream with no usable frame gives.
constexpr int kAcmNotPossible = 512;

}  // namespace

DWORD DecodeMpegSound(const SoundDecodeRequest& r) {
  DWORD size = r.size;
  if (size >= 128 && std::memcmp(r.bytes + size - 128, "TAG", 3) == 0) size -= 128;  // ID3v1 tag
  DWORD cap = r.limit ? r.limit : kMaxDecodedSoundBytes;
  // A bounded decode stops as soon as it holds more than its bound.
  if (r.bounds && r.bounds->max_bytes < cap) cap = r.bounds->max_bytes + 1;
  platform::MpegAudio audio;
  std::string error;
  const bool decoded_any =
      platform::DecodeMpegAudio(r.bytes, size, cap, &audio, &error, [&r] { return DecodeStopsHere(r); });
  if ((r.cut && *r.cut) || DecodePassesBounds(r, audio.pcm.size())) return 0;
  if (!decoded_any) {
    // A probe of the file's first bytes may hold too little to decode; the whole file may not.
    if (r.data || r.whole) LogPrint("%s:ACM Error(%s): %s", "dslib", r.path, AcmErrorText(kAcmNotPossible));
    return 0;
  }
  PCMWAVEFORMAT& f = *r.format;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(audio.channels);
  f.nSamplesPerSec = static_cast<DWORD>(audio.rate);
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(audio.channels * 2);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  DWORD decoded = static_cast<DWORD>(std::min<std::size_t>(audio.pcm.size(), cap));
  if (!r.limit && audio.pcm.size() >= kMaxDecodedSoundBytes)
    LogPrint("%s: sound longer than %u bytes, cut \"%s\"", "dslib", kMaxDecodedSoundBytes, r.path);
  if (!r.data) return decoded;
  // The block holds at least the limit, so a caller that reads `limit` bytes stays inside it.
  std::uint8_t* block = SoundOutputBlock(r.data, std::max(decoded, r.limit));
  if (!block) return 0;
  std::memcpy(block, audio.pcm.data(), decoded);
  return decoded;
}
