// The player's files that the real program cannot write or read are said, and the game goes
// on: a folder in the place of the read-pages record or of a slot's thumbnail, a file in the
// place of the save folder, and a config folder that is a file or full. Each run's log names the file and the reason,
// once, and what the game did instead. The runs go side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

namespace fs = std::filesystem;

std::size_t TimesIn(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Whether a small file system of its own can be mounted here (a private mount namespace of
// an unprivileged user namespace); not every machine allows it.
bool CanMountSmallFolder(const fs::path& at) {
  fs::create_directories(at);
  const std::string probe = "unshare --map-root-user --mount sh -c 'mount -t tmpfs -o size=64k tmpfs " +
                            at.string() + "' >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

TEST(UserFileFailureRun, EachFileThatCannotBeWrittenIsNamedAndTheGameGoesOn) {
  struct Case {
    const char* what;
    const char* folder;   // made under the run's home folder in the file's place ("" for none)
    const char* file;     // a regular file made under the home folder ("" for none)
    bool through_title;   // the demo's title (its settings are not written before the run)
    const char* input;    // the player's input ("" for none)
    int frames;
    std::vector<std::string> logged;  // lines the log holds, in this order
    std::string once;                 // a line the log holds exactly once ("" for none)
  };
  const char* const kSave = "data/PellumorWorks/Vostrel/save";
  const Case cases[] = {
      // The player reads on: the record starts empty and is written in the folder's place.
      {"a folder as the read-pages record", "data/PellumorWorks/Vostrel/save/save900.dat/inside", "", false,
       "read_on", 160, {"save900.dat is a folder, not a regular file; it is kept as", "start: page 1 read"}},
      // The save itself is written and loads: it is saved, without its picture.
      {"a folder as the slot's thumbnail", "data/PellumorWorks/Vostrel/save/save001.bmp/inside", "", false,
       "quick_save", 40,
       {"save001.bmp cannot be written (not a regular file)", "slot 0 is saved without its thumbnail",
        "ExecuteSlotCommand: save 40400: 0"}},
      // Nothing of the save folder can be read or written: the save fails and says why, and
      // the read-pages record says once that it cannot be read.
      {"a file as the save folder", "", "data/PellumorWorks/Vostrel/save", false, "quick_save", 40,
       {"save001.dat cannot be written (Not a directory)",
        "saveload:SaveGameData: error. Normal game data save error.", "ExecuteSlotCommand: save 40400: 2"},
       "save900.dat cannot be read (Not a directory)"},
      {"a file as the config folder", "", "config/PellumorWorks/Vostrel", true, "", 10, {},
       "settings.cfg cannot be written (Not a directory)"},
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  // The quick-save button of the lower window; a click on the page, and another.
  std::ofstream(scratch.path() / "quick_save") << "5 mouse move -2000 -2000\n6 mouse move 712 428\n"
                                                  "20 mouse left down\n21 mouse left up\n";
  std::ofstream(scratch.path() / "read_on") << "5 mouse move -2000 -2000\n6 mouse move 400 500\n"
                                               "60 mouse left down\n61 mouse left up\n"
                                               "120 mouse left down\n121 mouse left up\n";
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(runs.size())};
    run.through_title = c.through_title;
    if (*c.folder) fs::create_directories(run.home / c.folder);
    if (*c.file) {
      fs::create_directories((run.home / c.file).parent_path());
      ScratchFolder::Write((run.home / c.file).string(), "a file where a folder should be");
    }
    runs.emplace_back(run, "--frames " + std::to_string(c.frames) +
                               (*c.input ? " --input " + (scratch.path() / c.input).string() : std::string()));
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const GameRun& run = runs[i].first;
    EXPECT_EQ(run.Status(), 0) << run.Report();
    const std::string log = run.Log();
    EXPECT_EQ(FirstMissing(log, c.logged), "") << run.Report();
    if (!c.once.empty()) {
      EXPECT_EQ(TimesIn(log, c.once), 1u) << run.Report();
    }
  }
  // The record was kept aside and is written anew; the slot's save is there and whole beside
  // its thumbnail's folder; the file in the save folder's place is untouched.
  EXPECT_TRUE(fs::is_directory(runs[0].first.home / kSave / "save900.dat.bad/inside"));
  EXPECT_TRUE(fs::is_regular_file(runs[0].first.home / kSave / "save900.dat"));
  EXPECT_GT(fs::file_size(runs[1].first.home / kSave / "save001.dat"), 12u);
  EXPECT_TRUE(fs::is_directory(runs[1].first.home / kSave / "save001.bmp/inside"));
  EXPECT_EQ(ScratchFolder::Read((runs[2].first.home / kSave).string()), "a file where a folder should be");
}

// A full config folder: the settings cannot be written, and one line says so for the run.
// It needs a small file system of its own, which not every machine lets a test mount.
TEST(UserFileFailureRun, AFullConfigFolderIsSaidOnce) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "run"};
  run.through_title = true;
  const fs::path config = run.home / "config/PellumorWorks/Vostrel";
  if (!CanMountSmallFolder(config)) GTEST_SKIP() << "no small file system can be mounted here";
  // The folder is filled before the game starts; the game runs inside the same mount.
  const std::string inside = "mount -t tmpfs -o size=64k tmpfs " + config.string() + " && (cat /dev/zero >" +
                             (config / "filler").string() + " 2>/dev/null; true) && " + GameRun::TimeLimit() +
                             run.Command("--frames 10") + "\n";
  const std::string script = "unshare --map-root-user --mount sh -c '" + inside + "'\n" + StatusLine(run);
  RunScripts({{run, script}});
  EXPECT_EQ(run.Status(), 0) << run.Report();
  const std::string told = "settings.cfg cannot be written (No space left on device)";
  EXPECT_EQ(TimesIn(run.Log(), told), 1u) << run.Report();
}

}  // namespace
