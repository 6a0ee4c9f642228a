// The log of the real program across its starts: what is not a regular file under the log's
// name (a FIFO, whose open would wait for a reader; a folder) holds no start: the game runs
// with its lines on stderr and says so once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

std::string CrashLogPath(const GameRun& run) {
  return (run.home / "data/PellumorWorks/Vostrel/Vostrel-crash.log").string();
}

TEST(LogFileRun, ALogThatIsNotARegularFileHoldsNoStart) {
  struct Case {
    const char* what;
    bool fifo;   // else a folder
    bool crash;  // the last run did not end normally: its "log" is not kept either
  } cases[] = {{"a FIFO", true, false}, {"a folder", false, false}, {"a FIFO after a crash", true, true}};
  ScratchFolder scratch;
  std::vector<GameRun> runs;
  std::string all;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    GameRun run{scratch.path() / std::to_string(i)};
    std::filesystem::create_directories(std::filesystem::path(run.LogPath()).parent_path());
    if (c.fifo)
      ::mkfifo(run.LogPath().c_str(), 0600);
    else
      std::filesystem::create_directory(run.LogPath());
    if (c.crash) run.WriteSettings("\"SafetyQuit\"=dword:00000001\n");
    // A start held by the log's open would end by the limit instead, with timeout's status.
    const std::string script = (run.home / "run.sh").string();
    std::ofstream(script) << GameRun::TimeLimit(120) << run.Command("--frames 3") << "\necho $? >"
                          << (run.home / "status.txt").string() << "\n";
    all += "sh " + script + " & ";
    runs.push_back(run);
  }
  std::system((all + "wait").c_str());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    const GameRun& run = runs[i];
    const std::string err = run.Err();
    EXPECT_EQ(run.Status(), 0) << c.what << "\n" << err;
    const std::string told = "log: the log file \"" + run.LogPath() +
                             "\" cannot be written (it is not a regular file); the log's lines go to stderr only";
    const std::size_t at = err.find(told);
    EXPECT_NE(at, std::string::npos) << c.what << "\n" << err;
    EXPECT_EQ(err.find(told, at + 1), std::string::npos) << c.what << ": said more than once\n" << err;
    EXPECT_EQ(FirstMissing(err, {"LogPath: ", "_global: initialized"}), "") << c.what << "\n" << err;
    struct stat st {};
    ASSERT_EQ(::lstat(run.LogPath().c_str(), &st), 0) << c.what;
    EXPECT_TRUE(c.fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(CrashLogPath(run))) << c.what;
    EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u) << c.what;
  }
}

}  // namespace
