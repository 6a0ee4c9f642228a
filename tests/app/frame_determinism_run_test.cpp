// A run of so many frames plays the same game whatever the machine's speed: the demo's cave
// walk with its dragon battle (kCaveWalk), played twice side by side, once drawn on the calling
// thread and once on the rasteriser's tile threads (frames of very different wall-clock
// lengths, the tile threads' the more so on a busy machine), leaves the same log from the
// start script's first line on and puts the same scene on top at every frame. Anything the
// game took from the wall clock or from a worker's timing would part the two.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_road.h"
#include "game_run.h"
#include "probe_game.h"

namespace frame_determinism_run {

// The log from the probe's first line (the lines before it describe the machine and the run).
// The device's closing counts of programs built and storage reused are left out, with the lines
// of drawing ahead (the processes drawing the journal's states, when they end): they depend on
// the frames in which the device found room to draw states ahead and on the processes' pace,
// which the processor's clock decides, not the frame clock.
std::string GameLog(const GameRun& run) {
  const std::string log = run.Log();
  std::size_t at = log.find("probe: cave\r\n");
  if (at == std::string::npos) return std::string();
  std::string kept;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    end = end == std::string::npos ? log.size() : end + 1;
    const std::string line = log.substr(at, end - at);
    if (line.rfind("programs: ", 0) != 0 && line.rfind("storage: ", 0) != 0 && line.rfind("draw states: ", 0) != 0)
      kept += line;
    at = end;
  }
  return kept;
}

// Each frame's scene, as the frame-times file names it ("tick scene" lines).
std::vector<std::string> Scenes(const std::filesystem::path& frame_times) {
  std::istringstream in(ScratchFolder::Read(frame_times.string()));
  std::vector<std::string> scenes;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string tick, wall, cpu, end, draws, scene;
    words >> tick >> wall >> cpu >> end >> draws >> scene;
    scenes.push_back(tick + " " + scene);
  }
  return scenes;
}

TEST(FrameDeterminismRun, TheCaveWalkPlaysTheSameOnTheCallingThreadAndOnTileThreads) {
  ScratchFolder scratch;
  const auto walk = scratch.path() / "walk.txt";
  std::ofstream(walk) << kCaveWalk;
  GameRun calling{scratch.path() / "calling"}, tiles{scratch.path() / "tiles"};
  tiles.tile_threads = true;
  calling.draws_pixels = true;  // both fill their frames, on one thread and on the tile threads
  const auto calling_times = scratch.path() / "calling.txt", tiles_times = scratch.path() / "tiles.txt";
  const std::string game = MakeProbeGame(scratch.path() / "cave", kCaveProbeStart);
  const std::string frames = " --frames " + std::to_string(kCaveWalkToTheMarket + 70) + " --input " + walk.string();
  RunAll({{calling, game + frames + " --frame-times " + calling_times.string()},
          {tiles, game + frames + " --frame-times " + tiles_times.string()}});
  ASSERT_EQ(calling.Status(), 0) << calling.Report();
  ASSERT_EQ(tiles.Status(), 0) << tiles.Report();

  // The walk reached the street in both, through the box's save and the dragon's battle.
  const std::string log = GameLog(calling);
  EXPECT_EQ(FirstMissing(log, {"cave: saved\r\n", "battle: cave over\t1\r\n", "cave: left\r\n", "market: street\t"}),
            "")
      << calling.Report();
  EXPECT_EQ(GameLog(tiles), log);
  const std::vector<std::string> scenes = Scenes(calling_times);
  ASSERT_GE(scenes.size(), static_cast<std::size_t>(kCaveWalkToTheMarket));
  EXPECT_EQ(Scenes(tiles_times), scenes);
}

}  // namespace frame_determinism_run
