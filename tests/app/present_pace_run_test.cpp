// A player's run with "Vsync" on (its default) shows at most one picture a refresh of the
// display, also where the buffer swap does not wait for it: here the headless driver's swap
// comes back at once, and the title alone would otherwise be drawn hundreds of times a second.
// Its frames that present nothing (those before its first picture) keep the same pace, so that
// the game's time, the frames' steps added up, follows the clock there too. (Runs with
// --frames keep their own frame clock and are not held back.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

// The end of each tick (monotonic seconds) the frame-times file holds.
std::vector<double> TickEnds(const std::string& path) {
  std::istringstream in(ScratchFolder::Read(path));
  std::vector<double> ends;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string tick, wall, cpu;
    double end = 0;
    if (words >> tick >> wall >> cpu >> end) ends.push_back(end);
  }
  return ends;
}

// The ticks of the frame-times file that drew anything.
int TicksThatDrew(const std::string& path) {
  std::istringstream in(ScratchFolder::Read(path));
  int drew = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string tick, wall, cpu, end;
    long draws = 0;
    if (words >> tick >> wall >> cpu >> end >> draws && draws > 0) ++drew;
  }
  return drew;
}

// Starts a player's run of `args` (no frame limit) and ends it with a quit signal once its log
// has the line `text` (or after two minutes).
void RunUntilLogShows(const GameRun& run, const std::string& args, const std::string& text) {
  std::filesystem::create_directories(run.home);
  const std::string script = (run.home / "run.sh").string();
  std::ofstream(script) << run.Command(args) << " &\npid=$!\nfor i in $(seq 1200); do\n"
                        << "  " << LogShows(run, text) << " && break\n"
                        << "  sleep 0.1\ndone\n"
                        << "kill -INT $pid\nwait $pid\n";
  [[maybe_unused]] const int status = std::system(("timeout -s KILL 200 bash " + script).c_str());
}

// The game runs on its title until it has drawn 150 frames, and a quit signal ends it.
TEST(PresentPaceRun, WithVsyncOnTheTitleIsDrawnNoFasterThanTheDisplayRefreshes) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "player", ""};
  run.through_title = true;
  std::filesystem::create_directories(run.home);
  const std::string times = (run.home / "times.txt").string(), script = (run.home / "run.sh").string();
  std::ofstream(script) << run.Command("--frame-times " + times) << " &\npid=$!\nfor i in $(seq 1200); do\n"
                        << "  [ \"$(wc -l < " << times << " 2>/dev/null || echo 0)\" -ge 150 ] && break\n"
                        << "  sleep 0.1\ndone\n"
                        << "kill -INT $pid\nwait $pid\n";
  [[maybe_unused]] const int status = std::system(("timeout -s KILL 200 bash " + script).c_str());
  const std::vector<double> ends = TickEnds(times);
  ASSERT_GE(ends.size(), 150u) << run.Report();
  // The time between one frame and the next, from the 30th frame on (the start's first
  // pictures build their programs): half of them or more a refresh of a 60 Hz display apart,
  // with room for the clock's rounding. A slow or busy machine only draws them further apart;
  // presents that do not wait are a few milliseconds apart here.
  std::vector<double> gaps;
  for (std::size_t i = 30; i < ends.size(); ++i) gaps.push_back(ends[i] - ends[i - 1]);
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  EXPECT_GT(gaps[gaps.size() / 2], 0.0155) << "frames " << gaps[gaps.size() / 2] * 1000 << " ms apart";
}

// The probe's start waits 2 s at once, before anything is drawn, and says how long that took
// by the program's clock (the elapsed time, which in a player's run is the machine's).
constexpr const char* kWaitBeforeAnyPicture = R"(define_labels("start", { top = function()
    local from = GetTimer()
    _wait("", 2, false)
    wait()
    print(string.format("probe: _wait 2 went on after %.3f s", GetTimer() - from))
    while true do wait() end
  end })
)";

// A wait counts the frames' steps, and a step is the time since the tick before, but at least
// 1/990 s: frames that presented nothing came microseconds after the one before, each counted
// 1/990 s, and the 2 s went by in 1.1 s. A busy machine only makes the wait longer.
TEST(PresentPaceRun, AWaitBeforeTheFirstPictureLastsItsTimeByTheClock) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "player", ""};
  const std::string times = (run.home / "times.txt").string();
  RunUntilLogShows(run, MakeProbeGame(run.home / "game", kWaitBeforeAnyPicture) + " --frame-times " + times,
                   "probe: _wait 2 went on");
  const std::string log = run.Log();
  const std::size_t at = log.find("probe: _wait 2 went on after ");
  ASSERT_NE(at, std::string::npos) << run.Report();
  const double seconds = std::atof(log.c_str() + at + 29);
  EXPECT_GE(seconds, 1.9) << run.Report();
  EXPECT_LT(seconds, 30.0) << run.Report();
  // No frame of the run drew anything: the wait ran wholly before the first picture.
  ASSERT_GT(TickEnds(times).size(), 60u) << run.Report();
  EXPECT_EQ(TicksThatDrew(times), 0) << run.Report();
}

}  // namespace
