/*
 * Mixes the playing buffers into one 16-bit stereo block. Render holds the mutex throughout,
 * clears a float accumulator, and has each registered buffer add itself through MixInto, which
 * resamples from its cursor and moves it on. Clamping comes after the last buffer has been added,
 * so loud sounds can cancel each other first.
 */
#include "platform/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/sound_buffer.h"

namespace platform {

namespace {

// Brings both widths to the 16-bit scale. 8-bit samples are unsigned around 128, so 0 becomes
// -32768 and 255 becomes 32512.
template <int Bits>
inline float Sample(const std::uint8_t* p) {
  if constexpr (Bits == 16) {
    std::int16_t s;
    std::memcpy(&s, p, 2);
    return static_cast<float>(s);
  } else {
    return static_cast<float>((static_cast<int>(*p) - 128) * 256);
  }
}

// A view of one buffer for a single call; the data stays owned by the buffer.
struct Voice {
  const std::uint8_t* data;
  std::uint64_t frames;
  bool looping;
  std::uint64_t step;  // source frames per output frame, 32.32
  float left;
  float right;
  // Frames a writer holds locked: [from, to) and [0, wrapped).
  std::uint64_t locked_from, locked_to, locked_wrapped;
  bool Locked(std::uint64_t f) const { return (f >= locked_from && f < locked_to) || f < locked_wrapped; }
};

// Adds the voice to the accumulator from `position` on; returns false when a one-shot
// voice ran off its end (the position then goes back to the start).
template <int Bits, int Channels, bool Guarded>
bool MixVoice(const Voice& v, std::uint64_t& position, float* acc, int frames) {
  constexpr int kBlock = Bits / 8 * Channels;
  constexpr float kFraction = 1.0f / 4294967296.0f;
  for (int i = 0; i < frames; ++i) {
    // The high half is the frame and the low half the way to the next one. A 22050 Hz source steps
    // by 0.5, so every second output frame is the midpoint of two neighbours.
    std::uint64_t index = position >> 32;
    std::uint32_t fraction = static_cast<std::uint32_t>(position);
    const std::uint8_t* a = v.data + index * kBlock;
    const bool silent = Guarded && v.Locked(index);
    float l = silent ? 0.0f : Sample<Bits>(a);
    float r = silent ? 0.0f : Channels == 2 ? Sample<Bits>(a + Bits / 8) : l;
    if (fraction) {
      std::uint64_t next = index + 1;
      // Past the last frame a loop blends into frame 0, while a one-shot sound blends with the
      // last frame itself instead of reading beyond the data.
      if (next >= v.frames) next = v.looping ? 0 : index;
      const std::uint8_t* b = v.data + next * kBlock;
      float t = static_cast<float>(fraction) * kFraction;
      const bool silent_next = Guarded && v.Locked(next);
      float l2 = silent_next ? 0.0f : Sample<Bits>(b);
      float r2 = silent_next ? 0.0f : Channels == 2 ? Sample<Bits>(b + Bits / 8) : l2;
      l += (l2 - l) * t;
      r += (r2 - r) * t;
    }
    acc[2 * i] += l * v.left;
    acc[2 * i + 1] += r * v.right;
    position += v.step;
    if ((position >> 32) >= v.frames) {
      if (!v.looping) {
        position = 0;
        return false;
      }
      // Keeps the overshoot so the loop stays in time: 10.5 in a 10-frame loop becomes 0.5. The
      // remainder also covers steps longer than the whole loop.
      position %= v.frames << 32;
    }
  }
  return true;
}

// Picks the specialised loop once per call, which keeps these tests out of the per-frame work.
bool Mix(const Voice& v, bool sixteen, bool stereo, bool guarded, std::uint64_t& pos, float* acc, int n) {
  if (guarded) {
    if (sixteen) return stereo ? MixVoice<16, 2, true>(v, pos, acc, n) : MixVoice<16, 1, true>(v, pos, acc, n);
    return stereo ? MixVoice<8, 2, true>(v, pos, acc, n) : MixVoice<8, 1, true>(v, pos, acc, n);
  }
  if (sixteen) return stereo ? MixVoice<16, 2, false>(v, pos, acc, n) : MixVoice<16, 1, false>(v, pos, acc, n);
  return stereo ? MixVoice<8, 2, false>(v, pos, acc, n) : MixVoice<8, 1, false>(v, pos, acc, n);
}

}  // namespace

void SoundBuffer::MixInto(float* acc, int frames) {
  if (!playing_ || frames_ == 0) return;
  DWORD rate = frequency_ ? frequency_ : format_.nSamplesPerSec;
  Voice v{data_.get(), frames_, looping_, (static_cast<std::uint64_t>(rate) << 32) / SoundMixer::kRate,
          gain_left_, gain_right_, locked_from_, locked_to_, locked_wrapped_};
  // SetCurrentPosition can land in a trailing partial frame, which equals frames_ and would be
  // read past the last whole frame.
  if ((position_ >> 32) >= frames_) position_ = 0;
  if (!Mix(v, format_.wBitsPerSample == 16, format_.nChannels == 2, locked_, position_, acc, frames))
    playing_ = false;
}

// The output needs room for two samples per frame. Time counts even when nothing plays.
void SoundMixer::Render(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  accumulator_.assign(static_cast<std::size_t>(frames) * kChannels, 0.0f);
  for (SoundBuffer* b : buffers_) b->MixInto(accumulator_.data(), frames);
  for (std::size_t i = 0; i < accumulator_.size(); ++i) {
    float s = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
    out[i] = static_cast<std::int16_t>(std::lrintf(s));
  }
  frames_rendered_ += static_cast<std::uint64_t>(frames);
}

std::uint64_t SoundMixer::frames_rendered() const {
  std::lock_guard lock(mutex_);
  return frames_rendered_;
}

}  // namespace platform
