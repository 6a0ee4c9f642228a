// The software mixer behind the sound device: every secondary buffer of one device is
// mixed into 44.1 kHz 16-bit stereo, the primary buffer's fixed format. Whatever drives
// the output (the SDL audio thread, the silent clock, a test) calls Render; buffers change
// their state under the mixer's lock, so a cursor never moves in the middle of a call.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class SoundBuffer;

class SoundMixer {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // Writes `frames` interleaved stereo frames and advances every playing buffer.
  void Render(std::int16_t* out, int frames);
  // Frames rendered so far.
  std::uint64_t frames_rendered() const;

 private:
  friend class SoundBuffer;
  mutable std::mutex mutex_;
  std::vector<SoundBuffer*> buffers_;  // live secondary buffers, in creation order
  std::vector<float> accumulator_;
  std::uint64_t frames_rendered_ = 0;
};

}  // namespace platform
