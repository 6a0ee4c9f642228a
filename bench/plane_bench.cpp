// Planes, as the title, menus and the scenario's layers use them:
// - the update pass over 1,000 and 4,000 planes whose callbacks move them (items are
//   planes: the time per plane stays the same when the pass is linear in their number);
// - 2,000 small planes sharing one texture drawn in a row, ended with the GL work finished
//   so that the GPU side is in the time (items are planes, one quad each), against a bare
//   batched GL loop drawing their quads right after them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"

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

bool DeviceReady() {
  // Another benchmark may have made the device already; it is shared.
  if (g_d3dApp && g_d3dApp->device) return true;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!platform::InitVideo()) return false;
  HWND window = platform::CreateNativeWindow("bench", 256, 256, DefWindowProcA, true);
  if (!window || !D3D_CreateApplication()) return false;
  g_presentParams = D3DPRESENT_PARAMETERS{};
  g_presentParams.BackBufferWidth = g_presentParams.BackBufferHeight = 256;
  g_presentParams.hDeviceWindow = window;
  return SUCCEEDED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL));
}

void BM_DrawPlanes(benchmark::State& state) {
  if (!DeviceReady()) return state.SkipWithError("no GL device");
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_CreateTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)))
    return state.SkipWithError("no texture");
  IDirect3DDevice9* device = g_d3dApp->device;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  {
    PlaneSet set(texture);
    for (auto _ : state) {
      for (D3DPlane* plane : set.planes) plane->Draw(TRUE);
      platform::gpu::FinishGl();
    }
  }
  texture->Release();
  state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_DrawPlanes)->Unit(benchmark::kMillisecond);

// The planes' 2,000 quads (where PlaneSet puts them, the size of their one-texel source)
// drawn by the bare batched GL loop right after the planes, on the same device: the
// yardstick of the planes' submission.
void BM_BareGlPlaneQuads(benchmark::State& state) {
  if (!DeviceReady()) return state.SkipWithError("no GL device");
  std::vector<platform::gpu::ReferenceQuad> quads;
  for (int i = 0; i < kPlanes; ++i) {
    const float x = static_cast<float>(i % 250), y = static_cast<float>((i / 250) * 2);
    quads.push_back({x, y, x + 1, y + 1, 0xFFFFFFFFu});
  }
  // The reference draws into what the planes left bound (the back buffer, blending on).
  D3DSURFACE_DESC desc{};
  IDirect3DSurface9* target = nullptr;
  if (SUCCEEDED(g_d3dApp->device->GetRenderTarget(0, &target))) {
    target->GetDesc(&desc);
    target->Release();
  }
  auto batch = platform::gpu::ReferenceQuadBatch::Create(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
  for (auto _ : state) {
    batch->Draw(quads);
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations() * kPlanes);
}
BENCHMARK(BM_BareGlPlaneQuads)->Unit(benchmark::kMillisecond);

}  // namespace
