#include "core/files/archive_source.h"

#include <algorithm>
#include <cstring>

bool MemoryArchiveSource::ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) {
  const std::size_t start = offset < bytes_.size() ? static_cast<std::size_t>(offset) : bytes_.size();
  *got = std::min(n, bytes_.size() - start);
  std::memcpy(dst, bytes_.data() + start, *got);
  return true;
}
