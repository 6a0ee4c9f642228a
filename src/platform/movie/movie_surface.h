// A movie picture on the graphics device: a texture the size of the video that is
// drawn, scaled, into a rectangle of the frame being built. Drawing leaves the device's
// bindings as it found them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win_types.h"

namespace platform::movie {

class MovieSurface {
 public:
  // Needs the device's context to be current (the main thread); null on failure.
  static std::unique_ptr<MovieSurface> Create(int width, int height);
  ~MovieSurface();
  MovieSurface(const MovieSurface&) = delete;
  MovieSurface& operator=(const MovieSurface&) = delete;

  // width × height pixels, 0xAARRGGBB, top row first.
  void Upload(const std::uint32_t* pixels);
  // Into the frame being built (the bound target, target_height rows); dest in the
  // target's pixels with the top row 0.
  void Draw(const RECT& dest, int target_height);

 private:
  MovieSurface() = default;
  int width_ = 0;
  int height_ = 0;
  unsigned texture_ = 0;
  unsigned framebuffer_ = 0;
};

}  // namespace platform::movie
