// An event a thread can wait for: manual-reset (stays set until reset) or auto-reset
// (one successful wait consumes it).
#pragma once

#include <condition_variable>
#include <mutex>

class ThreadEvent {
 public:
  ThreadEvent(bool manualReset, bool signalled) : manual_(manualReset), signalled_(signalled) {}

  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    cv_.notify_all();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
  }
  // A wait with zero timeout: true when set (an auto-reset event is then consumed).
  bool TryWait() {
    std::lock_guard<std::mutex> lock(mutex_);
    return Consume();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    Consume();
  }

 private:
  bool Consume() {
    if (!signalled_) return false;
    if (!manual_) signalled_ = false;
    return true;
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  const bool manual_;
  bool signalled_;
};
