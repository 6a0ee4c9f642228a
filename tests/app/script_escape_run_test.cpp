// Scripts that try to leave their sandbox, hold the game or end it, played by the real
// program: a precompiled chunk is refused, a backtracking pattern and a loop of slow library
// calls are stopped by the watchdog at their lines, os.exit closes the game cleanly, a script
// that takes too much memory fails with a script error while the game goes on, and a quit
// signal ends a game held by a pattern match within two seconds.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

std::string Label(const std::string& body) {
  return "define_labels(\"start\", { top = function()\n  print(\"probe: begin\")\n  " + body +
         "\n  print(\"probe: after\")\nend })\n";
}

struct Escape {
  const char* name;
  std::string body;
  std::vector<std::string> expected;  // in this order in the log
  std::vector<std::string> absent;
};

TEST(ScriptEscapeRun, NoScriptLeavesTheSandboxHoldsTheGameOrEndsIt) {
  const std::vector<Escape> escapes = {
      {"binary",
       "print('probe: dump', tostring(string.dump))\n"
       "  print('probe: binary', loadstring('\\27Lua\\81\\0\\1\\4\\8\\4\\8\\0'))",
       {"probe: dump\tnil\r\n",
        "probe: binary\tnil\t\x1bLua\x51: a precompiled chunk is not loaded (scripts are source text)", "probe: after"},
       {}},
      {"backtrack",
       "print('probe: find', string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b'))",
       {"probe: begin", "[string \"start.scb\"]:3: the script was stopped: it ran 10 seconds without waiting"},
       {"probe: find", "probe: after"}},
      {"slow_calls",
       "while true do local s = string.rep('x', 10000000) end",
       {"probe: begin", "[string \"start.scb\"]:3: the script was stopped: it ran 10 seconds without waiting"},
       {"probe: after"}},
      {"exit",
       "os.exit(7)",
       {"probe: begin", "[string \"start.scb\"]:3: os.exit: the game closes after this frame"},
       {"probe: after"}},
      {"memory",
       "local s = 'x' for i = 1, 40 do s = s .. s end print('probe: concat', #s)",
       {"probe: begin", "script: memory: ", "not enough memory"},
       {"probe: concat", "probe: after"}},
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Escape& e : escapes) {
    GameRun run{scratch.path() / e.name};
    // The game's frame limit is far beyond the stops; "exit" ends the run itself.
    runs.emplace_back(run, MakeProbeGame(run.home / "game", Label(e.body)) + " --frames 60");
  }
  RunAll(runs);
  for (std::size_t i = 0; i < escapes.size(); ++i) {
    const GameRun& run = runs[i].first;
    const std::string log = run.Log();
    EXPECT_EQ(run.Status(), 0) << escapes[i].name << run.Report();
    EXPECT_EQ(FirstMissing(log, escapes[i].expected), "") << escapes[i].name << "\n" << log;
    for (const std::string& text : escapes[i].absent)
      EXPECT_EQ(log.find(text), std::string::npos) << escapes[i].name << ": " << text << "\n" << log;
  }
}

// SIGTERM while a backtracking pattern runs (the watchdog's limit is far off): the match
// sees the quit and the game ends normally.
TEST(ScriptEscapeRun, AQuitSignalEndsAGameHeldByAPatternMatch) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const std::string args = MakeProbeGame(
      run.home / "game", Label("print('probe: find', string.find(string.rep('a', 60), string.rep('a*', 60) .. 'b'))"));
  const std::string script = (run.home / "run.sh").string();
  std::ofstream(script) << run.Command("--frames 100000000 " + args) << " &\npid=$!\nfor i in $(seq 600); do\n"
                        << "  grep -q 'probe: begin' " << run.LogPath() << " 2>/dev/null && break\n  sleep 0.1\n"
                        << "done\nkill -TERM $pid\nwait $pid\n";
  const int status = std::system(("timeout -s KILL 120 bash " + script).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("[string \"start.scb\"]:3: the script was stopped: the program quits"), std::string::npos) << log;
  EXPECT_EQ(log.find("probe: find"), std::string::npos) << log;
}

}  // namespace
