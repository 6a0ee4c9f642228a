// The device's 2D submission (one DrawPrimitiveUP per quad, as every 2D part draws)
// against a bare OpenGL loop that batches the same quads into one draw, in the same run
// and on the same context. Items are quads; the quads are tiny so that the CPU side of
// the submission dominates.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "offscreen_device.h"

namespace {

constexpr int kQuads = 2000;

struct Setup {
  Setup() {
    window = MakeOffscreenDevice(256, 256);
    if (!window) return;
    if (FAILED(D3D_CreateTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return;
    for (int i = 0; i < kQuads; ++i) {
      float x = static_cast<float>(i % 250), y = static_cast<float>((i / 250) * 2);
      quads.push_back({x, y, x + 1, y + 1, 0xFFFFFFFFu - static_cast<std::uint32_t>(i)});
    }
    ready = true;
  }
  HWND window = nullptr;
  D3DTexture* texture = nullptr;
  std::vector<platform::gpu::ReferenceQuad> quads;
  bool ready = false;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_DeviceQuads(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no GL device");
    return;
  }
  IDirect3DDevice9* device = g_d3dApp->device;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (auto _ : state) {
    for (const auto& q : s.quads) {
      float destination[4] = {q.left, q.top, q.right, q.bottom};
      s.texture->Draw(destination, nullptr, q.colour);
    }
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_DeviceQuads)->Unit(benchmark::kMillisecond);

void BM_BareGlBatchedQuads(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no GL device");
    return;
  }
  // The reference draws into what the device left bound (the back buffer, blending on).
  float destination[4] = {0, 0, 1, 1};
  s.texture->Draw(destination, nullptr, 0xFFFFFFFFu);
  auto batch = platform::gpu::ReferenceQuadBatch::Create(256, 256);
  for (auto _ : state) {
    batch->Draw(s.quads);
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_BareGlBatchedQuads)->Unit(benchmark::kMillisecond);

}  // namespace
