// Runs the real program the way automated runs do and checks what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "platform/image/png_file.h"

namespace {

std::string Program() { return std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel"; }

int RunProgramWith(const std::string& args, const std::filesystem::path& folder) {
  // The run's settings and log stay out of the user's own folders.
  auto home = folder.string();
  std::string cmd = "XDG_CONFIG_HOME=" + home + "/config XDG_DATA_HOME=" + home + "/data " +
                    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Program() + " " + args +
                    " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST(ProgramRun, FramesAndCaptureWriteTheOpeningFrame) {
  ScratchFolder scratch;
  const auto& dir = scratch.path();
  auto png = (dir / "out.png").string();
  std::filesystem::remove(png);
  ASSERT_EQ(RunProgramWith("--frames 60 --capture " + png, dir), 0);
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
}

}  // namespace
