// Skinned vertices per second: a crowd of animated models skinned at once on the calling
// thread, and in one batch by pools of 1, 2, 4 and 8 workers; and four workers against the
// calling thread side by side, for a large, a middling and a tiny batch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/model/d3d_object.h"
#include "graphics/model/skinning_workers.h"
#include "side_by_side.h"

namespace {

constexpr int kGrid = 64;  // vertices per side of each model's skinned sheet
constexpr int kModels = 16;

// A sheet of grid × grid vertices bent by four bones in a chain, every vertex weighted
// between its two nearest bones, with a looping set that turns them.
std::string SheetModel(int kGrid = ::kGrid) {
  std::string x = "xof 0303txt 0032\nAnimTicksPerSecond { 30; }\nFrame Root {\n";
  for (int b = 0; b < 4; ++b) x += "Frame B" + std::to_string(b) + " { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1;; }\n";
  for (int b = 0; b < 4; ++b) x += "}\n";
  char text[160];
  x += "Mesh Sheet {\n" + std::to_string(kGrid * kGrid) + ";\n";
  for (int i = 0; i < kGrid * kGrid; ++i) {
    std::snprintf(text, sizeof text, "%g;%g;0;%s\n", 4.0 * (i % kGrid) / kGrid, 1.0 * (i / kGrid) / kGrid,
                  i + 1 < kGrid * kGrid ? "," : ";");
    x += text;
  }
  const int quads = (kGrid - 1) * (kGrid - 1);
  x += std::to_string(quads) + ";\n";
  for (int r = 0, n = 0; r + 1 < kGrid; ++r)
    for (int c = 0; c + 1 < kGrid; ++c, ++n) {
      const int v = r * kGrid + c;
      std::snprintf(text, sizeof text, "4;%d,%d,%d,%d;%s\n", v, v + kGrid, v + kGrid + 1, v + 1, n + 1 < quads ? "," : ";");
      x += text;
    }
  for (int b = 0; b < 4; ++b) {
    std::vector<int> vertices;
    std::vector<float> weights;
    for (int i = 0; i < kGrid * kGrid; ++i) {
      const float along = 4.0f * (i % kGrid) / kGrid - 0.5f;
      const float w = 1.0f - std::abs(along - b);
      if (w > 0) vertices.push_back(i), weights.push_back(w);
    }
    x += "SkinWeights { \"B" + std::to_string(b) + "\"; " + std::to_string(vertices.size()) + ";\n";
    for (std::size_t k = 0; k < vertices.size(); ++k) x += std::to_string(vertices[k]) + (k + 1 < vertices.size() ? "," : ";");
    for (std::size_t k = 0; k < weights.size(); ++k) x += std::to_string(weights[k]) + (k + 1 < weights.size() ? "," : ";");
    std::snprintf(text, sizeof text, "\n1,0,0,0,0,1,0,0,0,0,1,0,%d,0,0,1;; }\n", -(b + 1));
    x += text;
  }
  x += "}\n}\nAnimationSet Bend {\n";
  for (int b = 0; b < 4; ++b)
    x += "Animation { { B" + std::to_string(b) +
         " } AnimationKey { 0; 2; 0;4;1,0,0,0;;, 30;4;0.9238795,0,0,0.3826834;;; } }\n";
  x += "}\n";
  return x;
}

// The crowd of kModels copies of the sheet model, each at its own moment of the animation;
// empty (with the benchmark's error set) when the model did not load.
std::vector<D3DObject*> MakeCrowd(benchmark::State& state, int grid = kGrid, int models = kModels) {
  const std::string text = SheetModel(grid);
  std::vector<D3DObject*> crowd;
  auto* first = new D3DObject;
  if (FAILED(first->LoadFromMemory(text.data(), text.size(), "mesh\\sheet.x")) || FAILED(first->AssignEvent())) {
    state.SkipWithError("the sheet model did not load");
    first->Release();
    return crowd;
  }
  crowd.push_back(first);
  for (int i = 1; i < models; ++i) crowd.push_back(first->Duplicate());
  for (int i = 0; i < models; ++i) {
    crowd[i]->SetAnimation(0, 0);
    crowd[i]->Update(0.05 * i);
  }
  return crowd;
}

// Skins the whole crowd once: in one batch for the pool, or one model after another on the
// calling thread when `pooled` is false.
void SkinAll(const std::vector<D3DObject*>& crowd, bool pooled) {
  if (pooled) BeginSkinningBatch();
  for (D3DObject* m : crowd) m->QueueSkinning(static_cast<D3DMesh*>(m->rootFrame->pMeshContainer));
  if (pooled) EndSkinningBatch();
}

void ReleaseCrowd(const std::vector<D3DObject*>& crowd) {
  for (D3DObject* m : crowd) m->Release();
  D3D_ShutdownSkinning();
  SetSkinningWorkerCount(0);
}

void SkinCrowd(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const std::vector<D3DObject*> crowd = MakeCrowd(state);
  if (crowd.empty()) return;
  D3D_ShutdownSkinning();
  SetSkinningWorkerCount(workers);
  for (auto _ : state) SkinAll(crowd, workers > 0);
  state.SetItemsProcessed(state.iterations() * kModels * kGrid * kGrid);
  ReleaseCrowd(crowd);
}

// Four workers against the calling thread alone, pass by pass ("ratio": pool / inline), as a
// game skins its crowd once a frame: after each pass the thread pauses long enough for the
// workers to have stopped watching for work and gone to sleep, so each batch pays for waking
// them (SkinCrowd's batches follow one another while the workers still watch). Arguments:
// vertices per side of each model and models: 16 sheets of 360 x 360 (a batch of over 5 ms
// on the calling thread), of 64 x 64 (about 0.2 ms) and one of 16 x 16 (a few microseconds,
// too small to pay for waking a worker).
void SkinCrowdSideBySide(benchmark::State& state) {
  const int grid = static_cast<int>(state.range(0)), models = static_cast<int>(state.range(1));
  const std::vector<D3DObject*> crowd = MakeCrowd(state, grid, models);
  if (crowd.empty()) return;
  D3D_ShutdownSkinning();
  SetSkinningWorkerCount(4);
  TimeSideBySide(
      state,
      [&] {
        SkinAll(crowd, true);
        return true;
      },
      [&] {
        SkinAll(crowd, false);
        return true;
      },
      std::chrono::milliseconds(2));
  state.SetItemsProcessed(state.iterations() * models * grid * grid);
  ReleaseCrowd(crowd);
}

}  // namespace

// 0 = at once on the calling thread, no pool.
BENCHMARK(SkinCrowd)->ArgName("workers")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(SkinCrowdSideBySide)->ArgNames({"grid", "models"})->Args({360, 16})->Args({kGrid, kModels})->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
// A few microseconds a pass against the 2 ms pauses: a fixed count of pairs keeps it short.
BENCHMARK(SkinCrowdSideBySide)->ArgNames({"grid", "models"})->Args({16, 1})->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
