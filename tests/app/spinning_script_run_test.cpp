// A scenario label that never waits does not hang the game: the call is stopped with a script
// error at its line and the run goes on to its frame limit; a quit signal is acted on at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

// A data folder with the demo's archives and a start script whose top label spins.
std::string SpinningGame(const GameRun& run) {
  const std::filesystem::path game = run.home / "game";
  std::filesystem::create_directories(game / "script");
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VOSTREL_BINARY_DIR) + "/bin"))
    if (entry.path().extension() == ".pak") std::filesystem::create_symlink(entry.path(), game / entry.path().filename());
  std::ofstream(game / "script" / "start.scb") << "define_labels(\"start\", {\n"
                                                  "  top = function()\n"
                                                  "    print(\"start: spinning\")\n"
                                                  "    while true do end\n"
                                                  "  end,\n"
                                                  "})\n";
  return game.string();
}

TEST(SpinningScriptRun, TheLabelIsStoppedAndTheRunEndsAtItsFrameLimit) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const std::string game = SpinningGame(run);
  EXPECT_EQ(run.Run("--frames 30 --data " + game), 0) << run.Err();
  const std::string log = run.Log();
  EXPECT_NE(log.find("start: spinning"), std::string::npos) << log;
  EXPECT_NE(log.find("SCRIPT RUNTIME ERROR : [string \"start.scb\"]:4: the script was stopped: it ran 10 seconds without "
                     "waiting"),
            std::string::npos)
      << log;
}

TEST(SpinningScriptRun, AQuitSignalEndsTheGameWhileTheLabelSpins) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const std::string game = SpinningGame(run);
  const std::string script = (run.home / "run.sh").string();
  std::ofstream(script) << run.Command("--frames 100000000 --data " + game) << " &\npid=$!\nfor i in $(seq 600); do\n"
                        << "  grep -q 'start: spinning' " << run.LogPath() << " 2>/dev/null && break\n  sleep 0.1\n"
                        << "done\nkill -TERM $pid\nwait $pid\n";
  const int status = std::system(("timeout 120 bash " + script).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.Err();
  const std::string log = run.Log();
  EXPECT_NE(log.find("SCRIPT RUNTIME ERROR : [string \"start.scb\"]:4: the script was stopped: the program quits"), std::string::npos) << log;
  EXPECT_EQ(log.find("seconds without waiting"), std::string::npos) << log;
}

}  // namespace
