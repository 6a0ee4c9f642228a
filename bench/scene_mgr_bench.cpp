// The scenario's particle scene: the prewarm of a scene of about 1,000 particles (150
// steps of 0.1 s) and one frame (update and draw) with that many alive.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/globals.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/scene_mgr.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"

namespace {

// Both benchmarks run on one 256 x 256 offscreen device, made on the first call; the result is
// kept, so a failed start is not tried again. StartScene then resets the effects and describes the
// scene, and CSceneMgr::Exec(true) prewarms it. One benchmark times that prewarm, the other the
// frames that follow it. Each ends with ResetEffects, after the particle count has been read.
bool StartDevice() {
  static bool ready = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!platform::InitVideo()) return false;
    HWND window = platform::CreateNativeWindow("bench", 256, 256, DefWindowProcA, true);
    if (!window || !D3D_CreateApplication()) return false;
    g_presentParams = D3DPRESENT_PARAMETERS{};
    g_presentParams.BackBufferWidth = g_presentParams.BackBufferHeight = 256;
    g_presentParams.hDeviceWindow = window;
    if (FAILED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) return false;
    D3DVIEWPORT9 vp{0, 0, 256, 256, 0, 1};
    D3D_SetViewport(&vp);
    InstallEffectView();
    g_effectView.Update();
    return true;
  }();
  return ready;
}

// Kind 0 at density 8: about 1,000 particles alive after the prewarm.
void StartScene() {
  ResetEffects();
  SetSceneInfo(0, 1, 1, 8, "");
  SetSceneCamera(0, 0, 0, 0);
}

void BM_ScenePrewarm(benchmark::State& state) {
  if (!StartDevice()) {
    state.SkipWithError("no GL device");
    return;
  }
  int alive = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh scene for every iteration, built off the clock, so that each timed Exec starts from
    // the same state.
    StartScene();
    state.ResumeTiming();
    CSceneMgr::Exec(true);
    alive = CSceneMgr::Instance()->AliveCount();
  }
  state.counters["particles"] = alive;
  ResetEffects();
}
BENCHMARK(BM_ScenePrewarm)->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state) {
  if (!StartDevice()) {
    state.SkipWithError("no GL device");
    return;
  }
  StartScene();
  // The prewarm runs once, before the loop, so the timed frames start with the particles already
  // alive.
  CSceneMgr::Exec(true);
  CSceneMgr* scene = CSceneMgr::Instance();
  for (auto _ : state) {
    // The scene's clock is moved by hand, by the same 1/60 s step that Update receives.
    scene->time += 1.0 / 60;
    scene->Update(1.0 / 60);
    scene->Draw();
    // Flushing submits the batched draws and FinishGl waits for them, so the GPU's work counts in
    // the frame that caused it.
    g_d3dApp->device->FlushBatch();
    platform::gpu::FinishGl();
  }
  state.counters["particles"] = scene->AliveCount();
  ResetEffects();
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
