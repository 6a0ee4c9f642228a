// The global effect table: an update pass and a draw pass over 2,000 and 5,000 live effects
// (no device: the draw pass's cost is the table walk), and filling the table to 10,000.
#include <benchmark/benchmark.h>

#include "framework/effect/effect.h"

namespace {

struct spark_t : CEffect {
  explicit spark_t(int layer) : CEffect(layer) {}
  bool Update(double step) override {
    position.y += static_cast<float>(step);
    return true;
  }
  bool Draw() override {
    ++drawn;
    return true;
  }
  int drawn = 0;
};

void Fill(int count) {
  for (int i = 0; i < count; ++i) new spark_t(i % 2 ? 5 : 1);
}

void BM_EffectUpdatePass(benchmark::State& state) {
  ResetEffects();
  Fill(static_cast<int>(state.range(0)));
  UpdateEffects(0);
  for (auto _ : state) UpdateEffects(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ResetEffects();
}
BENCHMARK(BM_EffectUpdatePass)->Arg(2000)->Arg(5000);

void BM_EffectDrawPass(benchmark::State& state) {
  ResetEffects();
  Fill(static_cast<int>(state.range(0)));
  UpdateEffects(0);
  for (auto _ : state) {
    DrawEffects(1, 0xFFFFFFFFu);
    DrawEffects(5, 0xFFFFFFFFu);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ResetEffects();
}
BENCHMARK(BM_EffectDrawPass)->Arg(2000)->Arg(5000);

void BM_EffectTableFill(benchmark::State& state) {
  for (auto _ : state) {
    Fill(10000);
    state.PauseTiming();
    ResetEffects();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EffectTableFill);

}  // namespace
