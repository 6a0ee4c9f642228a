#include "platform/gpu/gl_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_window_overlay.h"
#include "platform/log_sink.h"
#include "platform/video/window.h"
#include "platform/video/window_frame.h"

namespace platform::gpu {

namespace {
FillPolicy g_fill_policy = nullptr;
bool g_refresh_pacing = false;
}  // namespace

void SetFillPolicy(FillPolicy policy) { g_fill_policy = policy; }
void SetRefreshPacing(bool on) { g_refresh_pacing = on; }

void GlDevice::FollowFillPolicy() {
  frame_filled_ = !g_fill_policy || g_fill_policy();
  Discard();
}

void GlDevice::DrawInto(unsigned colour) {
  into_back_buffer_ = colour == colour_;
  Discard();
}

void GlDevice::Discard() {
  const bool discard = !frame_filled_ && into_back_buffer_;
  if (discard == discarding_) return;
  discarding_ = discard;
  // Discarding primitives before the rasteriser also skips clears; copies between targets and
  // read-backs still run.
  if (discard)
    glEnable(GL_RASTERIZER_DISCARD);
  else
    glDisable(GL_RASTERIZER_DISCARD);
}

std::unique_ptr<GlDevice> GlDevice::Create(HWND window, int width, int height, bool vsync) {
  auto native = static_cast<SDL_Window*>(NativeWindowOf(window));
  if (!native) {
    LogLine("GlDevice::Create: no native window");
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(native);
  if (!context) {
    LogLine("GlDevice::Create: %s", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<GlDevice> device(new GlDevice);
  device->window_ = window;
  device->native_ = native;
  device->context_ = context;
  device->owner_ = std::this_thread::get_id();
  device->width_ = width;
  device->height_ = height;
  device->SetVsync(vsync);
  if (!device->CreateTargets()) return nullptr;
  SetPresentedPicture(window, width, height);
  device->FollowFillPolicy();
  return device;
}

GlDevice::~GlDevice() {
  if (context_) {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(native_), context_);
    DestroyTargets();
    overlay_.Destroy();
    SDL_GL_DeleteContext(context_);
  }
}

void GlDevice::SetVsync(bool on) {
  SDL_GL_SetSwapInterval(on ? 1 : 0);
  vsync_ = on;
}

std::chrono::steady_clock::duration GlDevice::RefreshPeriod() const {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetWindowDisplayMode(static_cast<SDL_Window*>(native_), &mode) == 0 && mode.refresh_rate > 0)
    hz = std::clamp(mode.refresh_rate, 24, 480);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

void GlDevice::KeepRefreshPace(std::chrono::steady_clock::time_point swap_start) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  // A swap that waited for the display took a good part of a refresh: the display keeps the
  // pace. One that came back at once leaves it to us.
  if (!vsync_ || !g_refresh_pacing || now - swap_start >= RefreshPeriod() / 4) {
    last_frame_end_ = now;
    return;
  }
  EndFrameWhenDue(now);
}

void GlDevice::KeepPaceWithoutPresent() {
  const auto now = std::chrono::steady_clock::now();
  if (!g_refresh_pacing) {
    last_frame_end_ = now;
    return;
  }
  EndFrameWhenDue(now);
}

void GlDevice::EndFrameWhenDue(std::chrono::steady_clock::time_point now) {
  // The next frame is due a period after the last one (counted from when it was due, so that
  // the sleeps' overshoot adds up to no drift), and a frame that took longer than that goes at
  // once and starts the count again.
  const auto period = RefreshPeriod();
  const auto due = last_frame_end_ + period;
  if (now < due && due - now <= period) {
    std::this_thread::sleep_until(due);
    last_frame_end_ = due;
  } else {
    last_frame_end_ = now;
  }
}

const char* GlDevice::Renderer() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }
const char* GlDevice::Version() const { return reinterpret_cast<const char*>(glGetString(GL_VERSION)); }

bool GlDevice::CreateTargets() {
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  // An unsized format lets the driver keep the texels in the order they are given in.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glGenFramebuffers(1, &present_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, present_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    LogLine("GlDevice: back buffer incomplete (0x%04X)", status);
    return false;
  }
  glViewport(0, 0, width_, height_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}

void GlDevice::DestroyTargets() {
  if (present_fbo_) glDeleteFramebuffers(1, &present_fbo_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (colour_) glDeleteTextures(1, &colour_);
  present_fbo_ = depth_ = colour_ = 0;
}

bool GlDevice::ResizeBackBuffer(int width, int height) {
  DestroyTargets();
  width_ = width;
  height_ = height;
  if (!CreateTargets()) return false;
  SetPresentedPicture(window_, width, height);
  return true;
}

bool GlDevice::Present() {
  auto native = static_cast<SDL_Window*>(native_);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(native, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, present_fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, w, h);
  // Keep the back buffer's aspect inside the client area (below a framed window's menu
  // bar); rows are stored top first, so the blit turns the picture the right way up.
  // The pointer's client coordinates follow the same fit (WindowToClient).
  DrawableArea area = ClientAreaInDrawable(window_, w, h);
  const FittedPicture fitted = FitPicture(area.width, area.height, width_, height_);
  const int dw = fitted.width, dh = fitted.height;
  const int dx = area.x + fitted.x, dy = area.y + area.height - fitted.y - dh;
  const bool unscaled = dw == width_ && dh == height_;
  // Only the margins around the picture are cleared: the blit covers the rest. The first
  // frame clears the whole window instead when it has margins: the software driver clears a
  // part of a window by drawing a quad, whose code it compiles at its first use in the
  // process (milliseconds the first picture would wait for), and clears it whole without.
  glClearColor(0, 0, 0, 1);
  const int px0 = std::clamp(dx, 0, w), px1 = std::clamp(dx + dw, 0, w);
  const int py0 = std::clamp(dy, 0, h), py1 = std::clamp(dy + dh, 0, h);
  const bool margins = px0 > 0 || py0 > 0 || px1 < w || py1 < h;
  if (margins && !presented_) {
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    g_glClearedPixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  } else if (margins) {
    glEnable(GL_SCISSOR_TEST);
    auto clear_band = [](int x0, int y0, int x1, int y1) {
      if (x1 <= x0 || y1 <= y0) return;
      glScissor(x0, y0, x1 - x0, y1 - y0);
      glClear(GL_COLOR_BUFFER_BIT);
      g_glClearedPixels += static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
    };
    clear_band(0, 0, w, py0);
    clear_band(0, py1, w, h);
    clear_band(0, py0, px0, py1);
    clear_band(px1, py0, w, py1);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  presented_ = true;
  glBlitFramebuffer(0, 0, width_, height_, dx, dy + dh, dx + dw, dy, GL_COLOR_BUFFER_BIT,
                    unscaled ? GL_NEAREST : GL_LINEAR);
  overlay_.Draw(window_, w, h);
  KeepPresentCaptureIfAsked(w, h);
  const auto swap_start = std::chrono::steady_clock::now();
  SDL_GL_SwapWindow(native);
  KeepRefreshPace(swap_start);
  return true;
}

bool GlDevice::ReadTexture(unsigned texture, int width, int height, std::vector<std::uint32_t>& pixels) {
  pixels.assign(static_cast<size_t>(width) * height, 0);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace platform::gpu
