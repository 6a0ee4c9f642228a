#include "platform/process_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::size_t kLargestReserve = std::size_t{64} << 20;
constexpr int kHeapBlockLimit = 32 << 20;
// After start-up: the smallest block mapped apart. The driver's vertices of a large draw (about
// a megabyte) stay in the heap; pictures of 1024 x 512 and larger and the targets do not.
constexpr int kMappedBlock = 2 << 20;
constexpr int kKeptFreeMemory = 128 << 20;  // above the largest reserve: it is never trimmed
constexpr int kDefaultTopPad = 128 << 10;   // the C library's own padding of each heap growth

}  // namespace

void KeepLargeBlocksInHeap() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
#endif
}

void MapLargeBlocksApart() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, kMappedBlock);
#endif
}

namespace {

// The worker that gives free heap pages back. It holds the heap's lock while it works: a
// thread that allocates meanwhile waits for it, but none spends its own time on it.
class HeapReturner {
 public:
  ~HeapReturner() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Request() {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    ++requested_;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }
  std::uint64_t Requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    const std::uint64_t wanted = requested_;
    served_cv_.wait(lock, [&] { return served_ >= wanted || stop_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || served_ < requested_; });
      if (stop_) return;
      const std::uint64_t serving = requested_;
      lock.unlock();
#ifdef __GLIBC__
      malloc_trim(0);
#endif
      lock.lock();
      served_ = serving;
      served_cv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, served_cv_;
  std::uint64_t requested_ = 0, served_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

HeapReturner& TheHeapReturner() {
  static HeapReturner returner;
  return returner;
}

}  // namespace

void ReturnFreeHeapPages() { TheHeapReturner().Request(); }

void WaitForFreeHeapPages() { TheHeapReturner().Wait(); }

std::uint64_t FreeHeapPageRequests() { return TheHeapReturner().Requested(); }

HeapReserve PlaceHeapOnLargePages(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (bytes < kLargePage || bytes > kLargestReserve) return {};
  KeepLargeBlocksInHeap();
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // The reserve is the free space at the top of the heap. When it is short, a block too large
  // for any freed one makes the heap grow (by itself and the padding: the reserve); freed,
  // the block joins the top again.
  if (mallinfo2().keepcost < bytes) {
    const std::size_t block = std::min<std::size_t>(bytes, kHeapBlockLimit - 2 * page);
    mallopt(M_TOP_PAD, static_cast<int>(bytes - block));
    void* grow = std::malloc(block);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    if (!grow) return {};
    std::free(grow);
  }
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::size_t top = mallinfo2().keepcost;
  // Under an allocator of another kind (a sanitizer's) the heap did not grow.
  if (top < bytes || top > end) return {};
  // The whole reserve is marked; the kernel backs each 2 MiB-aligned stretch of it with one
  // page (an unaligned head keeps small ones).
  const std::uintptr_t from = (end - top) & ~(page - 1);
  if (madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE) != 0) return {};
  return {reinterpret_cast<void*>(from), end - from};
#else
  (void)bytes;
  return {};
#endif
}

}  // namespace platform
