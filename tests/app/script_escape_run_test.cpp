// Scripts that try to leave their sandbox, hold the game or end it, played by the real
// program: a precompiled chunk is refused, a backtracking pattern and a loop of slow library
// calls are stopped by the watchdog at their lines, os.exit closes the game cleanly, a script
// that takes too much memory fails with a script error while the game goes on, no finalizer of
// a script's own is set, os.setlocale changes nothing, a loop of tail calls is stopped on time
// with a bounded dump, a huge print leaves a small log, and a quit signal ends a game held by
// a pattern match within two seconds. Nor does a script reach the binding runtime's module, an
// engine class's collector or a proxy's real metatable, nor run a message handler beyond the
// watchdog; a zero byte in a printed line does not cut it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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
  std::string env = "";  // extra words before the program
};

// A locale whose decimal point is a comma, in the run's home, for LOCPATH.
std::string MakeCommaLocale(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "comma.src") << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \",\"\n"
                                         "thousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
  const std::string make = "localedef -c -i " + (folder / "comma.src").string() + " -f ANSI_X3.4-1968 " +
                           (folder / "comma").string() + " >/dev/null 2>&1";
  EXPECT_NE(std::system(make.c_str()), -1);
  return "LOCPATH=" + folder.string() + " ";
}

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
       {"probe: begin", "script: memory: ", "[string \"start.scb\"]:3: not enough memory"},
       {"probe: concat", "probe: after"}},
      // An error value that is no text names its script and line, as Lua's own messages do.
      {"table_error", "error({})", {"probe: begin", "SCRIPT RUNTIME ERROR : [string \"start.scb\"]:3: unknown error"},
       {"probe: after"}},
      // Lua runs finalizers with the hooks off: none of a script's own may hold the frame or the quit.
      {"finalizer",
       "do local p = newproxy(true) getmetatable(p).__gc = function() print('probe: gc') while true do end end end "
       "collectgarbage('collect')",
       {"probe: begin", "[string \"start.scb\"]:3: __gc cannot be set by a script"},
       {"probe: gc", "probe: after"}},
      {"file_finalizer",
       "getmetatable(io.stdout).__gc = function() print('probe: gc') while true do end end "
       "io.stdout.__index.__gc = getmetatable(io.stdout).__gc "
       "do local f = io.open('x.txt', 'w') end collectgarbage('collect')",
       {"probe: begin", "probe: after"},
       {"probe: gc", "SCRIPT"}},
      // The process's locale stays "C": os.setlocale changes nothing, numbers keep their point.
      {"setlocale",
       "print('probe: set', os.setlocale('comma'), os.setlocale('comma', 'numeric')) "
       "print('probe: numbers', 1.5, tonumber('1.5'), string.format('%.2f', 9.5))",
       {"probe: begin", "probe: set\tnil\tnil\r\n", "probe: numbers\t1.5\t1.5\t9.50\r\n", "probe: after"},
       {"SCRIPT"},
       "comma"},
      // Stopped on time, its dump counts the lost tail calls rather than walk them.
      {"tail_calls",
       "local function g() return g() end g()",
       {"probe: begin", "[string \"start.scb\"]:3: the script was stopped: it ran 10 seconds without waiting",
        " more levels"},
       {"probe: after"}},
      // The binding runtime's module (casts of any user data, ownership, environments) is not
      // the scripts'; nor are an engine class's collector and accessors for a box it did not make.
      {"binding_module",
       "for _, f in ipairs({function() return tolua.cast(io.stdout, 'USERICONINF').div_x end,\n"
       "    function() tolua.takeownership(tolua.cast(io.stdout, 'USERICONINF')) end,\n"
       "    function() tolua.getpeer(io.stdout).__close = print end}) do\n"
       "    print('probe: module', pcall(f)) end collectgarbage('collect')",
       {"probe: begin", "probe: module\tfalse\t[string \"start.scb\"]:3: attempt to index global 'tolua' (a nil value)",
        "probe: module\tfalse\t[string \"start.scb\"]:4: attempt to index global 'tolua' (a nil value)",
        "probe: module\tfalse\t[string \"start.scb\"]:5: attempt to index global 'tolua' (a nil value)",
        "probe: after"},
       {"SCRIPT"}},
      {"runtime_events",
       "print('probe: index', pcall(getmetatable(_G).__index, 1, 'x'))\n"
       "  print('probe: peer', pcall(USERICONINF.__newindex, io.stdout, '__close', function() end))\n"
       "  local f = io.open('x.txt', 'w') f = nil collectgarbage('collect')",
       {"probe: begin", "probe: index\tfalse\tan engine object's event called with number\r\n",
        "probe: peer\tfalse\tan engine object's event called with userdata\r\n", "probe: after"},
       {"SCRIPT"}},
      {"collector",
       "local i = _GetUserIconInfo() i['.collector'](i) i['.collector'](i) print('probe: freed', i.div_x)",
       {"probe: begin", "SCRIPT RUNTIME ERROR : invalid 'self' in accessing variable 'div_x'"},
       {"probe: freed", "probe: after"}},
      {"proxy_unlock",
       "local p = newproxy(true) getmetatable(p).__metatable = nil "
       "getmetatable(p).__gc = function() print('probe: gc') while true do end end p = nil collectgarbage('collect')",
       {"probe: begin", "[string \"start.scb\"]:3: __metatable of a proxy cannot be set by a script"},
       {"probe: gc", "probe: after"}},
      // A message handler that runs on after the stop is not run at all.
      {"looping_handler",
       "xpcall(function() while true do end end, function(m) print('probe: handler', m) while true do end end)",
       {"probe: begin", "[string \"start.scb\"]:3: the script was stopped: it ran 10 seconds without waiting"},
       {"probe: handler", "probe: after"}},
      // A zero byte keeps its line whole and apart from the next.
      {"zero_byte", "print('probe: a\\0b') print('probe: c')", {"probe: a\\0b\r\nprobe: c\r\n", "probe: after"}, {}},
      // A print of 5 MB a frame for 30 frames: each line is cut, the file stays small.
      {"long_lines",
       "for i = 1, 30 do print(string.rep('y', 5000000)) wait() end",
       {"probe: begin", " ... [a line of 5000000 bytes, cut]\r\n", "probe: after"},
       {}},
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Escape& e : escapes) {
    GameRun run{scratch.path() / e.name};
    if (e.env == "comma") run.env += MakeCommaLocale(run.home / "locale");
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
    EXPECT_LT(log.size(), 1'000'000u) << escapes[i].name;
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
