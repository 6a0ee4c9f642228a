#include "core/audio/sound_prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/audio/sound_decode.h"
#include "core/log.h"
#include "platform/local_memory.h"

namespace {

// On the worker, DecodeSoundFile decodes: it must not wait for its own result.
thread_local bool t_onWorker = false;

class SoundPrefetcher {
 public:
  SoundPrefetcher() = default;
  ~SoundPrefetcher() { End(); }
  SoundPrefetcher(const SoundPrefetcher&) = delete;
  SoundPrefetcher& operator=(const SoundPrefetcher&) = delete;

  bool Request(const std::string& path, float gain) {
    if (path.empty()) return false;
    std::lock_guard lock(mutex_);
    if (ended_ || entries_.size() >= kMaxPrefetchedSounds || Find(path.c_str(), gain) != entries_.end()) return false;
    entries_.push_back(Entry{path, gain});
    if (!working_) {
      // A worker that has gone through the queue has ended (or is about to: it takes no lock
      // after saying so).
      if (worker_.joinable()) worker_.join();
      try {
        worker_ = std::thread([this] { Work(); });
      } catch (const std::system_error&) {
        entries_.pop_back();  // no thread to be had: the play decodes it as always
        return false;
      }
      working_ = true;
    }
    return true;
  }

  bool Take(const char* path, float gain, PCMWAVEFORMAT* format, void** data, DWORD* bytes) {
    std::unique_lock lock(mutex_);
    auto it = Find(path, gain);
    if (it == entries_.end()) return false;
    if (it->state == State::Queued) {
      // Decoding it here is sooner than waiting for the worker to come to it.
      entries_.erase(it);
      return false;
    }
    // A running entry stays until its worker is done with it.
    done_.wait(lock, [&] {
      it = Find(path, gain);
      return it == entries_.end() || it->state == State::Done;
    });
    if (it == entries_.end()) return false;
    Entry entry = std::move(*it);
    entries_.erase(it);
    lock.unlock();
    LogKeptLines(entry.lines);
    if (format) *format = entry.format;
    *data = entry.data;
    *bytes = entry.bytes;
    return true;
  }

  void End() {
    std::unique_lock lock(mutex_);
    ended_ = true;
    // The running decode is let finish: its file is read and decoded in a few milliseconds.
    DropAllBut(State::Running);
    lock.unlock();
    if (worker_.joinable()) worker_.join();
    lock.lock();
    DropAllBut(State::Running);
    done_.notify_all();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] {
      return std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state != State::Done; });
    });
  }

  void Restart() {
    End();
    std::lock_guard lock(mutex_);
    ended_ = false;
  }

  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  enum class State { Queued, Running, Done };
  struct Entry {
    std::string path;
    float gain = 1.0f;
    State state = State::Queued;
    PCMWAVEFORMAT format{};
    void* data = nullptr;  // LocalAlloc, owned until taken
    DWORD bytes = 0;
    std::vector<std::string> lines;  // what the decode logged
  };

  std::list<Entry>::iterator Find(const char* path, float gain) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.gain == gain && e.path == path; });
  }

  // Under the mutex; what is dropped is not running (see End).
  void DropAllBut(State kept) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->state == kept) {
        ++it;
        continue;
      }
      if (it->data) LocalFree(it->data);
      it = entries_.erase(it);
    }
  }

  void Work() {
    t_onWorker = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      auto it = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.state == State::Queued; });
      if (ended_ || it == entries_.end()) {
        working_ = false;
        return;
      }
      it->state = State::Running;
      const std::string path = it->path;
      const float gain = it->gain;
      lock.unlock();
      PCMWAVEFORMAT format{};
      void* data = nullptr;
      DWORD bytes = 0;
      std::vector<std::string> lines;
      {
        LogLinesKept kept;
        bytes = DecodeSoundFile(path.c_str(), &format, &data, 0, gain);
        lines = kept.Take();
      }
      lock.lock();
      // Still there: neither Take nor End removes a running entry.
      it->format = format;
      it->data = data;
      it->bytes = bytes;
      it->lines = std::move(lines);
      it->state = State::Done;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable done_;  // a running decode is done
  std::list<Entry> entries_;      // in the order asked for
  bool working_ = false;          // the worker goes through the queue
  bool ended_ = false;
  std::thread worker_;
};

// Made at the first request, after the file access it reads through; ended before it goes.
SoundPrefetcher& Prefetcher() {
  static SoundPrefetcher prefetcher;
  return prefetcher;
}

}  // namespace

bool PrefetchSound(const std::string& path, float gain) { return Prefetcher().Request(path, gain); }

bool TakePrefetchedSound(const char* path, float gain, PCMWAVEFORMAT* format, void** data, DWORD* bytes) {
  if (t_onWorker || !path || !data || !bytes) return false;
  return Prefetcher().Take(path, gain, format, data, bytes);
}

void EndSoundPrefetch() { Prefetcher().End(); }

void WaitForSoundPrefetch() { Prefetcher().Wait(); }

std::size_t PrefetchedSoundCount() { return Prefetcher().Count(); }

void RestartSoundPrefetch() { Prefetcher().Restart(); }
