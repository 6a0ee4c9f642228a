// The OpenGL side of the device: a 3.3 core context on the main window and an
// offscreen back buffer (colour texture + depth/stencil) that Present scales into the
// window. Screenshots, captures and thumbnails read the back buffer.
//
// GL memory holds pictures top row first: the device renders upside down in GL terms,
// so texture rows, render targets and the back buffer all share Direct3D's row order,
// and only Present flips the picture for the window. The back buffer is stored in the
// window's byte order (blue, green, red, alpha): a software driver keeps its window
// pictures top row first too, so the turning blit of an unscaled Present is a plain copy
// there, with no program to build or run.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gpu/gl_window_overlay.h"
#include "platform/win_types.h"

namespace platform::gpu {

// Whether the next frame's pixels are filled, asked when a device starts and after each
// Present (with none set, every frame is). An automated run that looks at only some of its
// frames leaves the others unfilled: every call still goes to the driver, which compiles and
// links what it is given, but draws and clears of the back buffer rasterise nothing. Those into
// other targets are filled: a text's or a picture's texture drawn once may be shown for many
// frames after.
using FillPolicy = bool (*)();
void SetFillPolicy(FillPolicy policy);

// Whether a device with vertical sync keeps its presents to the display's refresh rate where
// the buffer swap returns at once (an X server without vertical sync, a software driver), and
// whether frames that are not presented keep that pace (with vertical sync or without): off
// until the program turns it on, so that runs on a frame clock and the tests present at their
// own pace.
void SetRefreshPacing(bool on);

class GlDevice {
 public:
  // Creates the context on the window's native window; null on failure (logged).
  static std::unique_ptr<GlDevice> Create(HWND window, int width, int height, bool vsync);
  ~GlDevice();

  HWND DeviceWindow() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Recreates the back buffer at a new size (contents are lost).
  bool ResizeBackBuffer(int width, int height);
  void SetVsync(bool on);
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

  unsigned BackBufferTexture() const { return colour_; }
  unsigned DepthRenderbuffer() const { return depth_; }
  // Copies the back buffer to the window, letterboxed, and swaps.
  bool Present();
  // Ends a frame that is not presented (such as those before a run's first picture) as a
  // presented one whose swap came back at once: with refresh pacing on (vertical sync or not:
  // there is no picture to hurry), no sooner than a refresh period after the frame before it,
  // shown or not. A loop of frames that show nothing would otherwise come microseconds apart.
  void KeepPaceWithoutPresent();
  // Fills the next frame's pixels or not, as the fill policy says.
  void FollowFillPolicy();
  // The colour texture that the draws and clears after it go to.
  void DrawInto(unsigned colour);
  // Reads `texture` level 0 (RGBA8) top row first as 0xAARRGGBB.
  static bool ReadTexture(unsigned texture, int width, int height, std::vector<std::uint32_t>& pixels);
  const char* Renderer() const;
  const char* Version() const;

 private:
  GlDevice() = default;
  bool CreateTargets();
  void DestroyTargets();
  // After a swap that began at `swap_start`: with vertical sync, sleeps the rest of the refresh
  // period when the swap plainly did not wait for the display.
  void KeepRefreshPace(std::chrono::steady_clock::time_point swap_start);
  // Sleeps until a refresh period after the last frame's end, unless that is past.
  void EndFrameWhenDue(std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::duration RefreshPeriod() const;

  HWND window_ = nullptr;
  void* native_ = nullptr;
  void* context_ = nullptr;
  std::thread::id owner_;
  int width_ = 0;
  int height_ = 0;
  unsigned present_fbo_ = 0;
  unsigned colour_ = 0;
  unsigned depth_ = 0;
  bool presented_ = false;
  bool vsync_ = false;
  std::chrono::steady_clock::time_point last_frame_end_{};  // the last frame's, presented or not
  void Discard();
  bool frame_filled_ = true;
  bool into_back_buffer_ = true;
  bool discarding_ = false;
  WindowOverlay overlay_;
};

}  // namespace platform::gpu
