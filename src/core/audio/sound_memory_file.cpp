/*
 * Lets vorbisfile read a block of memory as if it were a file. The callbacks share one
 * SoundMemoryFile and keep its position between 0 and size, which the unsigned subtraction in the
 * read relies on.
 */
#include "core/audio/sound_memory_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

std::size_t SoundMemoryRead(void* ptr, std::size_t element, std::size_t count, void* source) {
  auto* f = static_cast<SoundMemoryFile*>(source);
  if (!f || element == 0 || f->position >= f->size) return 0;
  // With 10 bytes left, elements of 4 and a count of 5, this gives 2; the position moves by 8.
  std::size_t n = std::min(count, static_cast<std::size_t>(f->size - f->position) / element);
  std::memcpy(ptr, f->data + f->position, n * element);
  f->position += static_cast<std::int32_t>(n * element);
  return n;
}

int SoundMemorySeek(void* source, ogg_int64_t offset, int origin) {
  auto* f = static_cast<SoundMemoryFile*>(source);
  if (!f) return -1;
  ogg_int64_t base = origin == 1 ? f->position : origin == 2 ? f->size : 0;
  if (origin < 0 || origin > 2) return -1;
  // Cutting the offset before the addition also keeps a huge one from overflowing the sum.
  if (offset > f->size) offset = f->size;  // past the end lands on the end
  ogg_int64_t target = base + offset;
  if (target < 0) return -1;
  f->position = static_cast<std::int32_t>(std::min<ogg_int64_t>(target, f->size));
  return f->position;
}

// Frees nothing: the memory stays with whoever supplied it.
int SoundMemoryClose(void* source) { return source ? 0 : -1; }

long SoundMemoryTell(void* source) {
  auto* f = static_cast<SoundMemoryFile*>(source);
  return f ? f->position : -1;
}

ov_callbacks SoundMemoryCallbacks() {
  ov_callbacks c;
  c.read_func = SoundMemoryRead;
  c.seek_func = SoundMemorySeek;
  c.close_func = SoundMemoryClose;
  c.tell_func = SoundMemoryTell;
  return c;
}
