// Where a movie's sound goes: a streaming buffer of the sound device, kept filled a
// little ahead of the movie's clock. Without a sound device the sound is taken from the
// decoder at the same pace and dropped, so the movie still runs and ends on time.
#pragma once

#include <memory>

#include "platform/movie/movie_decoder.h"
#include "platform/win_types.h"

class MovieSound {
 public:
  virtual ~MovieSound() = default;
  virtual void Start() = 0;
  // Moves the sound due by `time` seconds (plus the buffer's lead) from the decoder.
  virtual void Feed(platform::movie::MovieDecoder& decoder, double time) = 0;
  // Attenuation in hundredths of a decibel (-10000 … 0).
  virtual HRESULT SetVolume(LONG attenuation) = 0;
  virtual void Stop() = 0;
};

std::unique_ptr<MovieSound> CreateMovieSound();
