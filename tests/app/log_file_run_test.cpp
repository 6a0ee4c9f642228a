// The log of the real program across its starts: the log of a run that did not end normally
// (killed, or ended by a fault) survives the next start as "Vostrel-crash.log" beside the new
// log, which the crash notice sends; what is not a regular file under the log's name (a FIFO,
// whose open would wait for a reader; a folder) holds no start: the game runs with its lines
// on stderr and says so once; and the blocks of the start hold their own lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_literal.h"
#include "game_run.h"
#include "platform/gpu/draw_state_journal.h"

namespace {

std::string CrashLogPath(const GameRun& run) {
  return (run.home / "data/PellumorWorks/Vostrel/Vostrel-crash.log").string();
}

std::string KeptLine(const GameRun& run) {
  // The log names files in the engine's spelling: "\" for "/".
  std::string path = CrashLogPath(run);
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  return "log: the log of the last run, which did not end normally, is kept as \"" + path + "\"";
}

TEST(LogFileRun, TheLogOfARunThatDidNotEndNormallySurvivesTheNextStart) {
  struct Case {
    const char* what;
    const char* signal;  // what ends the first run
  } cases[] = {{"killed", "KILL"}, {"a fault", "SEGV"}};
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> scripts;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    GameRun run{scratch.path() / std::to_string(i)};
    // The game itself is sent the signal; no core file is written.
    scripts.emplace_back(run, "ulimit -c 0\n" + SignalledRun(run, LogShows(run, "start: top"), cases[i].signal, true));
  }
  RunScripts(scripts);
  std::vector<GameRun> runs;
  for (const auto& script : scripts) runs.push_back(script.first);
  std::vector<std::string> crashed;
  std::vector<std::pair<GameRun, std::string>> next;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i];
    ASSERT_EQ(run.StoredDword("SafetyQuit", 0), 1u) << cases[i].what << run.Report();
    crashed.push_back(run.Log());
    ASSERT_NE(crashed.back().find("start: top"), std::string::npos) << cases[i].what << run.Report();
    next.emplace_back(run, "--frames 3");
  }

  // The next start: its notice (answered with "ゲームを起動する") and its own log; the crashed
  // run's log whole beside it.
  RunAll(next);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i];
    const std::string log = run.Log();
    EXPECT_EQ(run.Status(), 0) << cases[i].what << run.Report();
    const std::string notice = std::string("Dialog: no display; \"") + Sjis("お知らせ") + "\" answered with button 0";
    EXPECT_EQ(FirstMissing(log, {KeptLine(run), notice, "LogPath: ", "_global: initialized"}), "")
        << cases[i].what << run.Report();
    const std::string kept = ScratchFolder::Read(CrashLogPath(run));
    EXPECT_TRUE(kept == crashed[i]) << cases[i].what << ": the crash log has " << kept.size()
                                    << " bytes, the crashed run's log had " << crashed[i].size();
    EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u) << cases[i].what;
  }

  // A start after a run that ended normally keeps nothing: the crash log stays as it was.
  RunAll(next);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i];
    EXPECT_EQ(run.Status(), 0) << cases[i].what << run.Report();
    EXPECT_EQ(run.Log().find("is kept as"), std::string::npos) << cases[i].what << run.Report();
    EXPECT_TRUE(ScratchFolder::Read(CrashLogPath(run)) == crashed[i]) << cases[i].what << ": the crash log changed";
  }
}

TEST(LogFileRun, ALogThatIsNotARegularFileHoldsNoStart) {
  struct Case {
    const char* what;
    bool fifo;   // else a folder
    bool crash;  // the last run did not end normally: its "log" is not kept either
  } cases[] = {{"a FIFO", true, false}, {"a folder", false, false}, {"a FIFO after a crash", true, true}};
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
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
    runs.emplace_back(run, "--frames 3");
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    const GameRun& run = runs[i].first;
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

// The device's block of the log ("[Direct3D]" to its memory report) holds the device's own
// lines: what the journal of draw states met as the device started (here another driver's
// journal, which is left for that driver) comes after it, before the input devices' block.
TEST(LogFileRun, TheDevicesBlockHoldsTheDevicesOwnLines) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "run"};
  // The program cache of a run that fills no pixel (see game_run.h).
  const std::filesystem::path programs = run.home / "no-fill-cache/PellumorWorks/Vostrel/programs";
  std::filesystem::create_directories(programs);
  platform::gpu::DrawStateList list;
  list.states = {{0, 0, 0, 0, 1}};
  const std::vector<char> journal = platform::gpu::EncodeDrawStates("another driver", list);
  std::ofstream(programs / "draw-states", std::ios::binary).write(journal.data(), journal.size());
  const std::string log = run.RunForLog("--frames 3");
  EXPECT_NE(log.find("\r\n[Direct3D]\r\nDisplay Driver Name: "), std::string::npos) << log;
  const std::string ignored =
      "draw states: " + (programs / "draw-states").string() + " is ignored (a journal of another driver)\r\n";
  const std::size_t at = log.find(ignored);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_GT(at, log.find("Texture Memory")) << log;
  EXPECT_LT(at, log.find("[DirectInput]")) << log;
  EXPECT_EQ(Occurrences(log, ignored), 1u) << log;
}

}  // namespace
