// MPEG audio (layers I to III) decoded to 16-bit PCM with libmpg123, from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct MpegAudio {
  std::vector<std::uint8_t> pcm;  // interleaved signed 16-bit little-endian samples
  int channels = 0;
  long rate = 0;
};

// Decodes the frames in `data`; stops once at least `max_bytes` of PCM are out (0 = no
// limit), or when `stop` (asked before each block of at most 16 KB of PCM) answers true.
// False with a reason when no audio can be decoded; a stream that goes bad half way, or is
// stopped, keeps what was decoded before.
bool DecodeMpegAudio(const std::uint8_t* data, std::size_t size, std::size_t max_bytes, MpegAudio* out,
                     std::string* error, const std::function<bool()>& stop = {});

}  // namespace platform
