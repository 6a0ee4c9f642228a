// One advance pass over a registry of advancers: the steady pass over live members, and
// the pass that meets half of them dead (and forgets them in one purge).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/advancer.h"

namespace {

using velmora::advancer::advancable_t;
using velmora::advancer::advancables_t;
using velmora::advancer::advance_context_t;

struct counter_t : advancable_t {
  void advance(const advance_context_t& c) override { total += c.elapsed; }
  double total = 0;
};

void BM_AdvancePass(benchmark::State& state) {
  const auto members = static_cast<std::size_t>(state.range(0));
  const bool half_dead = state.range(1) != 0;
  advance_context_t context;
  context.elapsed = 1.0 / 60;
  for (auto _ : state) {
    state.PauseTiming();
    auto registry = std::make_unique<advancables_t>();
    std::vector<std::shared_ptr<counter_t>> live(members);
    for (std::size_t i = 0; i < members; ++i) {
      live[i] = std::make_shared<counter_t>();
      live[i]->set_priority(static_cast<int>(i % 7));
      registry->add(live[i]);
    }
    registry->advance(context);  // merges and sorts
    if (half_dead)
      for (std::size_t i = 0; i < members; i += 2) live[i].reset();
    state.ResumeTiming();
    registry->advance(context);
    benchmark::DoNotOptimize(registry->size());
    state.PauseTiming();
    registry.reset();
    live.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(members));
}
BENCHMARK(BM_AdvancePass)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"members", "half_dead"});

}  // namespace
