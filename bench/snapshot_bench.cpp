// Save snapshots on the 1024 x 576 offscreen device: the capture a stable scene takes after
// every frame it draws, and the first capture of a run, which also makes the snapshot's storage.
#include <benchmark/benchmark.h>

#include "offscreen_device.h"
#include "scenario/snapshots.h"

namespace {

// The frame the captures read: a clear, finished by the capture before the loop (the frame's
// own drawing is not part of what is timed).
void DrawFrame(IDirect3DDevice9* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0);
  CaptureSnapshot();
}

// The first capture of a run, with the snapshot's storage made for it.
void BM_SnapshotFirstCapture(benchmark::State& state) {
  if (!OffscreenDevice::Get().ready) {
    state.SkipWithError("no offscreen device");
    return;
  }
  DrawFrame(g_d3dApp->device);
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseSnapshotTextures();
    state.ResumeTiming();
    if (!CaptureSnapshot()) {
      state.SkipWithError("the capture failed");
      break;
    }
  }
  ReleaseSnapshotTextures();
}
BENCHMARK(BM_SnapshotFirstCapture)->Unit(benchmark::kMicrosecond);

// The capture of each later stable frame.
void BM_SnapshotCapture(benchmark::State& state) {
  if (!OffscreenDevice::Get().ready) {
    state.SkipWithError("no offscreen device");
    return;
  }
  DrawFrame(g_d3dApp->device);
  for (auto _ : state) {
    if (!CaptureSnapshot()) {
      state.SkipWithError("the capture failed");
      break;
    }
  }
  ReleaseSnapshotTextures();
}
BENCHMARK(BM_SnapshotCapture)->Unit(benchmark::kMicrosecond);

}  // namespace
