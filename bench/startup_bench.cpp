// Start-up: the engine run headless until its first frame is presented (`--frames 1`, then
// it ends), against the minimal SDL2 + OpenGL program that opens the same context, presents
// one frame and ends. Both are whole processes started the same way, so loading, relocation
// and shut-down are in both times. Wall-clock time; each repetition is a single run, so that
// of many repetitions (scripts/bench.sh interleaves them) the fastest is one that a busy
// machine did not slow down. The first-ever pair runs both programs as on a machine that never
// ran them: each run gets an empty cache folder (the GL driver's compiled shaders, the font
// cache's), so everything compiled or indexed once is done again.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program with the headless environment and private user folders; false when it
// could not start or did not end with status 0.
bool RunOnce(const std::string& program, const std::vector<std::string>& args, const std::string& home,
             const std::string& cache) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "SDL_VIDEODRIVER" || name == "SDL_AUDIODRIVER" || name == "LIBGL_ALWAYS_SOFTWARE" ||
        name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME" || name == "XDG_RUNTIME_DIR" ||
        (!cache.empty() && (name == "XDG_CACHE_HOME" || name == "MESA_SHADER_CACHE_DIR")))
      continue;
    env.push_back(entry);
  }
  env.insert(env.end(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
                         "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data",
                         "XDG_RUNTIME_DIR=" + home + "/runtime"});
  if (!cache.empty()) env.insert(env.end(), {"XDG_CACHE_HOME=" + cache, "MESA_SHADER_CACHE_DIR=" + cache + "/mesa"});
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeRuns(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
              bool firstEver = false) {
  std::error_code ignored;
  const auto home = std::filesystem::temp_directory_path() / ("vostrel_startup_" + std::to_string(getpid()));
  for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(home / sub, ignored);
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all, ignored);
  const auto cache = home / "cache";
  for (auto _ : state) {
    if (firstEver) {
      // Emptied untimed: the run finds no cache of an earlier one.
      state.PauseTiming();
      std::filesystem::remove_all(cache, ignored);
      std::filesystem::create_directories(cache, ignored);
      state.ResumeTiming();
    }
    if (!RunOnce(program, args, home.string(), firstEver ? cache.string() : std::string())) {
      state.SkipWithError((program + " did not run to its end").c_str());
      break;
    }
  }
  std::filesystem::remove_all(home, ignored);
}

const std::string kBin = std::string(VOSTREL_BINARY_DIR) + "/bin/";

void BM_StartupToFirstFrame(benchmark::State& state) { TimeRuns(state, kBin + "vostrel", {"--frames", "1"}); }
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MinimalGlFirstFrame(benchmark::State& state) { TimeRuns(state, kBin + "vostrel_minimal_frame", {}); }
BENCHMARK(BM_MinimalGlFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_StartupFirstEverRun(benchmark::State& state) {
  TimeRuns(state, kBin + "vostrel", {"--frames", "1"}, true);
}
BENCHMARK(BM_StartupFirstEverRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MinimalGlFirstEverRun(benchmark::State& state) { TimeRuns(state, kBin + "vostrel_minimal_frame", {}, true); }
BENCHMARK(BM_MinimalGlFirstEverRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
