// Start-up: the engine run headless until its first picture is presented (`--frames 1`, then
// it ends), against the least SDL2 + OpenGL program that opens the same context and shows a
// picture (one textured quad: a shader pair compiled and one drawing state made by the driver,
// as before any program's first picture), and, for information, the same program presenting a
// cleared frame (no picture). All are whole processes started the same way, so loading and
// relocation are in every time. Each iteration is one round: one run of each, taking turns at
// going first, so that a change in the machine's load falls on every side alike; the ratios are
// the medians over the rounds. "ratio": the time from the start to the first presented picture
// against the picture program's (the engine's frame-times file gives the end of its first frame
// that drew anything, the minimal program prints the moment it presented); "clear_ratio": the
// same against the cleared frame's; "exit_ratio": to the process's end, shut-down included (the
// engine's run marker is stored durably before it ends), against the picture program's. The
// first-ever pairs run every program as on a machine that never ran it: each run gets an empty
// cache folder (the GL driver's compiled shaders, the font cache's), so everything compiled or
// indexed once is done again.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "side_by_side.h"

extern char** environ;

namespace {

const std::string kBin = std::string(VOSTREL_BINARY_DIR) + "/bin/";

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the program with the headless environment and private user folders, its standard
// output into `out`; the moments it started and ended (seconds on the monotonic clock), or
// false when it could not start or did not end with status 0.
bool RunOnce(const std::string& program, const std::vector<std::string>& args, const std::string& home,
             const std::string& cache, const std::string& out, double* started, double* ended) {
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
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  *started = MonotonicSeconds();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  *ended = MonotonicSeconds();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The end of the first frame that drew anything, from a frame-times file (lines "tick wall_ms
// cpu_ms end_monotonic_s draws scene peak_kb"); 0 when there is none.
double FirstPictureEnd(const std::string& frameTimes) {
  std::istringstream lines(frameTimes);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    long tick = 0;
    double wall = 0, cpu = 0, end = 0;
    unsigned long long draws = 0;
    if (fields >> tick >> wall >> cpu >> end >> draws && draws > 0) return end;
  }
  return 0;
}

// One pair run by turns each iteration; the benchmark's time is the engine's time to its first
// picture.
void TimeStartupPairs(benchmark::State& state, bool firstEver) {
  std::error_code ignored;
  const auto home = std::filesystem::temp_directory_path() / ("vostrel_startup_" + std::to_string(getpid()));
  for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(home / sub, ignored);
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all, ignored);
  const auto cache = home / "cache";
  const auto frames = home / "frames.txt";
  const auto out = home / "stdout.txt";
  const std::string engine = kBin + "vostrel", minimal = kBin + "vostrel_minimal_frame";
  enum Side { kEngine, kPicture, kCleared };
  // Times to the first picture and to the process's end, or false (the benchmark skipped).
  const auto run = [&](Side side, double* toPicture, double* toEnd) {
    if (firstEver) {
      std::filesystem::remove_all(cache, ignored);
      std::filesystem::create_directories(cache, ignored);
    }
    std::filesystem::remove(frames, ignored);
    double started = 0, ended = 0;
    const std::string& program = side == kEngine ? engine : minimal;
    std::vector<std::string> args{"--present-time"};
    if (side == kEngine) args = {"--frames", "1", "--frame-times", frames.string()};
    if (side == kCleared) args.push_back("--clear-only");
    if (!RunOnce(program, args, home.string(), firstEver ? cache.string() : std::string(), out.string(), &started,
                 &ended)) {
      state.SkipWithError((program + " did not run to its end").c_str());
      return false;
    }
    const double presented = side == kEngine ? FirstPictureEnd(ReadText(frames)) : std::atof(ReadText(out).c_str());
    if (presented <= started || presented > ended) {
      state.SkipWithError((program + " did not say when it presented its first picture").c_str());
      return false;
    }
    *toPicture = presented - started;
    *toEnd = ended - started;
    return true;
  };
  std::vector<double> ratios, clearRatios, exitRatios;
  double theirs = 0;
  int first = 0;  // the side that goes first this round; the others follow in turn
  for (auto _ : state) {
    double toPicture[3] = {}, toEnd[3] = {};
    bool ok = true;
    for (int n = 0; n < 3 && ok; ++n) {
      const Side side = static_cast<Side>((first + n) % 3);
      ok = run(side, &toPicture[side], &toEnd[side]);
    }
    if (!ok) break;
    first = (first + 1) % 3;
    state.SetIterationTime(toPicture[kEngine]);
    theirs += toPicture[kPicture];
    ratios.push_back(toPicture[kEngine] / toPicture[kPicture]);
    clearRatios.push_back(toPicture[kEngine] / toPicture[kCleared]);
    exitRatios.push_back(toEnd[kEngine] / toEnd[kPicture]);
  }
  if (!ratios.empty()) {
    state.counters["ratio"] = MedianOf(ratios);
    state.counters["clear_ratio"] = MedianOf(clearRatios);
    state.counters["exit_ratio"] = MedianOf(exitRatios);
    state.counters["yardstick_s"] = theirs / static_cast<double>(ratios.size());
    state.counters["pairs"] = static_cast<double>(ratios.size());
  }
  std::filesystem::remove_all(home, ignored);
}

// Rounds a run: enough that the median is steady on a loaded machine, few enough to end in
// about fifteen seconds.
constexpr int kStartupPairs = 20;

void BM_StartupSideBySide(benchmark::State& state) { TimeStartupPairs(state, state.range(0) != 0); }
BENCHMARK(BM_StartupSideBySide)
    ->ArgName("first_ever")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kStartupPairs)
    ->UseManualTime();

}  // namespace
