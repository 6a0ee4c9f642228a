// Runs the real program the way automated runs do and checks what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// The run's settings, log and single-instance lock stay in private folders, out of the
// user's own and out of the test process's runtime folder (an in-process start-up test may
// hold the lock there).
// Its exit status; `err` gets what it wrote to stderr.
int RunProgramWith(const std::string& args, const std::filesystem::path& folder, std::string* err = nullptr) {
  GameRun run;
  run.home = folder;
  const int status = run.Run(args);
  if (err) *err = run.Err();
  return status;
}

TEST(ProgramRun, FramesAndCaptureWriteTheOpeningFrame) {
  ScratchFolder scratch;
  const auto& dir = scratch.path();
  auto png = (dir / "out.png").string();
  std::filesystem::remove(png);
  std::string err;
  const auto times = dir / "times.txt";
  ASSERT_EQ(RunProgramWith("--frames 60 --capture " + png + " --frame-times " + times.string(), dir, &err), 0) << err;
  // The frame-times file has a line for each tick, in order: its wall and CPU times, the
  // moment it ended, its draws (the opening's among them), its scene (the opening's script),
  // the process's peak memory so far and the GL programs it built.
  std::ifstream lines(times);
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(header.rfind("# tick", 0), 0u) << header;
  long tick = 0, count = 0, draws = 0, drawn = 0, peak = 0, previous_peak = 0, programs = -1, built = 0;
  double wall = 0, cpu = 0, end = 0, previous_end = 0;
  std::string scene, last_scene, text;
  while (std::getline(lines, text)) {
    programs = -1;
    ASSERT_TRUE(std::istringstream(text) >> tick >> wall >> cpu >> end >> draws >> scene >> peak >> programs) << text;
    // The GL programs the tick built (the opening's first picture builds some).
    EXPECT_GE(programs, 0) << text;
    built += programs;
    ++count;
    last_scene = scene;
    EXPECT_EQ(tick, count);
    EXPECT_GE(wall, 0.0);
    EXPECT_GE(cpu, 0.0);
    EXPECT_GE(end, previous_end);
    previous_end = end;
    drawn += draws;
    // The process's peak resident memory so far (kilobytes): a running game holds tens of
    // megabytes, and a peak never falls.
    EXPECT_GT(peak, 10'000);
    EXPECT_GE(peak, previous_peak);
    previous_peak = peak;
  }
  EXPECT_EQ(count, 60);
  EXPECT_GT(drawn, 0);
  EXPECT_GT(built, 0);
  EXPECT_EQ(last_scene, "Script");
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(png, &w, &h, &pixels));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 576);
  // Every pixel is opaque, and the top rows show the opening's evening sky (more blue than
  // red) over the whole width, not the black of an empty scenario.
  std::size_t opaque = 0, sky = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) opaque += (pixels[i] >> 24) == 0xFF;
  for (std::size_t i = 0; i < std::size_t{1024} * 20; ++i) {
    const std::uint32_t p = pixels[i];
    sky += (p & 0xFF) > ((p >> 16) & 0xFF) && (p & 0xFF) > 0x40;
  }
  EXPECT_EQ(opaque, pixels.size());
  EXPECT_GT(sky, std::size_t{1024} * 20 * 9 / 10);
}

TEST(ProgramRun, CommandLineAnswers) {
  ScratchFolder scratch;
  EXPECT_EQ(RunProgramWith("--help", scratch.path()), 0);
  EXPECT_EQ(RunProgramWith("--version", scratch.path()), 0);
  EXPECT_NE(RunProgramWith("--frames nope", scratch.path()), 0);
  std::string err;
  EXPECT_EQ(RunProgramWith("--frames 1 --frame-times " + (scratch.path() / "no/such/times.txt").string(),
                           scratch.path(), &err),
            2);
  EXPECT_NE(err.find("--frame-times"), std::string::npos) << err;
  // The switch of the processes the game starts to draw ahead, given by hand: refused.
  EXPECT_EQ(RunProgramWith("--draw-states-ahead 1 0 1", scratch.path(), &err), 2);
  EXPECT_NE(err.find("started by the game itself"), std::string::npos) << err;
}

}  // namespace
