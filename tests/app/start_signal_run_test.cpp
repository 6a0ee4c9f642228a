// SIGTERM or SIGINT at any moment of the game's start (the scripts being registered, the
// device made, the first frames) ends the game as a quit does: status 0, no abort, the crash
// marker cleared. A signal the game lost would leave it running until the run's limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

TEST(StartSignalRun, ASignalWhileTheGameStartsEndsItAsAQuit) {
  struct Moment {
    const char* after;  // the log line the signal follows ("" for the game's very start)
    const char* signal;
  } moments[] = {{"", "TERM"},                 // as soon as the game holds the signals back
                 {"[Direct3D]", "INT"},        // the device being made
                 {"[DirectInput]", "TERM"},    // the scripts being registered
                 {"start: top", "INT"}};       // the first frames
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (std::size_t i = 0; i < std::size(moments); ++i) {
    const Moment& m = moments[i];
    GameRun run{scratch.path() / std::to_string(i)};
    std::filesystem::create_directories(run.home);
    // The game's very start: its main thread holds SIGINT and SIGTERM back (the mask 0x4002
    // in the process's status). A signal before then ends any program, not the game's to take.
    const std::string held = "g=$(pgrep -P $pid); m=$(awk '/^SigBlk/ {print $2}' /proc/$g/status 2>/dev/null); "
                             "[ \"$(cat /proc/$g/comm 2>/dev/null)\" = vostrel ] && [ -n \"$m\" ] && "
                             "(( (16#$m & 0x4002) == 0x4002 ))";
    // A run that lost the signal is stopped by the limit, with the limit's status.
    runs.emplace_back(run, SignalledRun(run, *m.after ? LogShows(run, m.after) : held, m.signal));
  }
  RunScripts(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i].first;
    const std::string at = std::string("SIG") + moments[i].signal + " after " + moments[i].after;
    EXPECT_EQ(run.Status(), 0) << at << run.Report();
    EXPECT_EQ(run.Err().find("terminate called"), std::string::npos) << at << run.Report();
    EXPECT_EQ(run.StoredDword("SafetyQuit", 0), 0u) << at << run.Report();
  }
}

}  // namespace
