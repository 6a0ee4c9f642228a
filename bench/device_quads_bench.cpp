// The device's 2D submission (one DrawPrimitiveUP per quad, as every 2D part draws)
// against a bare OpenGL loop that batches the same quads into one draw, side by side on
// the same context. Items are quads; the quads are tiny so that the CPU side of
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
#include "side_by_side.h"

namespace {

constexpr int kQuads = 2000;

struct Setup {
  Setup() {
    window = MakeOffscreenDevice(kSubmissionTarget, kSubmissionTarget);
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

// Each pass submits the 2,000 quads and waits for the GL work; the yardstick's pass draws
// the same quads in one batch (see side_by_side.h).
void BM_DeviceQuadsSideBySide(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  IDirect3DDevice9* device = g_d3dApp->device;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The reference draws into what the device left bound (the back buffer, blending on).
  float corner[4] = {0, 0, 1, 1};
  s.texture->Draw(corner, nullptr, 0xFFFFFFFFu);
  auto batch = BareGlForBoundTarget(state);
  if (!batch) return;
  TimeSideBySide(
      state,
      [&] {
        for (const auto& q : s.quads) {
          float destination[4] = {q.left, q.top, q.right, q.bottom};
          s.texture->Draw(destination, nullptr, q.colour);
        }
        platform::gpu::FinishGl();
        return true;
      },
      BareGlPass{*batch, s.quads});
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_DeviceQuadsSideBySide)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
