// Ogg Vorbis through vorbisfile, read from the loaded file in memory.
#include <algorithm>
#include <climits>

#include "core/audio/sound_decode.h"
#include "core/audio/sound_decoders.h"
#include "core/audio/sound_memory_file.h"
#include "core/log.h"

namespace {

// Destroying this on each return path closes the stream, but only after a successful open, since a
// failed ov_open_callbacks leaves nothing to clear.
struct OpenVorbis {
  OggVorbis_File vf;
  bool open = false;
  ~OpenVorbis() {
    if (open) ov_clear(&vf);
  }
};

}  // namespace

DWORD DecodeOggSound(const SoundDecodeRequest& r) {
  SoundMemoryFile source{r.bytes, static_cast<std::int32_t>(std::min<DWORD>(r.size, INT32_MAX)), 0};
  // Declared after source so that it is destroyed first: ov_clear still calls the close callback
  // with a pointer to source.
  OpenVorbis ov;
  int rc = ov_open_callbacks(&source, &ov.vf, nullptr, 0, SoundMemoryCallbacks());
  if (rc < 0) {
    LogPrint("%s:Ogg/Vorbis Error(%s): %s", "dslib", r.path, OggOpenErrorText(rc));
    return 0;
  }
  ov.open = true;
  vorbis_info* info = ov_info(&ov.vf, -1);
  if (!info || info->channels <= 0) return 0;
  const int channels = info->channels;
  PCMWAVEFORMAT& f = *r.format;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(info->rate);
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;

  DWORD size;
  if (r.limit) {
    size = r.limit;
  } else {
    ogg_int64_t total = ov_pcm_total(&ov.vf, -1);
    // ov_pcm_total counts samples per channel, so one second of 44100 Hz stereo is 44100 * 2 * 2 =
    // 176400 bytes. A negative total is an error code and becomes 0.
    ogg_int64_t bytes = total > 0 ? total * channels * 2 : 0;
    if (bytes > static_cast<ogg_int64_t>(kMaxDecodedSoundBytes)) {
      LogPrint("%s: sound longer than %u bytes, cut \"%s\"", "dslib", kMaxDecodedSoundBytes, r.path);
      bytes = kMaxDecodedSoundBytes;
    }
    size = static_cast<DWORD>(bytes);
  }
  if (!r.data) return size;
  // Checked before the block is allocated; a passed bound also sets the request's cut flag, which
  // tells it from a plain failure.
  if (size == 0 || DecodePassesBounds(r, size)) return 0;
  std::uint8_t* block = SoundOutputBlock(r.data, size);
  if (!block) return 0;
  DWORD got = 0;
  int link = -1;
  while (got < size) {
    // Returning 0 rather than got makes Decode free a block that was allocated here.
    if (DecodeStopsHere(r)) return 0;
    int want = static_cast<int>(std::min<DWORD>(size - got, 1u << 20));
    long n = ov_read(&ov.vf, reinterpret_cast<char*>(block + got), want, 0, 2, 1, &link);
    // ov_read returns a part at a time, 0 at the end and a negative code on an error; what was
    // decoded before either is kept.
    if (n <= 0) break;
    vorbis_info* now = ov_info(&ov.vf, link);
    if (!now || now->channels != channels) break;  // a chained stream changed its layout
    got += static_cast<DWORD>(n);
  }
  return got;
}
