// A player's run with "Vsync" on (its default) shows at most one picture a refresh of the
// display, also where the buffer swap does not wait for it: here the headless driver's swap
// comes back at once, and the title alone would otherwise be drawn hundreds of times a second.
// (Runs with --frames keep their own frame clock and are not held back.)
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

}  // namespace
