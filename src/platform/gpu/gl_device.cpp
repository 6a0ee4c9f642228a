#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu/gl_device.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include "core/log.h"
#include "platform/video/window.h"

namespace platform::gpu {

std::unique_ptr<GlDevice> GlDevice::Create(HWND window, int width, int height, bool vsync) {
  auto native = static_cast<SDL_Window*>(NativeWindowOf(window));
  if (!native) {
    LogPrint("GlDevice::Create: no native window");
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(native);
  if (!context) {
    LogPrint("GlDevice::Create: %s", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<GlDevice> device(new GlDevice);
  device->window_ = window;
  device->native_ = native;
  device->context_ = context;
  device->width_ = width;
  device->height_ = height;
  device->SetVsync(vsync);
  if (!device->CreateTargets()) return nullptr;
  return device;
}

GlDevice::~GlDevice() {
  if (context_) {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(native_), context_);
    DestroyTargets();
    SDL_GL_DeleteContext(context_);
  }
}

void GlDevice::SetVsync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

bool GlDevice::CreateTargets() {
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    LogPrint("GlDevice: back buffer incomplete (0x%04X)", status);
    return false;
  }
  glViewport(0, 0, width_, height_);
  return true;
}

void GlDevice::DestroyTargets() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (colour_) glDeleteTextures(1, &colour_);
  framebuffer_ = depth_ = colour_ = 0;
}

bool GlDevice::ResizeBackBuffer(int width, int height) {
  DestroyTargets();
  width_ = width;
  height_ = height;
  return CreateTargets();
}

void GlDevice::BindBackBuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

void GlDevice::Clear(DWORD flags, DWORD argb, float z, DWORD stencil) {
  GLbitfield mask = 0;
  if (flags & 1) {
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 ((argb >> 24) & 0xFF) / 255.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & 2) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & 4) {
    glClearStencil(static_cast<GLint>(stencil));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  glDisable(GL_SCISSOR_TEST);
  if (mask) glClear(mask);
}

bool GlDevice::Present() {
  auto native = static_cast<SDL_Window*>(native_);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(native, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Keep the back buffer's aspect inside the window.
  double scale = std::min(static_cast<double>(w) / width_, static_cast<double>(h) / height_);
  int dw = static_cast<int>(width_ * scale), dh = static_cast<int>(height_ * scale);
  int dx = (w - dw) / 2, dy = (h - dh) / 2;
  glBlitFramebuffer(0, 0, width_, height_, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT,
                    dw == width_ && dh == height_ ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(native);
  BindBackBuffer();
  return true;
}

bool GlDevice::ReadBackBuffer(std::vector<std::uint32_t>& pixels) {
  pixels.assign(static_cast<size_t>(width_) * height_, 0);
  std::vector<std::uint32_t> rows(pixels.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  for (int y = 0; y < height_; ++y)
    std::copy_n(rows.data() + static_cast<size_t>(height_ - 1 - y) * width_, width_,
                pixels.data() + static_cast<size_t>(y) * width_);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace platform::gpu
