// A FIFO in the place of one of the player's or a modder's files does not hold the real
// program: each run ends at its frame limit, and its log names the FIFO and what the game
// did instead. The runs go side by side, each stopped should it hang (GameRun::TimeLimit).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

namespace fs = std::filesystem;

// A data folder with the demo's archives and, when given, a start script of its own.
std::string DataFolder(const GameRun& run, const std::string& start_script) {
  const fs::path game = run.home / "game";
  fs::create_directories(game / "script");
  for (const auto& entry : fs::directory_iterator(std::string(VOSTREL_BINARY_DIR) + "/bin"))
    if (entry.path().extension() == ".pak") fs::create_symlink(entry.path(), game / entry.path().filename());
  if (!start_script.empty()) std::ofstream(game / "script" / "start.scb") << start_script;
  return game.string();
}

TEST(UserFileFifoRun, EachFifoIsNamedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    const char* fifo;           // under the run's home folder ("game/" is the data folder)
    const char* start_script;   // a start script of the data folder's own ("": the demo's)
    bool through_title;         // the demo's title (its settings are not written before the run)
    int frames;
    std::vector<std::string> logged;  // lines the log holds, in this order
    int status = 0;                   // how the run ends
  };
  const char* const kLoadSlot0 =
      "define_labels(\"start\", { top = function() wait(3) _LoadGameData(0, false) wait(60) end })\n";
  const char* const kRequireExtra =
      "define_labels(\"start\", { top = function() print('extra: ' .. tostring(pcall(require, 'extra'))) "
      "wait(60) end })\n";
  const Case cases[] = {
      {"the settings", "config/PellumorWorks/Vostrel/settings.cfg", "", true, 10,
       {"settings.cfg is a FIFO, not a regular file; it is not opened",
        "settings.cfg cannot be read (not a regular file); the defaults are used and the file is kept as"}},
      {"the read-pages record", "data/PellumorWorks/Vostrel/save/save900.dat", "", false, 200,
       {"save900.dat is a FIFO, not a regular file; it is kept as"}},
      {"a slot's save", "data/PellumorWorks/Vostrel/save/save001.dat", kLoadSlot0, false, 20,
       {"save001.dat is a FIFO, not a regular file; it is not opened", "saveload:LoadGameData: error."}},
      {"a loose script file", "game/script/extra.lua", kRequireExtra, false, 10,
       {"extra.lua is a FIFO, not a regular file; it is not opened", "extra: false"}},
      // A start script that cannot be read ends the start as a missing one does, saying why.
      {"the start script", "game/script/start.scb", "", false, 10,
       {"start.scb is a FIFO, not a regular file; it is not opened"}, 1},
      {"an archive", "game/zz.pak", "", false, 10,
       {"zz.pak is a FIFO, not a regular file; it is not opened", "OpenArchive: error: cannot open"}},
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(runs.size())};
    run.through_title = c.through_title;
    const std::string data = DataFolder(run, c.start_script);
    const fs::path fifo = run.home / c.fifo;
    fs::create_directories(fifo.parent_path());
    if (fs::exists(fifo)) fs::remove(fifo);
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    runs.emplace_back(run, "--frames " + std::to_string(c.frames) + " --data " + data);
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const GameRun& run = runs[i].first;
    EXPECT_EQ(run.Status(), cases[i].status) << run.Report();
    EXPECT_EQ(FirstMissing(run.Log(), cases[i].logged), "") << run.Report();
  }
}

}  // namespace
