// Runs the real program headless with private config, data and runtime folders under a
// home folder, and reads back what the run left there.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/registry.h"
#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

// The demo opens at its title screen. The program runs written for the opening start there
// instead: every run gets the demo's setting "DemoStartAtOpening" unless its settings name it
// already. (Passing the title by its click would put the opening some frames later, and the
// battles and the save menus keep time against the program's clock, not the opening's.)
inline constexpr const char* kStartAtOpening = "\"DemoStartAtOpening\"=dword:00000001";

// Adds the setting to the run's settings file under [main] (made when missing).
inline void StartDemoAtOpening(const std::filesystem::path& settings) {
  std::string text;
  {
    std::ifstream in(settings);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (text.find("\"DemoStartAtOpening\"") != std::string::npos) return;
  if (text.empty()) text = "; test\nVOSTREL-SETTINGS 1\n";
  const std::size_t main = text.find("[main]\n");
  if (main == std::string::npos)
    text += std::string(text.back() == '\n' ? "" : "\n") + "\n[main]\n" + kStartAtOpening + "\n";
  else
    text.insert(main + 7, std::string(kStartAtOpening) + "\n");
  std::filesystem::create_directories(settings.parent_path());
  std::ofstream(settings) << text;
}

struct GameRun {
  std::filesystem::path home;
  std::string env;  // extra "NAME=value " words before the program
  bool tile_threads = false;  // the software rasteriser draws on its tile threads, as for a player
  bool through_title = false;  // the demo opens at its title, as for a player
  // The run fills the pixels of every frame, also of those its test takes no picture of (see
  // Fill()).
  bool draws_pixels = false;

  std::string Program() const { return std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel"; }
  std::string LogPath() const { return (home / "data/PellumorWorks/Vostrel/Vostrel.log").string(); }
  std::string Log() const { return ScratchFolder::Read(LogPath()); }
  std::string ErrPath() const { return (home / "stderr.txt").string(); }
  std::string Err() const { return ScratchFolder::Read(ErrPath()); }
  std::string SettingsPath() const { return (home / "config/PellumorWorks/Vostrel/settings.cfg").string(); }

  // A DWORD the run stored in its settings ("main"), or `missing`.
  DWORD StoredDword(const char* name, DWORD missing) const {
    auto& store = platform::SettingsStore::Instance();
    store.SetFolder((home / "config/PellumorWorks/Vostrel").string());
    DWORD value = missing;
    ReadRegistryValue("main", name, &value, 4);
    store.SetFolder("");
    return value;
  }

  // Writes the settings file with these lines (`"Name"=dword:...`) in its [main] section.
  void WriteSettings(const std::string& main_lines) const {
    std::filesystem::create_directories(home / "config/PellumorWorks/Vostrel");
    std::ofstream(SettingsPath()) << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n" << main_lines;
  }

  // What a failed run left to read: the program's stderr and the last lines of its log.
  std::string Report(int log_lines = 40) const {
    const std::string log = Log();
    std::size_t from = log.size();
    // The line ends before the tail's lines (the log's last line ends with one too).
    for (int n = 0; n <= log_lines && from > 0; ++n) {
      const std::size_t end = log.rfind('\n', from - 1);
      from = end == std::string::npos ? 0 : end;
    }
    if (from > 0) ++from;
    return "\n--- stderr of the run:\n" + Err() + "\n--- the last lines of its log (" + std::to_string(log.size()) +
           " bytes in all):\n" + log.substr(from);
  }

  // A run that hangs is stopped after ten minutes, and killed should it not quit on the
  // stop (the game takes a stop as a request to quit, which a stuck loop never reads). The
  // limit goes before `env` so that it watches the game itself, not a shell around it. The
  // longest runs (three side by side, two battles each) take four minutes on two busy cores.
  // A sanitizer build's game runs several times slower: its tests name a longer limit for
  // every run in VOSTREL_RUN_TIME_LIMIT (seconds).
  static std::string TimeLimit(int seconds = 600) {
    const char* named = std::getenv("VOSTREL_RUN_TIME_LIMIT");
    const int limit = named ? std::atoi(named) : 0;
    return "timeout -k 10 " + std::to_string(limit > 0 ? limit : seconds) + " env ";
  }
  // Which of the run's frames are filled. Filling pixels is nearly all of a frame's time on
  // the software rasteriser, and most runs' tests look at few of their frames or none:
  // - a run whose test looks at no picture of it (no --capture, no PrintScreen in its input)
  //   draws through the GL library's no-op driver (GALLIUM_NOOP): every GL call is still made
  //   and every shader still compiled and linked by the library, no pixel is filled;
  // - a run that takes pictures fills only the frames shortly before each
  //   (--fill-near-pictures: a second before, as much as the pictures' fades and blurs reach);
  // - a run that is `draws_pixels` (its test reads what was drawn earlier, such as a save's
  //   thumbnail), on the tile threads or timed fills every frame.
  enum class Filled { kNone, kNearPictures, kEvery };
  static constexpr int kFramesFilledBeforeAPicture = 60;
  Filled Fill(const std::string& args) const {
    if (draws_pixels || tile_threads || std::getenv("VOSTREL_RUN_ARGUMENTS")) return Filled::kEvery;
    if (args.find("--capture") != std::string::npos) return Filled::kNearPictures;
    const std::size_t input = args.find("--input ");
    if (input == std::string::npos) return Filled::kNone;
    const std::size_t from = input + 8, end = args.find(' ', from);
    const std::string events = ScratchFolder::Read(args.substr(from, end == std::string::npos ? end : end - from));
    return events.find(" key SYSRQ ") != std::string::npos ? Filled::kNearPictures : Filled::kNone;
  }
  // The shell command of one run (stdout dropped, stderr kept in stderr.txt). Unless
  // `tile_threads`, the software rasteriser draws on the calling thread (LP_NUM_THREADS=0),
  // so the many runs side by side do not each start a thread per core; the captures are the
  // same either way (see FrameBasedRunsWithTileThreadsCaptureTheLastFrame).
  // A benchmark that times a test's road (scripts/road_bench.py) names further arguments of
  // the program (its frame-times file) in VOSTREL_RUN_ARGUMENTS; such runs draw on the tile
  // threads, as a player's do.
  // A run has no session bus (a test that needs one names it in `env`): with none named, the
  // bus library would start one for the display from inside the game, a fork of a threaded
  // program, whose child can hang for good on an allocator lock under the address checker.
  std::string Command(const std::string& args) const {
    std::filesystem::create_directories(home / "run");
    if (!through_title) StartDemoAtOpening(SettingsPath());
    const char* timed = std::getenv("VOSTREL_RUN_ARGUMENTS");
    const Filled fill = Fill(args);
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "run" / "no-session-bus").string() +
           " XDG_RUNTIME_DIR=" + (home / "run").string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
           " XDG_DATA_HOME=" + (home / "data").string() +
           " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 " +
           (tile_threads || timed ? "" : "LP_NUM_THREADS=0 ") +
           // The no-op driver's programs and draw states are kept apart from the real driver's.
           (fill == Filled::kNone ? "GALLIUM_NOOP=1 XDG_CACHE_HOME=" + (home / "no-fill-cache").string() + " " : std::string()) +
           env + Program() + " " + args +
           (fill == Filled::kNearPictures ? " --fill-near-pictures " + std::to_string(kFramesFilledBeforeAPicture) : std::string()) +
           (timed ? std::string(" ") + timed : std::string()) + " >/dev/null 2>" + ErrPath();
  }
  // The exit status, or -1 when the program did not exit by itself.
  int Run(const std::string& args) const {
    int status = std::system((TimeLimit() + Command(args)).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A run that must end by itself with status 0 (else the test fails with Report()); the log.
  std::string RunForLog(const std::string& args) const {
    const int status = Run(args);
    EXPECT_EQ(status, 0) << "vostrel " << args << Report();
    return Log();
  }
  // The status RunAll recorded.
  int Status() const {
    std::string text = ScratchFolder::Read((home / "status.txt").string());
    return text.empty() ? -1 : std::atoi(text.c_str());
  }
};

// The shell line that stores the exit status of the command before it as the run's Status().
inline std::string StatusLine(const GameRun& run) { return "echo $? >" + (run.home / "status.txt").string() + "\n"; }

// Runs every (run, bash script) side by side, each script in the run's home folder.
inline void RunScripts(const std::vector<std::pair<GameRun, std::string>>& scripts) {
  std::string all;
  for (const auto& [run, body] : scripts) {
    std::filesystem::create_directories(run.home);
    const std::string script = (run.home / "run.sh").string();
    std::ofstream(script) << body;
    all += "bash " + script + " & ";
  }
  std::system((all + "wait").c_str());
}

// Runs every (run, arguments) side by side, each stopped should it hang (TimeLimit());
// each run's exit status is then its Status().
inline void RunAll(const std::vector<std::pair<GameRun, std::string>>& runs) {
  std::vector<std::pair<GameRun, std::string>> scripts;
  for (const auto& [run, args] : runs) scripts.emplace_back(run, GameRun::TimeLimit() + run.Command(args) + "\n" + StatusLine(run));
  RunScripts(scripts);
}

// A shell test that holds once the run's log has the line `text`.
inline std::string LogShows(const GameRun& run, const std::string& text) {
  return "grep -qF '" + text + "' " + run.LogPath() + " 2>/dev/null";
}

// The script of a run that only a signal ends (its frame limit is far off; for RunScripts):
// `signal` (a kill name) is sent once the shell test `ready` holds, which is polled for a
// minute, and the exit status is the run's Status(). timeout passes the signal on, to the game
// and its process group, and kills what still runs a minute later. A signal that timeout
// cannot pass on (KILL), or that is a fault of the game's own (SEGV), goes `to_game` itself.
inline std::string SignalledRun(const GameRun& run, const std::string& ready, const std::string& signal,
                                bool to_game = false) {
  return "timeout -k 60 120 env " + run.Command("--frames 100000000") + " &\npid=$!\n" +
         "for i in $(seq 6000); do " + ready + " && break; sleep 0.01; done\n" + "kill -" + signal +
         (to_game ? " $(pgrep -P $pid)" : " $pid") + "\n{ wait $pid; } 2>/dev/null\n" + StatusLine(run);
}

// How many times `what` stands in `text`.
inline std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t times = 0;
  for (std::size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + what.size()))
    ++times;
  return times;
}

// A text as the log writes it (CP932).
inline std::string Cp932(const char16_t* text) { return WStringToMultiByte(text); }

// Each wanted line in the log, each after the one before; the first missing one ("" when
// all are there in that order).
inline std::string FirstMissing(const std::string& log, const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& line : wanted) {
    const std::size_t found = log.find(line, at);
    if (found == std::string::npos) return line;
    at = found + line.size();
  }
  return "";
}
