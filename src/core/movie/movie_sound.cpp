#include "core/movie/movie_sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/audio/direct_sound.h"

namespace {

using platform::movie::kSoundBytesPerSecond;
using platform::movie::MovieDecoder;

// Takes the sound at the movie's pace and drops it.
class SilentMovieSound final : public MovieSound {
 public:
  void Start() override { taken_ = 0; }
  void Feed(MovieDecoder& decoder, double time) override {
    size_t due = static_cast<size_t>(time * platform::movie::kSoundRate) * 4;
    if (due <= taken_) return;
    scratch_.resize(due - taken_);
    taken_ += decoder.ReadSound(scratch_.data(), scratch_.size());
  }
  HRESULT SetVolume(LONG) override { return S_OK; }
  void Stop() override {}

 private:
  size_t taken_ = 0;
  std::vector<std::uint8_t> scratch_;
};

// A looping one-second ring of the sound device. The sound for movie time t sits at ring
// offset t × rate and is written a quarter second before it plays, so it keeps step with
// the pictures, which follow the same clock. Sound the decoder has not delivered in time
// is left silent and dropped when it arrives.
class MixerMovieSound final : public MovieSound {
 public:
  static constexpr DWORD kRing = kSoundBytesPerSecond;
  static constexpr double kLead = 0.25;

  explicit MixerMovieSound(DSSound* sound) : sound_(sound) {}
  ~MixerMovieSound() override { Stop(); }

  void Start() override {
    std::lock_guard lock(SoundLock());
    if (Live()) sound_->buffer->Play(0, 0, DSBPLAY_LOOPING);
  }

  void Feed(MovieDecoder& decoder, double time) override {
    std::lock_guard lock(SoundLock());
    if (!Live()) return;
    std::uint64_t due = static_cast<std::uint64_t>((time + kLead) * platform::movie::kSoundRate) * 4;
    if (due <= written_) return;
    // Held up for longer than the ring lasts: what should have played is gone.
    if (due - written_ > kRing / 2) {
      owed_ += due - kRing / 2 - written_;
      written_ = due - kRing / 2;
    }
    DWORD bytes = static_cast<DWORD>(due - written_);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (FAILED(sound_->buffer->Lock(static_cast<DWORD>(written_ % kRing), bytes, &p1, &n1, &p2, &n2, 0))) return;
    Fill(decoder, static_cast<std::uint8_t*>(p1), n1);
    if (p2) Fill(decoder, static_cast<std::uint8_t*>(p2), n2);
    sound_->buffer->Unlock(p1, n1, p2, n2);
    written_ += n1 + n2;
  }

  HRESULT SetVolume(LONG attenuation) override {
    std::lock_guard lock(SoundLock());
    return Live() ? sound_->SetVolume(attenuation) : S_OK;
  }

  void Stop() override {
    std::lock_guard lock(SoundLock());
    if (sound_ && Live()) {
      sound_->buffer->Stop();
      sound_->Release();
    }
    sound_ = nullptr;
  }

 private:
  // The device may have destroyed its sounds (shut-down) before the movie closes.
  bool Live() const {
    return sound_ && g_directSound &&
           std::find(g_directSound->sounds.begin(), g_directSound->sounds.end(), sound_) !=
               g_directSound->sounds.end();
  }

  void Fill(MovieDecoder& decoder, std::uint8_t* out, DWORD bytes) {
    while (owed_ > 0) {
      scratch_.resize(static_cast<size_t>(std::min<std::uint64_t>(owed_, kRing)));
      size_t dropped = decoder.ReadSound(scratch_.data(), scratch_.size());
      owed_ -= dropped;
      if (dropped < scratch_.size()) break;
    }
    size_t got = owed_ > 0 ? 0 : decoder.ReadSound(out, bytes);
    std::memset(out + got, 0, bytes - got);
    owed_ += bytes - got;
  }

  DSSound* sound_;
  std::uint64_t written_ = 0;
  std::uint64_t owed_ = 0;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace

std::unique_ptr<MovieSound> CreateMovieSound() {
  if (g_directSound) {
    PCMWAVEFORMAT format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = platform::movie::kSoundRate;
    format.nAvgBytesPerSec = kSoundBytesPerSecond;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    DSSound* sound = nullptr;
    if (SUCCEEDED(g_directSound->CreateBuffer(&sound, DSBCAPS_GETCURRENTPOSITION2, &format, nullptr,
                                              MixerMovieSound::kRing)))
      return std::make_unique<MixerMovieSound>(sound);
  }
  return std::make_unique<SilentMovieSound>();
}
