// A run that cannot do its job says why on stderr and ends with a failure status; an
// automated run ends after its frames even while the game is paused; SIGTERM and Ctrl+C
// end the game as a normal quit does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/registry.h"
#include "game_run.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

// Reads one stored DWORD of the run's settings; false when it is not stored.
bool StoredDword(const GameRun& run, const char* name, DWORD* value) {
  auto& store = platform::SettingsStore::Instance();
  store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
  bool found = ReadRegistryValue("main", name, value, 4);
  store.SetFolder("");
  return found;
}

TEST(StartFailureRun, MissingDataAndNoDisplayFailWithAReason) {
  ScratchFolder scratch;
  GameRun empty{scratch.path() / "empty", ""};
  std::filesystem::create_directories(empty.home / "game");
  EXPECT_EQ(empty.Run("--frames 5 --data " + (empty.home / "game").string()), 1);
  EXPECT_NE(empty.Err().find("vostrel: the start script"), std::string::npos) << empty.Report();
  EXPECT_NE(empty.Log().find("start-up: the start script"), std::string::npos) << empty.Log();
  // The window was made before the start script failed: the run did not end normally, and its
  // crash marker stays set for the next start.
  DWORD marker = 0;
  EXPECT_TRUE(StoredDword(empty, "SafetyQuit", &marker) && marker == 1) << marker;

  GameRun unseen{scratch.path() / "unseen", ""};
  std::filesystem::create_directories(unseen.home);
  const std::string cmd = "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY " + unseen.Program() +
                          " --frames 5 >/dev/null 2>" + unseen.ErrPath();
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(unseen.Err().find("vostrel: no display"), std::string::npos) << unseen.Report();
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

TEST(StartFailureRun, TerminationQuitsNormallyAndNobodyAnswersTheNetworkQuestion) {
  ScratchFolder scratch;
  for (const char* signal : {"TERM", "INT"}) {
    GameRun run{scratch.path() / signal, ""};
    std::filesystem::create_directories(run.home);
    const std::string script = (run.home / "run.sh").string();
    std::ofstream(script) << run.Command("--frames 100000000") << " &\npid=$!\nfor i in $(seq 600); do\n"
                          << "  grep -q 'start: top' " << run.LogPath() << " 2>/dev/null && break\n  sleep 0.1\ndone\n"
                          << "kill -" << signal << " $pid\nwait $pid\n";
    const int status = std::system(("timeout 120 bash " + script).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal << " " << status << run.Report();
    // The marker was set for the run and cleared after it.
    DWORD value = 1;
    EXPECT_TRUE(StoredDword(run, "SafetyQuit", &value) && value == 0) << signal << " left the crash marker";
    // Nobody could answer the first-run network question: it is asked again next time.
    EXPECT_FALSE(StoredDword(run, "ConnectNetwork", &value)) << signal;
    EXPECT_FALSE(StoredDword(run, "AutoUpdate", &value)) << signal;
  }
}

}  // namespace
