#include "platform/gpu/zeroed_bytes.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform::gpu {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void ZeroedBytes::Assign(std::size_t size) {
  Free();
  if (size == 0) return;
  if (size < kMappedFrom) {
    data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (!data_) throw std::bad_alloc();
    size_ = size;
    return;
  }
  // Whole 2 MiB pages, and one more of room to start the block on a page boundary.
  if (size > SIZE_MAX - 2 * kLargePage) throw std::bad_alloc();
  const std::size_t pages = (size + kLargePage - 1) / kLargePage * kLargePage;
  const std::size_t span = pages + kLargePage;
  void* mapping = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  const auto start = (reinterpret_cast<std::uintptr_t>(mapping) + kLargePage - 1) & ~(kLargePage - 1);
  // Where the system has no 2 MiB pages for it the block still works on small ones.
  madvise(reinterpret_cast<void*>(start), pages, MADV_HUGEPAGE);
  mapping_ = mapping;
  mapping_size_ = span;
  data_ = reinterpret_cast<std::uint8_t*>(start);
  size_ = size;
}

void ZeroedBytes::Free() {
  if (mapping_)
    munmap(mapping_, mapping_size_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mapping_size_ = 0;
}

}  // namespace platform::gpu
