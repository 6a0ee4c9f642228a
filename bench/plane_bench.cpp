// Planes, as the title, menus and the scenario's layers use them:
// - the update pass over 1,000 and 4,000 planes whose callbacks move them (items are
//   planes: the time per plane stays the same when the pass is linear in their number);
// - 2,000 small planes sharing one texture drawn in a row, ended with the GL work finished
//   so that the GPU side is in the time (items are planes, one quad each), to set against
//   the bare batched GL loop of the device benchmark.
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

}  // namespace
