// The offscreen GL device the drawing benchmarks share: a 1024 x 576 back buffer and the
// text engine, made once per run; `ready` tells whether a device could be made.
#pragma once

#include <cstdlib>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/gdiplus.h"
#include "platform/messages.h"
#include "platform/video/window.h"

struct OffscreenDevice {
  OffscreenDevice() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platform::InitVideo()) return;
    window = platform::CreateNativeWindow("bench", 1024, 576, DefWindowProcA, true);
    if (!window || !D3D_CreateApplication()) return;
    g_presentParams = D3DPRESENT_PARAMETERS{};
    g_presentParams.BackBufferWidth = 1024;
    g_presentParams.BackBufferHeight = 576;
    g_presentParams.hDeviceWindow = window;
    if (FAILED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) return;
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
