// The device's lock: recursive, as a thread drawing may call back into the device while it
// holds it. Every device call takes it, so its uncontended path is one compare-and-swap to
// enter and one store to leave, and a nested hold (a caller that holds it around several
// calls) one compare and one increment; a thread that finds it held sleeps on it (futex)
// until it is let go. The quick paths are inlined wherever the lock is taken, however large the
// caller (a unity batch's inlining budget would otherwise decide); the waiting is out of line.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::gpu {

class DeviceLock {
 public:
  [[gnu::always_inline]] void lock() {
    const std::uint32_t me = ThreadTag();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return;
    }
    std::uint32_t expected = 0;
    if (!owner_.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
      [[unlikely]] WaitFor(me);
    depth_ = 1;
  }
  [[gnu::always_inline]] bool try_lock() {
    const std::uint32_t me = ThreadTag();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return true;
    }
    std::uint32_t expected = 0;
    if (!owner_.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
      return false;
    depth_ = 1;
    return true;
  }
  [[gnu::always_inline]] void unlock() {
    if (--depth_) return;
    // Sequentially consistent, so that the check for sleepers inside the notify cannot be
    // ordered before the store and miss a thread that has just gone to sleep.
    owner_.store(0, std::memory_order_seq_cst);
    owner_.notify_all();
  }

 private:
  // Sleeps until the lock is free and takes it for `me`.
  [[gnu::noinline]] void WaitFor(std::uint32_t me) {
    std::uint32_t expected = 0;
    while (!owner_.compare_exchange_weak(expected, me, std::memory_order_acquire, std::memory_order_relaxed)) {
      if (expected) owner_.wait(expected, std::memory_order_relaxed);
      expected = 0;
    }
  }

  // A number of this thread's own, never 0.
  [[gnu::always_inline]] static std::uint32_t ThreadTag() {
    static std::atomic<std::uint32_t> next{0};
    static thread_local std::uint32_t tag = 0;
    if (!tag) [[unlikely]] tag = next.fetch_add(1, std::memory_order_relaxed) + 1;
    return tag;
  }

  std::atomic<std::uint32_t> owner_{0};  // the holding thread's tag, 0 when free
  int depth_ = 0;                        // touched by the holder only
};

// Holds a DeviceLock for a scope, as std::lock_guard does, inlined wherever it is used (the
// device's draw and state calls, and the callers that hold it around several of them).
class DeviceLockGuard {
 public:
  [[gnu::always_inline]] explicit DeviceLockGuard(DeviceLock& lock) : lock_(lock) { lock_.lock(); }
  [[gnu::always_inline]] ~DeviceLockGuard() { lock_.unlock(); }
  DeviceLockGuard(const DeviceLockGuard&) = delete;
  DeviceLockGuard& operator=(const DeviceLockGuard&) = delete;

 private:
  DeviceLock& lock_;
};

}  // namespace platform::gpu
