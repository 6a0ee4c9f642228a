#include <benchmark/benchmark.h>

#include <cstdio>

static void BM_Format(benchmark::State& state) {
  char buf[64];
  for (auto _ : state) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%d", 42));
}
BENCHMARK(BM_Format);
