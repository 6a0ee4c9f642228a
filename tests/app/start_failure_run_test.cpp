// A run that cannot do its job says why on stderr and ends with a failure status; an
// automated run ends after its frames even while the game is paused; SIGTERM and Ctrl+C
// end the game as a normal quit does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/registry.h"
#include "desktop.h"
#include "game_run.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

// A data folder of the run with the game's archive and one loose script of the given text,
// which comes before the archive's own.
std::filesystem::path GameBesideTheArchive(const GameRun& run, const std::string& script, const std::string& text) {
  const auto data = run.home / "game";
  std::filesystem::create_directories(data / "script");
  std::filesystem::create_symlink(std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak", data / "data.pak");
  std::ofstream(data / "script" / script) << text;
  return data;
}

// Reads one stored DWORD of the run's settings; false when it is not stored.
bool StoredDword(const GameRun& run, const char* name, DWORD* value) {
  auto& store = platform::SettingsStore::Instance();
  store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
  bool found = ReadRegistryValue("main", name, value, 4);
  store.SetFolder("");
  return found;
}

// A start that cannot run its script names the cause: an empty or damaged archive (and why
// it cannot be read; the archive alone, not the script it held), a folder or a FIFO where the
// archive should be (named for what it is), a start script that loose scripts lack, or the
// syntax error of "_global" or of the start script with its file and line. The reason is all
// the terminal shows: the log's lines stay in the log file, where the script's load writes what
// it meets (once: nothing of the scripts is loaded again while the program ends). It is found
// as soon as the archives are indexed, before anything of the game's window starts, so the run
// is not marked as started (the next start shows no crash notice).
TEST(StartFailureRun, AStartScriptThatCannotRunNamesTheCause) {
  ScratchFolder scratch;
  std::string random(5000, '\0');
  unsigned seed = 7;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::string real = ScratchFolder::Read(std::string(VOSTREL_BINARY_DIR) + "/bin/data.pak");
  ASSERT_GT(real.size(), 1000u);
  enum Kind { kFile, kFolder, kFifo };  // what is put at the file's place
  struct Case {
    const char* what;
    const char* file;
    std::string content;
    const char* said;
    const char* begins;  // how the reason begins
    Kind kind = kFile;
    const char* named = nullptr;  // the file the reason names, when not `file`
    // Lines of the script's load before the reason, "{}" standing for the named file's path
    // as the log spells it.
    std::vector<std::string> loaded = {};
  } cases[] = {
      {"empty archive", "data.pak", "", "data.pak\" is empty (0 bytes)", "the game data \""},
      {"random archive", "data.pak", random, "data.pak\" is damaged: not an archive of version 0", "the game data \""},
      {"truncated archive", "data.pak", real.substr(0, real.size() / 2), "data.pak\" is damaged: ",
       "the game data \""},
      {"folder archive", "data.pak", "", "data.pak\" is a folder, not an archive", "the game data \"", kFolder},
      {"FIFO archive", "data.pak", "", "data.pak\" is not a regular file", "the game data \"", kFifo},
      {"syntax error", "script/start.scb", "define_labels(\"start\", {\n  top = function()\n    print(\"x\"\n  end,\n})\n",
       "cannot be loaded: SCRIPT SYNTAX ERROR : [string \"start.scb\"]:4:", "the start script \"", kFile, nullptr,
       {"script\\LuaScript : loading buffer : SCRIPT SYNTAX ERROR : [string \"start.scb\"]:4:"}},
      // Loose scripts (no archive) without the start script: the start script is missing.
      {"loose scripts without start.scb", "script/_global.scb", "function reload() end\n",
       "start.scb\" cannot be loaded: the game data has no such script", "the start script \"", kFile,
       "script/start.scb", {"{} is not found.", "error: LoadScript: script is not found. {}"}},
      {"_global syntax error", "script/_global.scb", "function wait(frames)\n  for i = 1, frames do\nend\n",
       "_global.scb\" cannot be loaded: SCRIPT SYNTAX ERROR : [string \"_global.scb\"]:4:", "the script \"", kFile,
       nullptr, {"script\\LuaScript : loading buffer : SCRIPT SYNTAX ERROR : [string \"_global.scb\"]:4:"}},
  };
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(&c - cases), ""};
    const auto data = run.home / "game";
    std::filesystem::create_directories((data / c.file).parent_path());
    if (c.kind == kFolder)
      std::filesystem::create_directories(data / c.file);
    else if (c.kind == kFifo)
      ASSERT_EQ(::mkfifo((data / c.file).c_str(), 0600), 0) << c.what;
    else
      std::ofstream(data / c.file, std::ios::binary) << c.content;
    runs.emplace_back(run, "--frames 5 --data " + data.string());
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i].first;
    EXPECT_EQ(run.Status(), 1) << cases[i].what;
    EXPECT_NE(run.Err().find(cases[i].said), std::string::npos) << cases[i].what << ": " << run.Err();
    EXPECT_NE(run.Log().find(cases[i].said), std::string::npos) << cases[i].what;
    // stderr names the file by its real path; the log keeps the engine's (with "\").
    const std::string file = (run.home / "game" / (cases[i].named ? cases[i].named : cases[i].file)).string();
    EXPECT_NE(run.Err().find("\"" + file + "\""), std::string::npos) << cases[i].what << ": " << run.Err();
    // (The files layer's own line about a FIFO it refused names it by its real path.)
    if (cases[i].kind != kFifo) {
      EXPECT_EQ(run.Log().find(file), std::string::npos) << cases[i].what;
    }
    const std::size_t reason = run.Log().find("start-up: ");
    EXPECT_EQ(run.Log().substr(reason, run.Log().find('\n', reason) - reason).find(file), std::string::npos)
        << cases[i].what;
    EXPECT_EQ(run.Err().rfind(std::string("vostrel: ") + cases[i].begins + file + "\"", 0), 0u)
        << cases[i].what << ": " << run.Err();
    EXPECT_EQ(Occurrences(run.Err(), "\n"), 1u) << cases[i].what << ": " << run.Err();
    EXPECT_NE(run.Log().find(std::string("start-up: ") + cases[i].begins), std::string::npos) << cases[i].what;
    std::string engine_file = file;
    std::replace(engine_file.begin(), engine_file.end(), '/', '\\');
    for (std::string line : cases[i].loaded) {
      if (const std::size_t at = line.find("{}"); at != std::string::npos) line.replace(at, 2, engine_file);
      const std::size_t logged = run.Log().find(line);
      EXPECT_LT(logged, reason) << cases[i].what << ": " << line << run.Report();
      EXPECT_EQ(Occurrences(run.Log(), line), 1u) << cases[i].what << ": " << line << run.Report();
    }
    // Nothing of the game's scripts ran while the program ended (no hook was looked for).
    EXPECT_EQ(run.Log().find("calling function<"), std::string::npos) << cases[i].what << run.Report();
    // Nothing of the window started (its sound comes first), and no crash marker went up.
    EXPECT_EQ(run.Log().find("[DirectSound]"), std::string::npos) << cases[i].what << run.Report();
    EXPECT_EQ(run.StoredDword("SafetyQuit", 0), 0u) << cases[i].what;
  }
}

// On a display a start that cannot run its script says so in the game's own box ("エラー")
// before anything is asked: at a first start neither the network question nor the start-up
// dialog comes first. The box's OK ends the run with the same line on stderr, and the question
// is left for the next start. Skipped where Xvfb, openbox or xdotool is missing.
TEST(StartFailureRun, OnADisplayTheBoxComesBeforeAnyQuestion) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  struct Case {
    const char* what;
    const char* file;
    std::string content;
    const char* said;
  } cases[] = {
      {"random archive", "data.pak", std::string(5000, '\x5a'), "data.pak\" is damaged: not an archive of version 0"},
      {"syntax error", "script/start.scb",
       "define_labels(\"start\", {\n  top = function()\n    print(\"x\"\n  end,\n})\n",
       "cannot be loaded: SCRIPT SYNTAX ERROR : [string \"start.scb\"]:4:"},
      {"_global syntax error", "script/_global.scb", "function wait(frames)\n  for i = 1, frames do\nend\n",
       "_global.scb\" cannot be loaded: SCRIPT SYNTAX ERROR : [string \"_global.scb\"]:4:"},
      {"loose scripts without start.scb", "script/_global.scb", "function reload() end\n",
       "start.scb\" cannot be loaded: the game data has no such script"},
  };
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  for (const Case& c : cases) {
    GameRun run = PlayerRunOn(desktop, scratch.path() / std::to_string(&c - cases));
    std::filesystem::remove(run.SettingsPath());  // a first start: the network question is due
    const auto data = run.home / "game";
    std::filesystem::create_directories((data / c.file).parent_path());
    std::ofstream(data / c.file, std::ios::binary) << c.content;
    const std::string status = (run.home / "status.txt").string();
    std::system(("{ timeout -k 30 120 env " + run.Command("--data " + data.string()) + "; echo $? >" + status + "; } &")
                    .c_str());
    const std::string box = WindowNamed(desktop.Display(), "エラー");
    ASSERT_FALSE(box.empty()) << c.what << ": no box came" << run.Report();
    EXPECT_EQ(run.Log().find("StartupDialog: shown"), std::string::npos) << c.what << run.Report();
    std::system((xdotool + "windowactivate --sync " + box + " key Return >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WaitForText(status, "\n", 60)) << c.what << ": the box did not end the run" << run.Report();
    EXPECT_EQ(run.Status(), 1) << c.what << run.Report();
    EXPECT_NE(run.Err().find(c.said), std::string::npos) << c.what << run.Report();
    EXPECT_EQ(Occurrences(run.Err(), "\n"), 1u) << c.what << run.Report();
    EXPECT_EQ(run.StoredDword("ConnectNetwork", 7), 7u) << c.what << ": the network question was asked";
  }
}

// A "_global" that does not compile, beside the game's archive, is named with its line as the
// cause (not the start script that would fail after it), before anything of the window starts.
TEST(StartFailureRun, AGlobalScriptWithAnErrorIsNamedAsTheCause) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "run", ""};
  const auto data = GameBesideTheArchive(run, "_global.scb", "function wait(frames)\n  for i = 1, frames do\nend\n");
  EXPECT_EQ(run.Run("--frames 5 --data " + data.string()), 1) << run.Report();
  const std::string said = "cannot be loaded: SCRIPT SYNTAX ERROR : [string \"_global.scb\"]:4:";
  const std::string file = (data / "script/_global.scb").string();
  const std::string err = run.Err();
  const std::size_t reason = err.find("vostrel: the script \"" + file + "\" " + said);
  ASSERT_NE(reason, std::string::npos) << err;
  // The reason names "_global" alone, not the start script that failed after it.
  EXPECT_EQ(err.substr(reason, err.find('\n', reason) - reason).find("start.scb"), std::string::npos) << err;
  EXPECT_NE(run.Log().find("start-up: the script \""), std::string::npos) << run.Log();
  EXPECT_NE(run.Log().find(said), std::string::npos) << run.Log();
  EXPECT_EQ(run.Log().find("[DirectSound]"), std::string::npos) << run.Report();
}

// A start script that fails as it loads (a binding given a wrong argument at its top level)
// is named with the error in one line; the Lua call stack stays in the log's report.
TEST(StartFailureRun, AStartScriptThatFailsAsItLoadsIsNamedInOneLine) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "run", ""};
  const auto data = GameBesideTheArchive(run, "start.scb", "_wait(\"\", nil, false)\n");
  EXPECT_EQ(run.Run("--frames 5 --data " + data.string()), 1) << run.Report();
  const std::string error =
      "SCRIPT RUNTIME ERROR : [string \"start.scb\"]:1: error in function '_wait'. bad argument #2 (number "
      "expected, got nil)";
  EXPECT_EQ(run.Err(), "vostrel: the start script \"" + (data / "script/start.scb").string() +
                           "\" cannot be loaded: " + error + "\n")
      << run.Report();
  EXPECT_NE(run.Log().find("script\\LuaScript : executing buffer : " + error + "\r\nLua call stack\r\n"),
            std::string::npos)
      << run.Report();
  const std::size_t reason = run.Log().find("start-up: ");
  ASSERT_NE(reason, std::string::npos) << run.Report();
  EXPECT_EQ(run.Log().find(error + "\r\nLua call stack", reason), std::string::npos)
      << "the reason goes on with the call stack" << run.Report();
}

// An unattended run skips only the question: a stored "ConnectNetwork" still gives an absent
// "AutoUpdate" its value, as every start does.
TEST(StartFailureRun, UnattendedRunsFollowAStoredNetworkSetting) {
  ScratchFolder scratch;
  for (DWORD connect : {0u, 1u}) {
    GameRun run{scratch.path() / std::to_string(connect), ""};
    auto& store = platform::SettingsStore::Instance();
    store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
    EXPECT_TRUE(WriteRegistryValue("main", "ConnectNetwork", REG_DWORD, &connect, 4));
    store.SetFolder("");
    ASSERT_EQ(run.Run("--frames 2"), 0) << run.Err();
    DWORD value = 7;
    EXPECT_TRUE(StoredDword(run, "AutoUpdate", &value) && value == connect) << connect << " " << value;
  }
}

TEST(StartFailureRun, MissingDataAndNoDisplayFailWithAReason) {
  ScratchFolder scratch;
  GameRun empty{scratch.path() / "empty", ""};
  std::filesystem::create_directories(empty.home / "game");
  EXPECT_EQ(empty.Run("--frames 5 --data " + (empty.home / "game").string()), 1);
  // The missing archives are the cause, not the start script they would have held.
  EXPECT_EQ(empty.Err(), "vostrel: no game data: no archives (*.pak) in \"" + (empty.home / "game").string() + "/\"\n")
      << empty.Report();
  EXPECT_NE(empty.Log().find("start-up: no game data: no archives (*.pak) in"), std::string::npos) << empty.Log();
  // The start ends as soon as the missing data is known, before the run is marked as started:
  // the next start shows no crash notice.
  EXPECT_EQ(empty.StoredDword("SafetyQuit", 0), 0u);

  GameRun unseen{scratch.path() / "unseen", ""};
  std::filesystem::create_directories(unseen.home);
  const std::string cmd = "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY " + unseen.Program() +
                          " --frames 5 >/dev/null 2>" + unseen.ErrPath();
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(unseen.Err().find("vostrel: no display"), std::string::npos) << unseen.Report();
  // Said once: a start that fails before its log step has no log line to repeat it.
  EXPECT_EQ(Occurrences(unseen.Err(), "no display"), 1u) << unseen.Report();

  // A display that is named but cannot be opened is no reason to draw unseen.
  GameRun missing{scratch.path() / "missing", ""};
  std::filesystem::create_directories(missing.home);
  const std::string named = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:7919 " + missing.Program() +
                            " --frames 5 >/dev/null 2>" + missing.ErrPath();
  const int named_status = std::system((GameRun::TimeLimit() + named).c_str());
  EXPECT_TRUE(WIFEXITED(named_status) && WEXITSTATUS(named_status) == 1) << named_status;
  EXPECT_NE(missing.Err().find("vostrel: no display: the display \":7919\" cannot be opened"), std::string::npos)
      << missing.Report();
  EXPECT_EQ(Occurrences(missing.Err(), "no display"), 1u) << missing.Report();
}

TEST(StartFailureRun, PausedAutomatedRunsEndAfterTheirFrames) {
  ScratchFolder scratch;
  struct Case {
    const char* what;
    const char* input;
  } cases[] = {
      {"disguise", "1 key F1 down\n2 key F1 up\n"},
      {"focus lost", "1 focus lost\n"},
      {"focus lost and gained", "1 focus lost\n4 focus gained\n"},
  };
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(&c - cases), ""};
    std::filesystem::create_directories(run.home);
    std::ofstream(run.home / "input.txt") << c.input;
    runs.emplace_back(run, "--frames 12 --input " + (run.home / "input.txt").string());
  }
  RunAll(runs);  // a run that hangs is stopped and fails here instead of stopping the tests
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].first.Status(), 0) << cases[i].what;
    EXPECT_NE(runs[i].first.Log().find("start: top"), std::string::npos) << cases[i].what;
  }
}

// The Pause key stops the game where it stands (the start script waits in its greeting) until
// it is pressed again; the paused run still ends at its frame limit.
TEST(StartFailureRun, ThePauseKeyStopsTheGameUntilPressedAgain) {
  ScratchFolder scratch;
  struct Case {
    const char* what;
    const char* input;
    bool on;
  } cases[] = {{"paused", "1 key PAUSE down\n2 key PAUSE up\n", false},
               {"paused and resumed", "1 key PAUSE down\n2 key PAUSE up\n20 key PAUSE down\n21 key PAUSE up\n", true}};
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(&c - cases), ""};
    std::filesystem::create_directories(run.home);
    std::ofstream(run.home / "input.txt") << c.input;
    runs.emplace_back(run, "--frames 60 --input " + (run.home / "input.txt").string());
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string log = runs[i].first.Log();
    EXPECT_EQ(runs[i].first.Status(), 0) << cases[i].what;
    EXPECT_NE(log.find("start: greeting"), std::string::npos) << cases[i].what << log;
    EXPECT_EQ(log.find("start: back at top") != std::string::npos, cases[i].on) << cases[i].what << log;
  }
}

// The signal comes once the opening's first page has been drawn for a second of its frames: a
// frame drawing states for the first time can take seconds in a sanitizer's build on a busy
// machine, and a game that does not take the signal within two seconds is ended by the watcher
// (its own test), which is not the normal quit checked here.
TEST(StartFailureRun, TerminationQuitsNormallyAndNobodyAnswersTheNetworkQuestion) {
  ScratchFolder scratch;
  for (const char* signal : {"TERM", "INT"}) {
    GameRun run{scratch.path() / signal, ""};
    std::filesystem::create_directories(run.home);
    const std::string script = (run.home / "run.sh").string();
    const std::string times = (run.home / "times.txt").string();
    std::ofstream(script) << run.Command("--frames 100000000 --frame-times " + times)
                          << " &\npid=$!\nfor i in $(seq 1800); do\n"
                          << "  [ \"$(wc -l < " << times << " 2>/dev/null || echo 0)\" -ge 60 ] && break\n"
                          << "  sleep 0.1\ndone\n"
                          << "kill -" << signal << " $pid\nwait $pid\n";
    const int status = std::system(("timeout 300 bash " + script).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal << " " << status << run.Report();
    std::ifstream frames(times);
    EXPECT_GE(std::count(std::istreambuf_iterator<char>(frames), {}, '\n'), 60) << signal << " came too soon";
    // The marker was set for the run and cleared after it.
    DWORD value = 1;
    EXPECT_TRUE(StoredDword(run, "SafetyQuit", &value) && value == 0) << signal << " left the crash marker";
    // Nobody could answer the first-run network question: it is asked again next time.
    EXPECT_FALSE(StoredDword(run, "ConnectNetwork", &value)) << signal;
    EXPECT_FALSE(StoredDword(run, "AutoUpdate", &value)) << signal;
  }
}

// A quit signal while the start script is checked (a chain of "or"s that compiles for seconds)
// ends the start as a quit: status 0, nothing said on the terminal, no crash marker.
TEST(StartFailureRun, TerminationWhileTheStartScriptIsCheckedQuitsNormally) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "check", ""};
  const auto data = run.home / "game";
  std::filesystem::create_directories(data / "script");
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VOSTREL_BINARY_DIR) + "/bin"))
    if (entry.path().extension() == ".pak") std::filesystem::create_symlink(entry.path(), data / entry.path().filename());
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "or x ";
  std::ofstream(data / "script/start.scb")
      << "define_labels(\"start\", { top = function()\n  local y = x " << chain << "\nend })\n";
  const std::string script = (run.home / "run.sh").string();
  std::ofstream(script) << run.Command("--frames 100000000 --data " + data.string()) << " &\npid=$!\n"
                        << "for i in $(seq 1800); do " << LogShows(run, "[Information]") << " && break; sleep 0.1; done\n"
                        << "kill -TERM $pid\nwait $pid\n";
  const int status = std::system(("timeout 300 bash " + script).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.Report();
  EXPECT_EQ(run.Err(), "") << run.Report();
  EXPECT_EQ(run.Log().find("cannot be loaded"), std::string::npos) << run.Report();
  EXPECT_EQ(run.StoredDword("SafetyQuit", 0), 0u) << run.Report();
}

// A quit signal that arrives while a menu of the menu bar is open (Alt tapped alone opens the
// bar; the game pauses in the menu's own loop) closes the menu and ends the game normally.
TEST(StartFailureRun, TerminationWhileAMenuIsOpenQuitsNormally) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "menu", ""};
  std::filesystem::create_directories(run.home);
  std::ofstream(run.home / "input.txt") << "3 key LMENU down\n4 key LMENU up\n";
  const std::string script = (run.home / "run.sh").string();
  std::ofstream(script) << run.Command("--frames 100000000 --input " + (run.home / "input.txt").string())
                        << " &\npid=$!\nfor i in $(seq 600); do\n"
                        << "  grep -q 'start: top' " << run.LogPath() << " 2>/dev/null && break\n  sleep 0.1\ndone\n"
                        << "sleep 2\nkill -TERM $pid\nwait $pid\n";
  // Only one signal is sent: a game that missed it would run until the time limit.
  const int status = std::system(("timeout -s KILL 90 bash " + script).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.Err();
  DWORD value = 1;
  EXPECT_TRUE(StoredDword(run, "SafetyQuit", &value) && value == 0) << "the crash marker stayed";
}

}  // namespace
