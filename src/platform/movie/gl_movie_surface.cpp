// Keeps a movie picture in an OpenGL texture and copies it into a rectangle of the current draw
// target. Create makes the texture and a framebuffer with it as colour attachment, Upload replaces
// the pixels, and Draw blits from that framebuffer. The methods save the bindings they change and
// put them back, and they need the context current, as does the destructor.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/log.h"
#include "platform/movie/movie_surface.h"

namespace platform::movie {

std::unique_ptr<MovieSurface> MovieSurface::Create(int width, int height) {
  std::unique_ptr<MovieSurface> s(new MovieSurface);
  s->width_ = width;
  s->height_ = height;
  GLint texture = 0, read = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGenTextures(1, &s->texture_);
  glBindTexture(GL_TEXTURE_2D, s->texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  // The default minifying filter expects mipmaps, which this texture does not have.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenFramebuffers(1, &s->framebuffer_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s->framebuffer_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->texture_, 0);
  bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  // Tested after the bindings are restored, so failure leaves them intact too; returning destroys
  // `s`, which deletes both GL objects.
  if (!complete || glGetError() != GL_NO_ERROR) {
    LogPrint("MovieSurface: cannot make a %dx%d picture", width, height);
    return nullptr;
  }
  return s;
}

MovieSurface::~MovieSurface() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

void MovieSurface::Upload(const std::uint32_t* pixels) {
  GLint texture = 0, alignment = 4, row_length = 0, unpack_buffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer);
  // With an unpack buffer bound, GL would take `pixels` as an offset into it instead of a memory
  // address.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Zero means rows follow each other at the texture's width, without gaps.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer));
}

void MovieSurface::Draw(const RECT& dest, int target_height) {
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  // The scissor test also clips blits, so it is switched off for the copy.
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // The picture's top row is texture row 0, and so is the target's (the device keeps
  // every target top row first), so rows copy without turning.
  bool same_size = dest.right - dest.left == width_ && dest.bottom - dest.top == height_;
  // A 640x480 picture drawn from (100, 50) to (740, 530) keeps its size and is copied exactly;
  // other sizes are smoothed.
  glBlitFramebuffer(0, 0, width_, height_, dest.left, dest.top, dest.right, dest.bottom, GL_COLOR_BUFFER_BIT,
                    same_size ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace platform::movie
