/*
 * Finds the format fields and the data position of a WAV file by stepping from chunk to chunk
 * within the size given. ScanWav fills the layout as it goes; DecodeWavSound then judges whether
 * that format can be played and copies the samples. Running out of bytes gives kNeedMore, with no
 * reason text, unless the bytes are the whole file.
 */
#include "core/audio/wav_file.h"

#include <cstring>

namespace {

WORD U16(const std::uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD U32(const std::uint8_t* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

constexpr WORD kExtensible = 0xFFFE;
// The sub-format GUIDs of the extensible form are {tag}-0000-0010-8000-00AA00389B71.
constexpr std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

WavScan Fail(WavScan result, std::string* reason, const char* text) {
  *reason = text;
  return result;
}

}  // namespace

WavScan ScanWav(const std::uint8_t* b, DWORD size, bool whole, WavLayout* out, std::string* reason) {
  *out = WavLayout{};
  if (size < 12) return whole ? Fail(WavScan::kNotWave, reason, "not a RIFF WAVE file") : WavScan::kNeedMore;
  if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return Fail(WavScan::kNotWave, reason,
                std::memcmp(b, "RIFX", 4) == 0 ? "big-endian WAVE file" : "not a RIFF WAVE file");
  DWORD at = 12;
  while (!(out->has_format && out->has_data)) {
    // A step past the end returns further down, so `at` never exceeds `size` and this unsigned
    // subtraction cannot wrap.
    if (size - at < 8) {
      if (!whole) return WavScan::kNeedMore;
      return Fail(WavScan::kDamaged, reason, out->has_format ? "no data chunk" : "no format chunk");
    }
    const std::uint8_t* chunk = b + at;
    const DWORD length = U32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      out->has_data = true;
      out->data_offset = at + 8;
      // The stated length is not checked against the bytes given; DecodeWavSound cuts it to what
      // is present before it copies.
      out->data_size = length;
      if (!out->has_format) return Fail(WavScan::kDamaged, reason, "data chunk before the format chunk");
      break;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return Fail(WavScan::kDamaged, reason, "format chunk too short");
      if (size - at - 8 < length) {
        if (!whole) return WavScan::kNeedMore;
        return Fail(WavScan::kDamaged, reason, "format chunk cut short");
      }
      const std::uint8_t* f = chunk + 8;
      out->has_format = true;
      out->tag = U16(f);
      out->channels = U16(f + 2);
      out->rate = U32(f + 4);
      out->block_align = U16(f + 12);
      out->bits = U16(f + 14);
      if (out->tag == kExtensible) {
        if (length < 40 || U16(f + 16) < 22) return Fail(WavScan::kDamaged, reason, "extensible format chunk too short");
        // With any other GUID tail the tag stays kExtensible, which DecodeWavSound refuses as not
        // PCM.
        out->tag = std::memcmp(f + 26, kGuidTail, sizeof kGuidTail) == 0 ? U16(f + 24) : kExtensible;
      }
    }
    // Summed in 64 bits, as a length near 4 GB would wrap a DWORD and send the walk backwards. A
    // 5-byte chunk at 12 puts the next one at 12 + 8 + 5 + 1 = 26.
    const std::uint64_t next = std::uint64_t{at} + 8 + length + (length & 1);
    if (next > size) {
      if (!whole) return WavScan::kNeedMore;
      return Fail(WavScan::kDamaged, reason, out->has_format ? "no data chunk" : "no format chunk");
    }
    at = static_cast<DWORD>(next);
  }
  return WavScan::kComplete;
}
