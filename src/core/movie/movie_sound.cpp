#include "core/movie/movie_sound.h"

#include <vector>

namespace {

// Takes the sound at the movie's pace and drops it.
class SilentMovieSound final : public MovieSound {
 public:
  void Start() override { taken_ = 0; }
  void Feed(platform::movie::MovieDecoder& decoder, double time) override {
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

}  // namespace

std::unique_ptr<MovieSound> CreateMovieSound() { return std::make_unique<SilentMovieSound>(); }
