// A quit signal is the player's quit, never a crash: a hang-up (the terminal closed, a logout)
// ends the game as SIGTERM and SIGINT do, and a signal that comes into a frame that does not
// return in time (a long compile, a slow driver on a busy machine; here a frame held for good)
// ends it through the watcher within its bound, still with status 0 and the crash marker
// cleared. The next start shows no crash notice and keeps no crash log. Nor does output into a
// pipe that has closed end the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_literal.h"
#include "game_run.h"

namespace {

TEST(QuitSignalRun, AQuitSignalIsNeverRecordedAsACrash) {
  struct Case {
    const char* what;
    const char* signal;
    bool held;          // the signal comes into a frame held for good
    const char* ended;  // what stderr says of the watcher's end ("" none)
  } cases[] = {
      {"SIGHUP in the first frames", "HUP", false, ""},
      {"SIGTERM into a held frame", "TERM", true, "the game did not stop within 2 seconds of signal 15; it ends now"},
      {"SIGHUP into a held frame", "HUP", true, "the game did not stop within 2 seconds of signal 1; it ends now"},
  };
  // The held frame: the shim's presented picture 30, well inside the message loop.
  const char* preloaded = std::getenv("LD_PRELOAD");
  const std::string preload = std::string(preloaded && *preloaded ? std::string(preloaded) + ":" : "") +
                              VOSTREL_FRAME_HOLD_LIBRARY;
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> scripts;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    GameRun run{scratch.path() / std::to_string(i)};
    std::filesystem::create_directories(run.home);
    const std::string mark = (run.home / "held").string();
    if (c.held) run.env = "VOSTREL_FRAME_HOLD_AT=30 VOSTREL_FRAME_HOLD_MARK=" + mark + " LD_PRELOAD=" + preload + " ";
    scripts.emplace_back(run, SignalledRun(run, c.held ? "[ -e " + mark + " ]" : LogShows(run, "start: top"), c.signal));
    scripts.back().first.env = "";  // the next start runs as a player's
  }
  RunScripts(scripts);

  std::vector<std::pair<GameRun, std::string>> next;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const GameRun& run = scripts[i].first;
    const Case& c = cases[i];
    EXPECT_EQ(run.Status(), 0) << c.what << run.Report();
    if (*c.ended) {
      EXPECT_NE(run.Err().find(c.ended), std::string::npos) << c.what << run.Report();
    } else {
      EXPECT_EQ(run.Err().find("did not stop"), std::string::npos) << c.what << run.Report();
    }
    EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u) << c.what << run.Report();
    next.emplace_back(run, "--frames 3");  // the same player's next start
  }
  // The next start of each: no notice, nothing kept.
  RunAll(next);
  for (std::size_t i = 0; i < next.size(); ++i) {
    const GameRun& run = next[i].first;
    const std::string log = run.Log();
    EXPECT_EQ(run.Status(), 0) << cases[i].what << run.Report();
    const std::string notice = std::string("Dialog: no display; \"") + Sjis("お知らせ") + "\"";
    EXPECT_EQ(log.find(notice), std::string::npos) << cases[i].what << log;
    EXPECT_FALSE(std::filesystem::exists(run.home / "data/PellumorWorks/Vostrel/Vostrel-crash.log")) << cases[i].what;
  }
}

// Output that nobody reads any more (the game's stderr into a pager or tee that has gone, as
// when a terminal closes under a pipe) ends no game: its writes fail, the run goes on to its
// normal end and clears its crash marker.
TEST(QuitSignalRun, OutputIntoAClosedPipeEndsNoGame) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  std::string command = run.Command("--frames 3");
  command.erase(command.rfind(" >/dev/null 2>"));  // the pipe below takes stderr instead
  const std::string script = (run.home / "run.sh").string();
  std::ofstream(script) << GameRun::TimeLimit(120) << command << " 2>&1 >/dev/null | head -c 1 >/dev/null\n"
                        << "echo ${PIPESTATUS[0]} >" << (run.home / "status.txt").string() << "\n";
  std::system(("bash " + script).c_str());
  EXPECT_EQ(run.Status(), 0) << run.Report();
  EXPECT_NE(run.Log().find("_global: initialized"), std::string::npos) << run.Report();
  EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u) << run.Report();
}

}  // namespace
