// The battle's command screen as a player reaches it: the real program run headless along
// the demo's road (the opening, then the battle's first command screens, as the program-run
// tests drive it) to the frame where the verb menu stands over the battle, the grid, the
// status panels, the log and the dear gauge. The program logs the GL draws of its last
// frame; the counter is that number. Counts, not timings: one run is enough.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_opening.h"  // the program-run tests' road (tests/app)

namespace {

// The verb menu's frame on the demo's road (as in the battle's program-run tests).
constexpr int kVerbMenuFrame = 250 + kFieldSceneFrames;

// The draws the run's last frame sent, from its log; -1 when the line is missing.
long LastFrameDraws(const std::string& log) {
  const std::string line = "draws: the last picture presented took ";
  const std::size_t at = log.rfind(line);
  if (at == std::string::npos) return -1;
  return std::strtol(log.c_str() + at + line.size(), nullptr, 10);
}

void BM_BattleCommandScreenDraws(benchmark::State& state) {
  std::error_code ignored;
  const auto home = std::filesystem::temp_directory_path() / ("vostrel_battle_screen_" + std::to_string(getpid()));
  std::filesystem::remove_all(home, ignored);
  std::filesystem::create_directories(home, ignored);
  const auto input = WriteInput(home / "input.txt", kGuardsThenEscape);
  long draws = -1;
  for (auto _ : state) {
    const GameRun run = DemoRun(home / "run", "\"PadEnable\"=dword:00000001\n");
    const int status = run.Run("--frames " + std::to_string(kVerbMenuFrame) + " --input " + input.string());
    draws = status == 0 ? LastFrameDraws(run.Log()) : -1;
    if (draws < 0) {
      state.SkipWithError(("the program did not reach the command screen" + run.Report(10)).c_str());
      break;
    }
  }
  state.counters["draws_per_frame"] = static_cast<double>(draws);
  std::filesystem::remove_all(home, ignored);
}
BENCHMARK(BM_BattleCommandScreenDraws)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
