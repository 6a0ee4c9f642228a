// The OpenGL side of the device: a 3.3 core context on the main window and an
// offscreen back buffer (colour + depth/stencil) that Present scales into the window.
// Screenshots, captures and thumbnails read the back buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win_types.h"

namespace platform::gpu {

class GlDevice {
 public:
  // Creates the context on the window's native window; null on failure (logged).
  static std::unique_ptr<GlDevice> Create(HWND window, int width, int height, bool vsync);
  ~GlDevice();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Recreates the back buffer at a new size (contents are lost).
  bool ResizeBackBuffer(int width, int height);
  void SetVsync(bool on);

  void BindBackBuffer();
  // Clears the whole back buffer; flags: 1 target, 2 depth, 4 stencil.
  void Clear(DWORD flags, DWORD argb, float z, DWORD stencil);
  // Copies the back buffer to the window, letterboxed, and swaps.
  bool Present();
  // Reads the back buffer top row first as 0xAARRGGBB.
  bool ReadBackBuffer(std::vector<std::uint32_t>& pixels);

 private:
  GlDevice() = default;
  bool CreateTargets();
  void DestroyTargets();

  HWND window_ = nullptr;
  void* native_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  unsigned framebuffer_ = 0;
  unsigned colour_ = 0;
  unsigned depth_ = 0;
};

}  // namespace platform::gpu
