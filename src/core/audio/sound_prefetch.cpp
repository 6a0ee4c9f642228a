#include "core/audio/sound_prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/audio/sound_decode.h"
#include "core/files/file_access.h"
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
    if (ended_) return false;
    auto it = Find(path, gain);
    if (it == entries_.end()) return false;
    if (it->state == State::Queued) {
      // Decoding it here is sooner than waiting for the worker to come to it.
      entries_.erase(it);
      return false;
    }
    // A running entry stays until its worker is done with it (and removes it when it was
    // stopped or passed the budget).
    done_.wait(lock, [&] {
      it = Find(path, gain);
      return it == entries_.end() || it->state == State::Done;
    });
    if (it == entries_.end()) return false;
    Entry entry = std::move(*it);
    entries_.erase(it);
    held_ -= entry.bytes;
    lock.unlock();
    // The path may name another file by now (written over, replaced, a FIFO in its place):
    // that one is the play's to decode, and to fail with its own lines.
    if (IdentifyFile(path) != entry.identity) {
      if (entry.data) LocalFree(entry.data);
      return false;
    }
    LogKeptLines(entry.lines);
    taken_.fetch_add(1);
    if (format) *format = entry.format;
    *data = entry.data;
    *bytes = entry.bytes;
    return true;
  }

  void Release() {
    std::lock_guard lock(mutex_);
    Stop();
    done_.notify_all();
  }

  void End() {
    std::unique_lock lock(mutex_);
    Stop();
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

  std::size_t Bytes() {
    std::lock_guard lock(mutex_);
    return held_;
  }

  std::size_t Taken() const { return taken_.load(); }

  void SetStopHook(std::function<void(const std::atomic<bool>&)> hook) {
    std::lock_guard lock(mutex_);
    stopHook_ = std::move(hook);
  }

 private:
  enum class State { Queued, Running, Done };
  struct Entry {
    std::string path;
    float gain = 1.0f;
    State state = State::Queued;
    FileIdentity identity;  // of the file decoded
    PCMWAVEFORMAT format{};
    void* data = nullptr;  // LocalAlloc, owned until taken
    DWORD bytes = 0;
    std::vector<std::string> lines;  // what the decode logged
  };
  // What the worker made of one entry; not kept when the file was not there to decode ahead,
  // would have passed the budget or the decode was stopped.
  struct Decoded {
    bool kept = false;
    FileIdentity identity;
    PCMWAVEFORMAT format{};
    void* data = nullptr;
    DWORD bytes = 0;
    std::vector<std::string> lines;
  };

  std::list<Entry>::iterator Find(const char* path, float gain) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.gain == gain && e.path == path; });
  }

  // Under the mutex: later requests are refused, the running decode stops at its next block
  // (its worker then drops it) and the rest is dropped.
  void Stop() {
    ended_.store(true);
    ended_.notify_all();
    DropAllBut(State::Running);
  }

  // Under the mutex; what is dropped is not running (see Stop).
  void DropAllBut(State kept) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->state == kept) {
        ++it;
        continue;
      }
      if (it->data) LocalFree(it->data);
      held_ -= it->bytes;
      it = entries_.erase(it);
    }
  }

  // Off the mutex, on the worker: only a file that is there and within what is left of the
  // budget is decoded ahead, and its decode stops at an end or a release.
  Decoded DecodeAhead(const std::string& path, float gain, DWORD room,
                      const std::function<void(const std::atomic<bool>&)>& hook) {
    Decoded d;
    d.identity = IdentifyFile(path.c_str());
    if (!d.identity.regular || d.identity.size > room) return d;
    SoundDecodeBounds bounds;
    bounds.max_bytes = room;
    bounds.stop = [this, &hook] {
      if (hook) hook(ended_);
      return ended_.load();
    };
    LogLinesKept kept;
    d.kept = DecodeSoundFileWithin(path.c_str(), &d.format, &d.data, &d.bytes, gain, bounds);
    d.lines = kept.Take();
    return d;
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
      const DWORD room = static_cast<DWORD>(kSoundPrefetchBudget - held_);
      const auto hook = stopHook_;
      lock.unlock();
      Decoded d = DecodeAhead(path, gain, room, hook);
      lock.lock();
      // Still there: nothing but its worker removes a running entry.
      if (ended_ || !d.kept) {
        if (d.data) LocalFree(d.data);
        entries_.erase(it);
      } else {
        it->identity = d.identity;
        it->format = d.format;
        it->data = d.data;
        it->bytes = d.bytes;
        it->lines = std::move(d.lines);
        it->state = State::Done;
        held_ += d.bytes;
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable done_;  // a running decode is done
  std::list<Entry> entries_;      // in the order asked for
  std::size_t held_ = 0;          // PCM bytes of the results done
  bool working_ = false;          // the worker goes through the queue
  std::atomic<bool> ended_{false};  // set under the mutex; read by a decode between its blocks
  std::atomic<std::size_t> taken_{0};  // results taken by plays, for tests
  std::function<void(const std::atomic<bool>&)> stopHook_;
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

void ReleaseSoundPrefetch() { Prefetcher().Release(); }

void EndSoundPrefetch() { Prefetcher().End(); }

void WaitForSoundPrefetch() { Prefetcher().Wait(); }

std::size_t PrefetchedSoundCount() { return Prefetcher().Count(); }

std::size_t PrefetchedSoundBytes() { return Prefetcher().Bytes(); }

std::size_t PrefetchedSoundsTaken() { return Prefetcher().Taken(); }

void RestartSoundPrefetch() { Prefetcher().Restart(); }

void SetSoundPrefetchStopHook(std::function<void(const std::atomic<bool>& stop)> hook) {
  Prefetcher().SetStopHook(std::move(hook));
}
