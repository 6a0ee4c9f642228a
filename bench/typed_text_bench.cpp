// The typed-text queue's per-frame cost: a 4-line page of 28 double-byte characters is
// scheduled, then frames of 1/60 s advance the clock and draw what is due until the page
// is shown, at the slowest and the fastest text speed.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "scenario/text_queue.h"

namespace {

int g_drawn = 0;
void CountGlyph(int, int, D3DFont*, std::uint32_t, const char*) { ++g_drawn; }

void TypePage(benchmark::State& state) {
  const int saved = g_Settings.TextSpeed;
  g_Settings.TextSpeed = static_cast<int>(state.range(0));
  std::int64_t frames = 0;
  for (auto _ : state) {
    ResetTextQueue();
    for (int line = 0; line < 4; ++line)
      for (int column = 0; column < 28; ++column)
        AddTextPiece(CountGlyph, column * 22, line * 30, nullptr, 0xFFFFFFFF, "\x82\xA0", true);
    while (!AllTextShown()) {
      TextQueueState().clock += 1.0 / 60.0;
      FireDueTextPieces();
      ++frames;
    }
  }
  ResetTextQueue();
  g_Settings.TextSpeed = saved;
  state.counters["frames/page"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
  // Seconds per frame.
  state.counters["per frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(g_drawn);
}
BENCHMARK(TypePage)->Arg(0)->Arg(12);

}  // namespace
