// The real program plays the demo's staff roll over the title's music, and again without any
// music: the roll follows the music's position while music plays and its own clock otherwise.
// A run that ends by itself plays the same frames whatever the machine's speed, so the roll
// lasts as many frames either way (the runs draw on the rasteriser's tile threads, whose frames
// take far less than a 60th of a second of the wall clock, and a busy machine's far more).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"

namespace staff_roll_clock_run {

constexpr const char* kWithMusic = R"(define_labels("start", { top = function()
    _playmusic(1, 1, 80)
    print("probe: music", GetVar("MusicNo"))
    print("probe: staff roll", tostring(_BeginStaffroll("staff", true)))
    wait()
    print("probe: staff roll over")
  end })
)";
constexpr const char* kWithoutMusic = R"(define_labels("start", { top = function()
    print("probe: staff roll", tostring(_BeginStaffroll("staff", true)))
    wait()
    print("probe: staff roll over")
  end })
)";

// The frames the frame-times file gives to the staff roll's scene.
int StaffRollFrames(const std::filesystem::path& frame_times) {
  std::istringstream in(ScratchFolder::Read(frame_times.string()));
  int frames = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string tick, wall, cpu, end, draws, scene;
    words >> tick >> wall >> cpu >> end >> draws >> scene;
    frames += scene == "Staffroll";
  }
  return frames;
}

TEST(StaffRollClockRun, TheRollOverMusicLastsAsManyFramesAsWithoutIt) {
  ScratchFolder scratch;
  GameRun music{scratch.path() / "music"}, silent{scratch.path() / "silent"};
  music.tile_threads = silent.tile_threads = true;
  const auto music_times = scratch.path() / "music.txt", silent_times = scratch.path() / "silent.txt";
  RunAll({{music, MakeProbeGame(scratch.path() / "music_game", kWithMusic) + " --frames 1300 --frame-times " +
                      music_times.string()},
          {silent, MakeProbeGame(scratch.path() / "silent_game", kWithoutMusic) + " --frames 1300 --frame-times " +
                       silent_times.string()}});
  ASSERT_EQ(music.Status(), 0) << music.Report();
  ASSERT_EQ(silent.Status(), 0) << silent.Report();
  EXPECT_EQ(FirstMissing(music.Log(), {"probe: music\t1\r\n", "probe: staff roll\ttrue\r\n", "staffroll: end\r\n",
                                       "probe: staff roll over\r\n"}),
            "")
      << music.Report();
  EXPECT_EQ(FirstMissing(silent.Log(), {"probe: staff roll\ttrue\r\n", "staffroll: end\r\n", "probe: staff roll over\r\n"}),
            "")
      << silent.Report();
  const int without = StaffRollFrames(silent_times);
  EXPECT_GT(without, 300);
  EXPECT_EQ(StaffRollFrames(music_times), without);
}

// The roll's frame over a view that fills the back buffer: one clear to the roll's background
// and one draw, its text (the background was filled by a second, full-screen draw over the
// clear). The picture is the black ground with the roll's white lines.
TEST(StaffRollClockRun, TheRollsFrameIsOneClearAndItsText) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "player"};
  const auto capture = scratch.path() / "roll.png";
  const std::string log = run.RunForLog(MakeProbeGame(scratch.path() / "game", kWithoutMusic) +
                                        " --frames 150 --capture " + capture.string());
  ASSERT_EQ(FirstMissing(log, {"probe: staff roll\ttrue\r\n"}), "") << log;
  ASSERT_EQ(log.find("staffroll: end"), std::string::npos) << log;
  const std::string draws = "draws: the last picture presented took ", cleared = "draws: the last picture presented cleared ";
  const std::size_t d = log.find(draws), c = log.find(cleared);
  ASSERT_NE(d, std::string::npos) << log;
  ASSERT_NE(c, std::string::npos) << log;
  EXPECT_EQ(std::atol(log.c_str() + d + draws.size()), 1) << log.substr(d, 60);
  const long pixels = std::atol(log.c_str() + c + cleared.size());
  EXPECT_GE(pixels, 1024L * 576) << log.substr(c, 60);
  EXPECT_LT(pixels, 1024L * 576 * 11 / 10) << log.substr(c, 60);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels_of;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels_of));
  int black = 0, white = 0;
  for (std::uint32_t p : pixels_of) {
    black += (p & 0xFFFFFFu) == 0;
    white += (p & 0xFFFFFFu) == 0xFFFFFFu;
  }
  EXPECT_GT(black, w * h * 8 / 10);
  EXPECT_GT(white, 100);
}

}  // namespace staff_roll_clock_run
