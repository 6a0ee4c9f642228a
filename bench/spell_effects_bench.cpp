// The heavy emitters of the spell library, each from its start until its last piece has
// ended, at 60 frames a second on the offscreen device: every frame the effect table's
// update pass and the draw passes of the layers the pieces use. One iteration is one whole
// effect; the counters give the frames it lasted, the peak of live pieces, the update pass
// alone per frame (ms) and the batcher's draws per frame. The pieces' pictures are stand-in
// textures under their real names, so the batches split where the game's would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <functional>

#include "core/files/resource_path.h"
#include "core/random.h"
#include "effects/emitters.h"
#include "effects/magic_square.h"
#include "effects/spell_registry.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/vertex_mgr.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "offscreen_device.h"

namespace {

constexpr double kStep = 1.0 / 60;

struct Stage {
  Stage() {
    if (!MakeOffscreenDevice(256, 256)) return;
    for (const char* name : {"smoke", "smoke_00", "explo_00", "ball_03", "ball_05", "s_ring0", "Panel", "hit3"}) {
      D3DTexture* t = nullptr;
      if (FAILED(D3D_CreateTexture(&t, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) || !t) return;
      const std::string path = GetResourcePath(24, name);
      delete[] t->sourcePath;
      t->sourcePath = D3D_DuplicateString(path.c_str());
    }
    D3DVIEWPORT9 vp{0, 0, 256, 256, 0, 1};
    D3D_SetViewport(&vp);
    const D3DXVECTOR3 eye(0, 3, -12), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 3, 1.0f, 1.0f, 100.0f);
    InstallEffectView();
    efEffect::RegisterSpellEffects();
    ready = true;
  }
  bool ready = false;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

int LivePieces() {
  int n = 0;
  for (int layer = 0; layer < kVertexMgrLayers; ++layer)
    if (const CVertexMgr* m = CVertexMgr::Of(layer)) n += m->quads.Count() - static_cast<int>(m->quads.FreeCount());
  return n;
}

bool AnythingLive() {
  for (int i = 0; i < g_effectList.Count(); ++i)
    if (g_effectList.At(i)) return true;
  return false;
}

// Runs one effect to its end (or `limit` seconds for one that never ends), `owned` being an
// effect handed back to the caller that the loop advances and deletes itself.
void RunEffect(benchmark::State& state, const std::function<CEffect*()>& start, double limit) {
  Stage& stage = TheStage();
  if (!stage.ready) {
    state.SkipWithError("no offscreen device");
    return;
  }
  double frames = 0, peak = 0, updateSeconds = 0;
  std::uint64_t draws = 0;
  for (auto _ : state) {
    ResetEffects();
    g_Random = Xorshift128::FromSeedWord(1);
    CEffect* owned = start();
    const std::uint64_t drawsBefore = CVertexMgr::DrawCalls();
    for (double t = 0; t < limit; t += kStep) {
      const auto u0 = std::chrono::steady_clock::now();
      UpdateEffects(kStep);
      if (owned) {
        owned->time += kStep;
        if (!owned->Update(kStep)) {
          delete owned;
          owned = nullptr;
        }
      }
      updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - u0).count();
      g_effectView.Update();
      for (int layer : {2, 5, 8}) DrawEffects(layer, 0xFFFFFFFFu);
      frames += 1;
      peak = std::max(peak, static_cast<double>(LivePieces()));
      if (!owned && !AnythingLive()) break;
    }
    delete owned;
    draws += CVertexMgr::DrawCalls() - drawsBefore;
  }
  ResetEffects();
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frames"] = frames / iterations;
  state.counters["peak_pieces"] = peak;
  state.counters["update_ms"] = frames > 0 ? updateSeconds / frames * 1000 : 0;
  state.counters["draws_per_frame"] = frames > 0 ? static_cast<double>(draws) / frames : 0;
}

EffectRequest Request(int number, float scale, float param1) {
  EffectRequest r;
  r.number = number;
  r.scale = scale;
  r.param1 = param1;
  return r;
}

void BM_SpellSmoke13763(benchmark::State& state) {
  RunEffect(state, [] { return CreateEffect(Request(13763, 2, 0.5f)); }, 5);
}
BENCHMARK(BM_SpellSmoke13763)->Unit(benchmark::kMillisecond);

// A dense smoke column: one puff every 2 ms for its whole 0.6 s.
void BM_SpellSmokeColumn(benchmark::State& state) {
  RunEffect(state, [] { new efEffect::CSmoke({0, 0, 0}, 3, 0xA0F0F0F0u, nullptr, 0.002, 1, 0.5f); return nullptr; },
            5);
}
BENCHMARK(BM_SpellSmokeColumn)->Unit(benchmark::kMillisecond);

void BM_SpellExplosionRing(benchmark::State& state) {
  RunEffect(
      state, [] { new efEffect::CExplode({0, 0, 0}, 4, true, 0xFFFF8040u, 1, true, 1.0, 1, 0.5f); return nullptr; }, 5);
}
BENCHMARK(BM_SpellExplosionRing)->Unit(benchmark::kMillisecond);

void BM_SpellConcentrate(benchmark::State& state) {
  RunEffect(state, [] { new efEffect::CConcentrate({0, 1, 0}, 0.15, 0.005, 8, 0.2f); return nullptr; }, 5);
}
BENCHMARK(BM_SpellConcentrate)->Unit(benchmark::kMillisecond);

// The magic square never ends by itself: three seconds of it.
void BM_SpellMagicSquare12000(benchmark::State& state) {
  RunEffect(state, [] { return CreateEffect(Request(12000, 2, 1)); }, 3);
}
BENCHMARK(BM_SpellMagicSquare12000)->Unit(benchmark::kMillisecond);

}  // namespace
