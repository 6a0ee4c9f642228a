#include "core/audio/sound_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/audio/sound_decoders.h"
#include "core/audio/sound_prefetch.h"
#include "core/audio/wav_file.h"
#include "core/files/file_access.h"
#include "platform/local_memory.h"

namespace {

bool IsMpegFrameStart(const std::uint8_t* b, DWORD n) { return n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0; }
bool IsOgg(const std::uint8_t* b, DWORD n) { return n >= 3 && std::memcmp(b, "Ogg", 3) == 0; }

}  // namespace

DWORD Id3v2TagLength(const std::uint8_t* b, DWORD n) {
  if (n < 10 || std::memcmp(b, "ID3", 3) != 0) return 0;
  DWORD size = (static_cast<DWORD>(b[6] & 0x7F) << 21) | (static_cast<DWORD>(b[7] & 0x7F) << 14) |
               (static_cast<DWORD>(b[8] & 0x7F) << 7) | static_cast<DWORD>(b[9] & 0x7F);
  return 10 + size;
}

bool DecodePassesBounds(const SoundDecodeRequest& r, std::uint64_t pcm_bytes) {
  if (!r.bounds || pcm_bytes <= r.bounds->max_bytes) return false;
  *r.cut = true;
  return true;
}

bool DecodeStopsHere(const SoundDecodeRequest& r) {
  if (!r.bounds || !r.bounds->stop || !r.bounds->stop()) return false;
  *r.cut = true;
  return true;
}

std::uint8_t* SoundOutputBlock(void** data, DWORD bytes) {
  if (*data) return static_cast<std::uint8_t*>(*data);
  *data = LocalAlloc(LPTR, bytes);
  return static_cast<std::uint8_t*>(*data);
}

void ApplySoundGain(void* data, DWORD bytes, WORD bits, float gain) {
  if (bits == 16) {
    auto* p = static_cast<std::uint8_t*>(data);
    for (DWORD i = 0; i + 1 < bytes; i += 2) {
      std::int16_t s;
      std::memcpy(&s, p + i, 2);
      double v = std::clamp(std::trunc(s * static_cast<double>(gain)), -32768.0, 32767.0);
      s = static_cast<std::int16_t>(v);
      std::memcpy(p + i, &s, 2);
    }
  } else if (bits == 8) {
    auto* p = static_cast<std::uint8_t*>(data);
    for (DWORD i = 0; i < bytes; ++i) {
      double v = std::clamp(std::trunc((p[i] - 128) * static_cast<double>(gain)), -128.0, 127.0);
      p[i] = static_cast<std::uint8_t>(static_cast<int>(v) + 128);
    }
  }
}

namespace {

// Room for a RIFF header with a few chunks before its "data" chunk.
constexpr DWORD kHeaderBytes = 4096;

DWORD Decode(const std::uint8_t* bytes, DWORD size, bool whole, const char* path, PCMWAVEFORMAT* format,
             void** data, DWORD limit, float gain, const SoundDecodeBounds* bounds = nullptr, bool* cut = nullptr) {
  if (!bytes) return 0;
  DWORD tag = Id3v2TagLength(bytes, size);
  if (tag && size >= tag) {
    bytes += tag;
    size -= tag;
  }
  PCMWAVEFORMAT local{};
  void* caller_block = data ? *data : nullptr;
  SoundDecodeRequest r{bytes, size, path ? path : "(NULL)", format ? format : &local, data, limit, whole, bounds, cut};
  DWORD n;
  if (IsMpegFrameStart(bytes, size))
    n = DecodeMpegSound(r);
  else if (IsOgg(bytes, size))
    n = DecodeOggSound(r);
  else
    n = DecodeWavSound(r);
  if (data && *data && !caller_block && n == 0) {
    LocalFree(*data);  // nothing decoded: hand nothing out
    *data = nullptr;
  }
  if (n && data && *data && gain != 1.0f && r.format->wFormatTag == WAVE_FORMAT_PCM)
    ApplySoundGain(*data, n, r.format->wBitsPerSample, gain);
  return n;
}

// How much of the file a call needs, given its first bytes: 0 for all of it. A WAV file needs
// its chunks up to "data" and `limit` bytes of samples; compressed audio needs all of it to
// tell its decoded size, and otherwise `limit` bytes (and the header allowance) past any tag.
DWORD BytesNeeded(const std::uint8_t* bytes, DWORD size, DWORD limit) {
  const DWORD tag = Id3v2TagLength(bytes, size);
  auto past_tag = [&](DWORD n) -> DWORD {
    const std::uint64_t need = std::uint64_t{tag} + n;
    return need > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(need);
  };
  if (tag < size && size - tag >= 12 && std::memcmp(bytes + tag, "RIFF", 4) == 0) {
    WavLayout w;
    std::string reason;
    switch (ScanWav(bytes + tag, size - tag, false, &w, &reason)) {
      case WavScan::kComplete: return past_tag(w.data_offset + std::min<DWORD>(limit, 0xFFFFFFFFu - w.data_offset));
      case WavScan::kNeedMore: return 0;
      default: return size;  // damaged: what is here shows it
    }
  }
  if (!limit) return 0;
  return limit > 0xFFFFFFFFu - kHeaderBytes ? 0 : past_tag(limit + kHeaderBytes);
}

}  // namespace

DWORD DecodeSoundData(const std::uint8_t* bytes, DWORD size, const char* path, PCMWAVEFORMAT* format, void** data,
                      DWORD limit, float gain) {
  // Samples are taken from these bytes alone; a size-only call may be given a file's start.
  return Decode(bytes, size, data != nullptr, path, format, data, limit, gain);
}

DWORD DecodeSoundFile(const char* path, PCMWAVEFORMAT* format, void** data, DWORD limit, float gain) {
  // The start's first sounds are decoded ahead, whole and into a block of their own.
  if (DWORD bytes = 0; data && !*data && !limit && TakePrefetchedSound(path, gain, format, data, &bytes)) return bytes;
  DWORD load_limit;
  if (data && !limit)
    load_limit = 0;
  else if (limit)
    load_limit = limit > 0xFFFFFFFFu - kHeaderBytes ? 0 : limit + kHeaderBytes;
  else
    load_limit = kHeaderBytes;
  DWORD size = 0;
  auto* file = static_cast<std::uint8_t*>(LoadWholeFile(path, &size, load_limit));
  if (!file) return 0;
  bool whole = load_limit == 0 || size < load_limit;
  if (!whole) {
    const DWORD need = BytesNeeded(file, size, limit);
    if (need == 0 || need > size) {
      LocalFree(file);
      file = static_cast<std::uint8_t*>(LoadWholeFile(path, &size, need));
      if (!file) return 0;
      whole = need == 0 || size < need;
    }
  }
  DWORD n = Decode(file, size, whole, path, format, data, limit, gain);
  LocalFree(file);
  return n;
}

bool DecodeSoundFileWithin(const char* path, PCMWAVEFORMAT* format, void** data, DWORD* bytes, float gain,
                           const SoundDecodeBounds& bounds) {
  *data = nullptr;
  *bytes = 0;
  // One byte past the bound tells a file too large for it without reading the rest.
  const DWORD load_limit = bounds.max_bytes < 0xFFFFFFFFu - 4 ? bounds.max_bytes + 1 : 0;
  DWORD size = 0;
  auto* file = static_cast<std::uint8_t*>(LoadWholeFile(path, &size, load_limit));
  if (!file) return true;  // missing or unreadable: the play's own failure
  if (load_limit && size >= load_limit) {
    LocalFree(file);
    return false;
  }
  bool cut = false;
  const DWORD n = Decode(file, size, true, path, format, data, 0, gain, &bounds, &cut);
  LocalFree(file);
  if (cut) {
    if (*data) LocalFree(*data);
    *data = nullptr;
    return false;
  }
  *bytes = n;
  return true;
}
