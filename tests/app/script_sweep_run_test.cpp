// Every function a script can reach, called with extreme values by the real program: Lua's
// library as the sandbox keeps it, every engine call of the script API's registration tables
// and the methods of the strings, files and engine objects met. No call may hold its frame
// past the watchdog's bound, take memory past the script's cap and the engine's own, or end
// the game. The sweep itself is the start script tests/app/script_sweep/sweep.lua.
//
// CI takes each value alone; VOSTREL_SWEEP_DEPTH=2 takes them in pairs too and 3 in triples (the
// longer sweeps, outside CI);
// VOSTREL_SWEEP_SKIP=name,name leaves functions out while one looks into another, and
// VOSTREL_SWEEP_ONLY=name,name sweeps those alone.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_api_package.h"
#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

constexpr double kHeldSeconds = 12;        // the watchdog's 10 s and 2 s of slack
constexpr double kSliceSeconds = 0.25;     // the sweep's own share of one frame
constexpr long kScriptCapKiB = 512 * 1024;  // the script state's cap
// What the game itself holds at most on the demo with its pictures, sounds and archives, and
// the copies of the sweep's 10 MB string that engine calls keep for a frame.
constexpr long kEngineOwnKiB = 768 * 1024;
constexpr int kFrameLimit = 200000;  // the sweep ends the run itself once it is done
// A call that never returns shows as a run stopped at this limit (the sweep takes about three
// minutes on two busy cores).
constexpr int kRunSeconds = 480;

// The names of the package's global functions (a class's members are its methods).
std::vector<std::string> EngineFunctions() {
  std::vector<std::string> names;
  int depth = 0;
  for (const ScriptApiList& family : GameScriptApiPackage())
    for (const ScriptApiEntry& entry : family) {
      if (entry.kind == ScriptApiEntry::kClass) ++depth;
      if (entry.kind == ScriptApiEntry::kClassEnd) --depth;
      if (entry.kind == ScriptApiEntry::kFunction && depth == 0) names.emplace_back(entry.name);
    }
  return names;
}

// The line "local <name> = { ["a"] = true, ... }" of the names in the variable (a,b,...).
std::string NameSet(const char* name, const char* variable) {
  std::string line = std::string("local ") + name + " = {";
  if (const char* named = std::getenv(variable)) {
    std::stringstream words(named);
    for (std::string word; std::getline(words, word, ',');)
      if (!word.empty()) line += " [\"" + word + "\"] = true,";
  }
  return line + " }\n";
}

std::string SweepScript() {
  std::string engine = "local SWEEP_ENGINE = {";
  for (const std::string& name : EngineFunctions()) engine += " \"" + name + "\",";
  const char* depth = std::getenv("VOSTREL_SWEEP_DEPTH");
  return engine + " }\n" + NameSet("SWEEP_SKIP", "VOSTREL_SWEEP_SKIP") + NameSet("SWEEP_ONLY", "VOSTREL_SWEEP_ONLY") +
         "local SWEEP_DEPTH = " + (depth && *depth ? depth : "1") + "\n" +
         ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/tests/app/script_sweep/sweep.lua");
}

// Lines of the log that start with `prefix`.
std::vector<std::string> LinesStarting(const std::string& log, const std::string& prefix) {
  std::vector<std::string> lines;
  std::stringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The slowest frame of a frame-times file, in seconds.
double SlowestFrame(const std::string& path) {
  std::ifstream in(path);
  double slowest = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream words(line);
    double tick = 0, ms = 0;
    if (words >> tick >> ms) slowest = std::max(slowest, ms / 1000);
  }
  return slowest;
}

TEST(ScriptSweepRun, NoCallHoldsItsFrameTakesMemoryPastTheCapsOrEndsTheGame) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const std::filesystem::path home = run.home;
  const std::string game = MakeProbeGame(home / "game", SweepScript());
  // Return and the right button twice, a second apart, answer what a call opened and waits on (a
  // menu, a page, a choice; a failed save's notice takes the first right button, its menu the
  // second); the right button opens the system menu for a moment otherwise.
  {
    std::ofstream input(home / "keys.txt");
    for (int frame = 30; frame < kFrameLimit; frame += 60) {
      const char* press = frame / 60 % 3 == 0 ? "key RETURN" : "mouse right";
      input << frame << " " << press << " down\n" << frame + 1 << " " << press << " up\n";
    }
  }
  // The game's standard input is an open pipe nobody writes to, as a terminal's is; what it
  // writes on its standard error goes nowhere (the writes of the long string to io.stderr add
  // up to gigabytes; the log tells what went wrong).
  const std::string pipe = (home / "stdin").string();
  ASSERT_EQ(std::system(("mkfifo " + pipe).c_str()), 0);
  // The program's working folder holds files named as the sweep's numbers, and a FIFO: a number
  // given where a file name is taken names a file of the game's folders, never one of these.
  const std::filesystem::path working = home / "working";
  std::filesystem::create_directories(working);
  const std::vector<std::string> kept = {"4242", "0", "1", "-1", "2147483648"};
  for (const std::string& name : kept) ScratchFolder::Write((working / name).string(), "the working folder's " + name);
  ASSERT_EQ(std::system(("mkfifo " + (working / "4246").string()).c_str()), 0);
  const std::string times = (home / "frame-times.txt").string();
  const int status = std::system(
      ("cd " + working.string() + " && " + GameRun::TimeLimit(kRunSeconds) + run.Command("--frames " + std::to_string(kFrameLimit) + " --input " +
                                             (home / "keys.txt").string() + " --frame-times " + times + " " + game) +
       " 0<>" + pipe + " 2>/dev/null")
          .c_str());
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);

  const std::string log = run.Log();
  const std::vector<std::string> swept = LinesStarting(log, "sweep: ");
  const std::string last = swept.empty() ? "(none)" : swept.back();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "status " << status << "; the sweep's last line: " << last << run.Report();
  const std::vector<std::string> done = LinesStarting(log, "sweep: done ");
  EXPECT_FALSE(done.empty()) << "the sweep's last line: " << last << run.Report();
  for (const std::string& line : done) std::printf("%s\n", line.c_str());
  for (const std::string& line : LinesStarting(log, "sweep: held ")) ADD_FAILURE() << line;
  for (const std::string& line : LinesStarting(log, "sweep: not reachable ")) ADD_FAILURE() << line;
  EXPECT_LT(SlowestFrame(times), kHeldSeconds + kSliceSeconds + 1);
  EXPECT_LT(children.ru_maxrss, kScriptCapKiB + kEngineOwnKiB) << "KiB at the most";
  for (const std::string& name : kept)
    EXPECT_EQ(ScratchFolder::Read((working / name).string()), "the working folder's " + name) << name;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(working), {}), 6) << "a file was made in the working folder";
}

}  // namespace
