// A GL buffer the user-pointer draws stream their vertices and indices through. Where the
// context offers persistent mappings the data is copied straight into the buffer's memory,
// used in two halves, each written only after the draws that read it last time have
// finished (a fence per half). The mapped buffer starts small and is replaced by one twice
// its size, up to the size asked for, when a put does not fit a half or when the half to
// enter is still being read. Without mappings every put goes through glBufferSubData and
// the storage is orphaned when the buffer is full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu/gl_api.h"

namespace platform::gpu {

class StreamRing {
 public:
  // Creates the buffer (the context is current); `size` is even.
  bool Create(GLenum target, std::size_t size);
  void Destroy();
  GLuint Buffer() const { return buffer_; }
  // The most a single put takes (the ring grows to it when needed).
  std::size_t Capacity() const { return size_ / 2; }
  // Copies `bytes` (at most Capacity()) in and returns their offset, a multiple of `align`.
  // The buffer is left bound to its target.
  std::size_t Put(const void* data, std::size_t bytes, std::size_t align);
  bool Persistent() const { return mapped_ != nullptr; }
  // A mapped ring smaller than `bytes` (and than its size) is replaced by one twice as large;
  // true when it grew. Only between frames: the draws already sent keep reading the old one.
  bool GrowToward(std::size_t bytes);
  // The size of the buffer now.
  std::size_t LiveSize() const { return live_; }

 private:
  void EnterHalf(int half);
  // Makes a mapped buffer of `bytes` the ring's (the old one is let go); false if unmapped.
  bool Allocate(std::size_t bytes);

  GLenum target_ = GL_ARRAY_BUFFER;
  GLuint buffer_ = 0;
  std::size_t size_ = 0, pos_ = 0;
  std::size_t live_ = 0;  // the size of the buffer now
  std::uint8_t* mapped_ = nullptr;
  int half_ = 0;  // the half the last put went into
  GLsync fences_[2] = {};
};

}  // namespace platform::gpu
