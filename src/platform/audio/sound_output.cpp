/*
 * Provides what calls the mixer's Render. OpenSoundOutput picks the output by kind, and the
 * returned object keeps it running until destroyed. The silent output owns a thread that renders
 * and discards blocks by the clock; the manual one does nothing. The mode is a separate global
 * that steers driver enumeration, not outputs already open.
 */
#include "platform/audio/sound_output.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/sound_mixer.h"

namespace platform {

namespace {

std::atomic<SoundOutputMode> g_mode{SoundOutputMode::kAuto};

// Renders into a scratch block at the pace of the steady clock, so cursors, one-shot
// clean-up and music streaming behave as with a device.
class SilentOutput final : public SoundOutput {
 public:
  explicit SilentOutput(std::shared_ptr<SoundMixer> mixer) : mixer_(std::move(mixer)) {
    // Started in the body, once the mutex, condition and flag that Run uses exist.
    thread_ = std::thread([this] { Run(); });
  }
  ~SilentOutput() override {
    {
      // Set under the mutex so Run cannot miss the wake-up between testing the flag and sleeping.
      // The mutex is released before the join because Run needs it to return from its wait.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::uint64_t done = 0;
    std::vector<std::int16_t> scratch;
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
      if (stop_) break;
      auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
      // Counted from the start, not from the last wake-up, so late wake-ups and rounding do not
      // add up: 10 ms makes 441 frames due, 25 ms 1102.
      std::uint64_t due = static_cast<std::uint64_t>(elapsed) * SoundMixer::kRate / 1000000;
      while (done < due) {
        // Bounds the scratch block after a stall; one second is caught up in 11 blocks.
        int n = static_cast<int>(std::min<std::uint64_t>(due - done, 4096));
        scratch.resize(static_cast<std::size_t>(n) * SoundMixer::kChannels);
        mixer_->Render(scratch.data(), n);
        done += static_cast<std::uint64_t>(n);
      }
    }
  }

  std::shared_ptr<SoundMixer> mixer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// Lets a device count as open while its owner calls Render on the mixer.
class ManualOutput final : public SoundOutput {};

}  // namespace

void SetSoundOutputMode(SoundOutputMode mode) { g_mode = mode; }
SoundOutputMode CurrentSoundOutputMode() { return g_mode; }

std::unique_ptr<SoundOutput> OpenSilentSoundOutput(std::shared_ptr<SoundMixer> mixer) {
  return std::make_unique<SilentOutput>(std::move(mixer));
}

std::unique_ptr<SoundOutput> OpenSoundOutput(SoundOutputKind kind, std::shared_ptr<SoundMixer> mixer,
                                             std::string* description) {
  switch (kind) {
    case SoundOutputKind::kSdl:
      return OpenSdlSoundOutput(std::move(mixer), description);
    case SoundOutputKind::kSilent:
      if (description) *description = "silent output";
      return OpenSilentSoundOutput(std::move(mixer));
    case SoundOutputKind::kManual:
      if (description) *description = "manual output";
      return std::make_unique<ManualOutput>();
  }
  return nullptr;
}

}  // namespace platform
