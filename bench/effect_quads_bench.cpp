// Effect quads through their layer's batcher (update pass and draw pass of one frame) at
// 300, 3,000 and 10,000 billboards, of one texture or alternating between two, against a
// bare OpenGL loop that batches the same number of screen quads into one draw, in the same
// run and on the same context. Items are quads; "draws/frame" counts the batcher's calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "framework/effect/billboard.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/vertex_mgr.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "offscreen_device.h"

namespace {

// Measures what it costs to push many small billboards through the effect system, with a bare GL
// loop as the yardstick. One lazily built Setup holds the device, camera and two textures that
// both benchmarks use. The batcher benchmark fills the effect table before timing starts, then
// times update, draw, flush and finish as one frame. The yardstick builds its quad list up front
// and times only the draw and the finish.
struct Setup {
  Setup() {
    window = MakeOffscreenDevice(256, 256);
    if (!window) return;
    for (D3DTexture*& t : textures)
      if (FAILED(D3D_CreateTexture(&t, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return;
    D3DVIEWPORT9 vp{0, 0, 256, 256, 0, 1};
    D3D_SetViewport(&vp);
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    // With a 90 degree view from 10 units away, the plane z = 0 is visible from -10 to 10 on both
    // axes, which is the area FillLayer's grid covers.
    D3D_SetProjection(D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    InstallEffectView();
    // Set last, so an early return above leaves it false and the benchmarks skip with an error.
    ready = true;
  }
  HWND window = nullptr;
  D3DTexture* textures[2] = {};
  bool ready = false;
};

// Built on the first call and kept for the whole process, so a failed setup is not tried again.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void FillLayer(Setup& s, int count, bool alternate) {
  ResetEffects();
  for (int i = 0; i < count; ++i) {
    // Fills rows of 100 in steps of 0.2: i = 250 gives x = 0, y = -9.6. Positions repeat only from
    // i = 10,000 on.
    const float x = static_cast<float>(i % 100) * 0.2f - 10, y = static_cast<float>(i / 100 % 100) * 0.2f - 10;
    auto* q = new CBillboard(1e9, SBillboardParam(0, D3DXVECTOR3(x, y, 0), D3DXVECTOR2(0.05f, 0.05f),
                                                  0xFFFFFFFFu, D3DXVECTOR4(0, 0, 1, 1)),
                             0);
    q->SetTexture(s.textures[alternate ? i & 1 : 0]);
    q->depthTest = false;
    CBillboard::AddToVertexMgr(q);
  }
}

void BM_EffectQuadBatcher(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no GL device");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  FillLayer(s, count, state.range(1) != 0);
  // The counter runs on across benchmarks, so only its growth from here is reported.
  const std::uint64_t before = CVertexMgr::DrawCalls();
  for (auto _ : state) {
    UpdateEffects(1.0 / 60);
    DrawEffects(0, 0xFFFFFFFFu);
    // Batched work must be flushed before the finish, or its GPU time would fall outside the
    // frame.
    g_d3dApp->device->FlushBatch();
    platform::gpu::FinishGl();
  }
  state.counters["draws/frame"] =
      static_cast<double>(CVertexMgr::DrawCalls() - before) / static_cast<double>(state.iterations());
  // Thousands of quads per second equal quads per millisecond: 500 frames of 3,000 quads in one
  // second give 1,500.
  state.counters["quads/ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * count / 1000.0,
                                                  benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * count);
  ResetEffects();
}
BENCHMARK(BM_EffectQuadBatcher)
    ->ArgsProduct({{300, 3000, 10000}, {0, 1}})
    ->ArgNames({"quads", "alternating"})
    ->Unit(benchmark::kMillisecond);

void BM_BareGlBatchedQuadsForEffects(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no GL device");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  std::vector<platform::gpu::ReferenceQuad> quads;
  for (int i = 0; i < count; ++i) {
    // The last column ends at 99 * 2.5 + 1 = 248.5, inside the 256 pixel target.
    const float x = static_cast<float>(i % 100) * 2.5f, y = static_cast<float>(i / 100 % 100) * 2.5f;
    quads.push_back({x, y, x + 1, y + 1, 0xFFFFFFFFu});
  }
  float destination[4] = {0, 0, 1, 1};
  s.textures[0]->Draw(destination, nullptr, 0xFFFFFFFFu);
  auto batch = platform::gpu::ReferenceQuadBatch::Create(256, 256);
  for (auto _ : state) {
    batch->Draw(quads);
    platform::gpu::FinishGl();
  }
  state.counters["draws/frame"] = 1;
  state.counters["quads/ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * count / 1000.0,
                                                  benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BareGlBatchedQuadsForEffects)->Arg(300)->Arg(3000)->Arg(10000)->ArgName("quads")->Unit(benchmark::kMillisecond);

}  // namespace
