// A movie file decoded on a worker thread: video frames as 0xAARRGGBB pictures with
// their times, and the sound as 44.1 kHz 16-bit stereo PCM. The player takes frames
// by time and sound by the byte; the worker waits while either queue is full, so a
// movie never occupies more than a fraction of a second of decoded data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform::movie {

constexpr int kSoundRate = 44100;
constexpr int kSoundBytesPerSecond = kSoundRate * 4;

struct VideoFrame {
  double time = 0.0;  // seconds from the start
  std::vector<std::uint32_t> pixels;
};

class MovieDecoder {
 public:
  virtual ~MovieDecoder() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Starts the worker (once).
  virtual void Start() = 0;
  // Waits up to `milliseconds` until the first picture and a quarter second of sound
  // are there (or the worker has stopped); true when they are.
  virtual bool WaitUntilReady(int milliseconds) = 0;
  // Stops and joins the worker; nothing is decoded afterwards.
  virtual void Stop() = 0;
  // Removes every frame due at `time`; the newest goes to *frame. False when none was due.
  virtual bool TakeFrameAt(double time, VideoFrame* frame) = 0;
  // Copies up to `bytes` of sound; returns the bytes copied.
  virtual size_t ReadSound(std::uint8_t* out, size_t bytes) = 0;
  // The worker has reached the end of the file (or gave up on it) and everything it
  // decoded has been taken.
  virtual bool Drained() const = 0;
  // When the last frame or sound ends (known once the worker has reached the end).
  virtual double EndTime() const = 0;
  // What went wrong while decoding (empty when nothing did).
  virtual std::string Problem() const = 0;
};

// Opens the file (a disk path in UTF-8) and checks that it has a video and a sound
// stream that can be decoded. Failures: HRESULT_FILE_NOT_FOUND, VFW_E_UNKNOWN_FILE_TYPE,
// VFW_E_INVALID_FILE_FORMAT, VFW_E_CANNOT_RENDER (no video), VFW_E_NOT_FOUND (no sound),
// VFW_E_UNSUPPORTED_STREAM (no decoder).
HRESULT OpenMovieFile(const std::string& path, std::unique_ptr<MovieDecoder>* decoder);

}  // namespace platform::movie
