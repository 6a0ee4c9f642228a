// A file in memory as vorbisfile reads it: the four callbacks over a data pointer, a size
// and a read position.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vorbis/vorbisfile.h>

struct SoundMemoryFile {
  const std::uint8_t* data = nullptr;
  std::int32_t size = 0;
  std::int32_t position = 0;
};

// Whole elements only: min(count, (size - position) / element size).
std::size_t SoundMemoryRead(void* ptr, std::size_t element, std::size_t count, void* source);
// Origin 0 start, 1 current, 2 end; -1 for a negative target, else the position (at most the size).
int SoundMemorySeek(void* source, ogg_int64_t offset, int origin);
int SoundMemoryClose(void* source);
long SoundMemoryTell(void* source);

ov_callbacks SoundMemoryCallbacks();
