// Planes, as the title, menus and the scenario's layers use them:
// - the update pass over 1,000 and 4,000 planes whose callbacks move them (items are
//   planes: the time per plane stays the same when the pass is linear in their number);
//   the speed table sets the 4,000-plane pass against the 1,000-plane pass side by side;
// - 2,000 small planes sharing one texture drawn in a row, ended with the GL work finished
//   so that the GPU side is in the time (items are planes, one quad each), against a bare
//   batched GL loop drawing their quads, side by side.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "offscreen_device.h"
#include "side_by_side.h"

namespace {

constexpr int kPlanes = 2000;

BOOL Drift(D3DPlane* plane, double step, void*) {
  plane->position[0] += static_cast<float>(step);
  return TRUE;
}

struct PlaneSet {
  explicit PlaneSet(D3DTexture* texture, int count = kPlanes) {
    const RECT source{0, 0, 1, 1};
    for (int i = 0; i < count; ++i) {
      D3DPlane* plane = nullptr;
      if (texture) {
        D3D_CreateTexturePlane(texture, &plane, &source);
      } else {
        plane = new D3DPlane();
      }
      plane->position[0] = static_cast<float>(i % 250);
      plane->position[1] = static_cast<float>((i / 250) * 2);
      plane->flags |= D3DPLANE_GEOMETRYCHANGED;
      plane->updateCallback = Drift;
      planes.push_back(plane);
    }
  }
  ~PlaneSet() {
    for (D3DPlane* plane : planes) plane->Release();
  }
  std::vector<D3DPlane*> planes;
};

void BM_UpdatePlanes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PlaneSet set(nullptr, count);
  for (auto _ : state) D3D_UpdatePlanes(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdatePlanes)->Arg(kPlanes / 2)->Arg(2 * kPlanes)->Unit(benchmark::kMicrosecond);

// The update pass over 4,000 planes against the pass over 1,000, side by side: before each
// pass (untimed) the list grows to 4,000 or shrinks to 1,000 planes. Linear passes give a
// ratio of 4, quadratic ones 16.
void BM_UpdatePlanesSideBySide(benchmark::State& state) {
  PlaneSet first(nullptr, kPlanes / 2);
  std::unique_ptr<PlaneSet> more;
  TimeSideBySide(
      state,
      [] {
        D3D_UpdatePlanes(1.0 / 60);
        return true;
      },
      [] {
        D3D_UpdatePlanes(1.0 / 60);
        return true;
      },
      std::chrono::microseconds(0),
      [&](bool large) {
        if (large && !more) more = std::make_unique<PlaneSet>(nullptr, 3 * kPlanes / 2);
        if (!large) more.reset();
      });
}
BENCHMARK(BM_UpdatePlanesSideBySide)->Iterations(60)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The 2,000 planes drawn against their quads (where PlaneSet puts them, the size of their
// one-texel source) drawn by the bare batched GL loop on the same device, side by side.
void BM_DrawPlanesSideBySide(benchmark::State& state) {
  static const bool ready = MakeOffscreenDevice(kSubmissionTarget, kSubmissionTarget) != nullptr;
  if (!ready) return state.SkipWithError("no GL device");
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_CreateTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)))
    return state.SkipWithError("no texture");
  IDirect3DDevice9* device = g_d3dApp->device;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  std::vector<platform::gpu::ReferenceQuad> quads;
  for (int i = 0; i < kPlanes; ++i) {
    const float x = static_cast<float>(i % 250), y = static_cast<float>((i / 250) * 2);
    quads.push_back({x, y, x + 1, y + 1, 0xFFFFFFFFu});
  }
  {
    PlaneSet set(texture);
    // The reference draws into what the planes left bound (the back buffer, blending on).
    set.planes.front()->Draw(TRUE);
    auto batch = BareGlForBoundTarget(state);
    if (batch) {
      TimeSideBySide(
          state,
          [&] {
            for (D3DPlane* plane : set.planes) plane->Draw(TRUE);
            platform::gpu::FinishGl();
            return true;
          },
          BareGlPass{*batch, quads});
    }
  }
  texture->Release();
  state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_DrawPlanesSideBySide)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
