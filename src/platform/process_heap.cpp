#include "platform/process_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::size_t kLargestReserve = std::size_t{64} << 20;
constexpr int kHeapBlockLimit = 32 << 20;
constexpr int kKeptFreeMemory = 128 << 20;  // above the largest reserve: it is never trimmed

}  // namespace

void KeepLargeBlocksInHeap() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
  });
#endif
}

bool PlaceHeapOnLargePages(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (bytes < kLargePage || bytes > kLargestReserve) return false;
  KeepLargeBlocksInHeap();
  // The next growth of the heap takes the whole reserve at once; a block larger than what is
  // left at its top makes it grow now. Freed, it joins the reserve.
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  void* probe = std::malloc(1 << 20);
  mallopt(M_TOP_PAD, 0);
  if (!probe) return false;
  const auto first = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Under an allocator of another kind (a sanitizer's) the probe is not in the heap.
  if (end <= first || end - first > 2 * bytes) return false;
  // The whole reserve is marked; the kernel backs each 2 MiB-aligned stretch of it with one
  // page (the unaligned head keeps small ones).
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = first & ~(page - 1);
  return end - from >= kLargePage && madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE) == 0;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace platform
