// The offscreen GL device the drawing benchmarks share: a 1024 x 576 back buffer and the
// text engine, made once per run; `ready` tells whether a device could be made. Benchmarks
// that need another back-buffer size make their own device with MakeOffscreenDevice.
#pragma once

#include <cstdlib>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/gdiplus.h"
#include "platform/messages.h"
#include "platform/video/window.h"

// The back buffer of the 2D submission benchmarks (quads, planes, glyphs, screen sprites):
// one size, so that their yardsticks draw into the same target.
constexpr int kSubmissionTarget = 512;

// Makes the offscreen window and a device with a width x height back buffer; answers the
// window, or nullptr when no device could be made.
inline HWND MakeOffscreenDevice(int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!platform::InitVideo()) return nullptr;
  HWND window = platform::CreateNativeWindow("bench", width, height, DefWindowProcA, true);
  if (!window || !D3D_CreateApplication()) return nullptr;
  g_presentParams = D3DPRESENT_PARAMETERS{};
  g_presentParams.BackBufferWidth = static_cast<UINT>(width);
  g_presentParams.BackBufferHeight = static_cast<UINT>(height);
  g_presentParams.hDeviceWindow = window;
  if (FAILED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) return nullptr;
  return window;
}

struct OffscreenDevice {
  OffscreenDevice() {
    window = MakeOffscreenDevice(1024, 576);
    if (!window) return;
    GDIPLUS::Initialize();
    ready = true;
  }
  static OffscreenDevice& Get() {
    static OffscreenDevice device;
    return device;
  }
  HWND window = nullptr;
  bool ready = false;
};
