// The offscreen GL device the drawing benchmarks share: a 1024 x 576 back buffer and the
// text engine, made once per run; `ready` tells whether a device could be made. Benchmarks
// that need another back-buffer size make their own device with MakeOffscreenDevice.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/gdiplus.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"

// The back buffer of the 2D submission benchmarks (quads, planes, glyphs, screen sprites):
// one size, so that their yardsticks draw into the same target.
constexpr int kSubmissionTarget = 512;

// Makes the offscreen window and a device with a width x height back buffer; answers the
// window, or nullptr when no device could be made. Benchmarks run in one process (a filter
// that picks several of them) share the device of their size that one of them made: making
// another one makes the whole application anew, and the textures, planes and fonts that the
// others keep from their first run would be gone with the old one. (Benchmarks of other sizes
// run in processes of their own, as scripts/bench.sh runs them.)
inline HWND MakeOffscreenDevice(int width, int height) {
  struct Made {
    HWND window = nullptr;
    IDirect3DDevice9* device = nullptr;
  };
  static Made made;
  if (made.window && g_d3dApp && g_d3dApp->device == made.device &&
      g_d3dApp->Parameters().BackBufferWidth == static_cast<UINT>(width) &&
      g_d3dApp->Parameters().BackBufferHeight == static_cast<UINT>(height))
    return made.window;
  made = Made{};
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!platform::InitVideo()) return nullptr;
  HWND window = platform::CreateNativeWindow("bench", width, height, DefWindowProcA, true);
  if (!window || !D3D_CreateApplication()) return nullptr;
  g_presentParams = D3DPRESENT_PARAMETERS{};
  g_presentParams.BackBufferWidth = static_cast<UINT>(width);
  g_presentParams.BackBufferHeight = static_cast<UINT>(height);
  g_presentParams.hDeviceWindow = window;
  if (FAILED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) return nullptr;
  made = {window, g_d3dApp->device};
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

// The bare batched GL loop for the target the device has bound now (the measured work has
// drawn once, so that it is bound), or null with the benchmark's error set.
inline std::unique_ptr<platform::gpu::ReferenceQuadBatch> BareGlForBoundTarget(benchmark::State& state) {
  platform::gpu::FinishGl();
  auto batch = platform::gpu::ReferenceQuadBatch::ForBoundTarget();
  if (!batch) state.SkipWithError("no bound target for the bare GL loop");
  return batch;
}

// A yardstick pass for TimeSideBySide: the bare loop draws the quads and waits for the GL work.
struct BareGlPass {
  platform::gpu::ReferenceQuadBatch& batch;
  const std::vector<platform::gpu::ReferenceQuad>& quads;
  bool operator()() const {
    batch.Draw(quads);
    platform::gpu::FinishGl();
    return true;
  }
};
