/*
 * Maps the start of an open file read-only with mmap; Map first drops the earlier view, so an
 * object holds one at most.
 */
#include "platform/files/file_mapping.h"

#include <sys/mman.h>

namespace platform {

bool FileMapping::Map(const DiskFile& file, std::size_t size) {
  Unmap();
  // mmap refuses a zero length.
  if (!file.IsOpen() || size == 0) return false;
  void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
  if (view == MAP_FAILED) return false;
  data_ = static_cast<const unsigned char*>(view);
  size_ = size;
  return true;
}

void FileMapping::Unmap() {
  if (data_) munmap(const_cast<unsigned char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
