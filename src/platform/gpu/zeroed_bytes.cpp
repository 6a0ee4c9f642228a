/*
 * Allocates and releases a block of zero bytes, taking it by size from calloc or from a private
 * anonymous mapping. A non-null mapping_ later tells Free that munmap must release data_, so the
 * calloc path leaves it null.
 */
#include "platform/gpu/zeroed_bytes.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform::gpu {

void ZeroedBytes::Assign(std::size_t size) {
  Free();
  if (size == 0) return;
  if (size < kMappedFrom) {
    data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (!data_) throw std::bad_alloc();
    size_ = size;
    return;
  }
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
  // Where the system refuses the advice the block still works, on whatever pages it gets.
  madvise(mapping, size, MADV_NOHUGEPAGE);
#endif
  mapping_ = mapping;
  mapping_size_ = size;
  data_ = static_cast<std::uint8_t*>(mapping);
  size_ = size;
}

void ZeroedBytes::Free() {
  if (mapping_)
    munmap(mapping_, mapping_size_);
  else
    std::free(data_);
  // With all four fields reset, a second Free does nothing.
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mapping_size_ = 0;
}

}  // namespace platform::gpu
