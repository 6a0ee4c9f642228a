// Sound files of any kind through the decoder: WAV headers, Ogg Vorbis streams, MPEG
// audio frames and ID3 tags. The first byte picks the call: samples or header only, with
// or without a limit, with or without a gain.
#include <cstddef>
#include <cstdint>

#include "core/audio/sound_decode.h"
#include "core/log.h"
#include "platform/local_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t* file = data + 1;
  const DWORD n = static_cast<DWORD>(size - 1);
  const DWORD limit = (mode & 1) ? 4096u * (1 + (mode >> 4)) : 0;
  const float gain = (mode & 2) ? 2.0f : 1.0f;
  LogSwitchOff quiet;  // bad input is logged; thousands of lines a second help nobody here
  PCMWAVEFORMAT format{};
  void* block = nullptr;
  DWORD got = DecodeSoundData(file, n, "fuzz", &format, (mode & 4) ? nullptr : &block, limit, gain);
  if (block) {
    // Every byte the decoder claims must be readable.
    volatile std::uint8_t sum = 0;
    const auto* p = static_cast<const std::uint8_t*>(block);
    for (DWORD i = 0; i < got; ++i) sum = sum + p[i];
    LocalFree(block);
  }
  return 0;
}
