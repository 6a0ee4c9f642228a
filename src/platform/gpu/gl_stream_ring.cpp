#include "platform/gpu/gl_stream_ring.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/gl_caps.h"

namespace platform::gpu {

bool StreamRing::Create(GLenum target, std::size_t size) {
  target_ = target;
  size_ = size & ~std::size_t{1};
  pos_ = 0;
  half_ = 0;
  // A mapped ring starts at a sixty-fourth of its size (made storage is zero-filled by
  // drivers, and every fresh page costs start-up a fault; the first frames draw little) and
  // grows when a put or the GPU's pace asks for more.
  if (HasGlVersionOrExtension(4, 4, "GL_ARB_buffer_storage") && Allocate(std::max<std::size_t>(size_ / 64, 2) & ~std::size_t{1})) return true;
  glGenBuffers(1, &buffer_);
  glBindBuffer(target_, buffer_);
  live_ = size_;
  glBufferData(target_, static_cast<GLsizeiptr>(size_), nullptr, GL_STREAM_DRAW);
  return buffer_ != 0;
}

bool StreamRing::Allocate(std::size_t bytes) {
  const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
  // The new buffer is made while the old one lives, so it never takes the old one's name
  // (draw code skips binding a buffer name it bound last).
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(target_, buffer);
  glBufferStorage(target_, static_cast<GLsizeiptr>(bytes), nullptr, flags);
  auto* mapped = static_cast<std::uint8_t*>(glMapBufferRange(target_, 0, static_cast<GLsizeiptr>(bytes), flags));
  if (!mapped) {
    glDeleteBuffers(1, &buffer);
    if (buffer_) glBindBuffer(target_, buffer_);
    return false;
  }
  // Draws already issued keep reading the old buffer: GL lets it go once they are done.
  for (GLsync& f : fences_)
    if (f) glDeleteSync(f), f = nullptr;
  if (buffer_) {
    glBindBuffer(target_, buffer_);
    if (mapped_) glUnmapBuffer(target_);
    glDeleteBuffers(1, &buffer_);
    glBindBuffer(target_, buffer);
  }
  buffer_ = buffer;
  mapped_ = mapped;
  live_ = bytes;
  pos_ = 0;
  half_ = 0;
  return true;
}

void StreamRing::Destroy() {
  for (GLsync& f : fences_)
    if (f) glDeleteSync(f), f = nullptr;
  if (buffer_) {
    if (mapped_) {
      glBindBuffer(target_, buffer_);
      glUnmapBuffer(target_);
    }
    glDeleteBuffers(1, &buffer_);
  }
  buffer_ = 0;
  mapped_ = nullptr;
}

bool StreamRing::GrowToward(std::size_t bytes) {
  if (!mapped_ || live_ >= std::min(bytes, size_)) return false;
  return Allocate(std::min(live_ * 2, size_));
}

// Leaving one half for the other: the draws issued so far are the last to read the half
// left, so its fence goes in now; the half entered is written only once its own fence (put
// in when it was left before) has passed.
void StreamRing::EnterHalf(int half) {
  if (half == half_) return;
  if (fences_[half_]) glDeleteSync(fences_[half_]);
  fences_[half_] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (GLsync& f = fences_[half]) {
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    while (glClientWaitSync(f, flags, 1000000000) == GL_TIMEOUT_EXPIRED) flags = 0;
    glDeleteSync(f);
    f = nullptr;
  }
  half_ = half;
}

std::size_t StreamRing::Put(const void* data, std::size_t bytes, std::size_t align) {
  glBindBuffer(target_, buffer_);
  std::size_t offset = (pos_ + align - 1) / align * align;
  if (!mapped_) {
    if (offset + bytes > size_) {
      glBufferData(target_, static_cast<GLsizeiptr>(size_), nullptr, GL_STREAM_DRAW);
      offset = 0;
    }
    glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    pos_ = offset + bytes;
    return offset;
  }
  // A put larger than a half grows the ring to hold it.
  if (bytes > live_ / 2 && live_ < size_) {
    std::size_t grown = live_;
    while (grown < size_ && bytes > grown / 2) grown *= 2;
    if (Allocate(std::min(grown, size_))) offset = 0;
  }
  // A put never straddles the halves: it starts the next half (or the first, from the end).
  std::size_t half = live_ / 2;
  if (offset < half && offset + bytes > half) offset = (half + align - 1) / align * align;
  if (offset + bytes > live_) offset = 0;
  const int next = offset < half ? 0 : 1;
  // Entering a half the GPU still reads: a ring below its size doubles instead of waiting.
  if (next != half_ && live_ < size_ && fences_[next] &&
      glClientWaitSync(fences_[next], 0, 0) == GL_TIMEOUT_EXPIRED && Allocate(std::min(live_ * 2, size_)))
    offset = 0;
  half = live_ / 2;
  EnterHalf(offset < half ? 0 : 1);
  std::memcpy(mapped_ + offset, data, bytes);
  pos_ = offset + bytes;
  return offset;
}

}  // namespace platform::gpu
