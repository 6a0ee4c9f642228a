// Runs the real program the way automated runs do and checks what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/png_file.h"

namespace {

std::string Program() { return std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel"; }

int RunProgramWith(const std::string& args) {
  // The run's settings and log stay out of the user's own folders.
  auto home = (std::filesystem::temp_directory_path() / "vostrel_run_test").string();
  std::string cmd = "XDG_CONFIG_HOME=" + home + "/config XDG_DATA_HOME=" + home + "/data " +
                    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Program() + " " + args +
                    " >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

TEST(ProgramRun, FramesAndCaptureWriteABlackReferenceFrame) {
  auto dir = std::filesystem::temp_directory_path() / "vostrel_run_test";
  std::filesystem::create_directories(dir);
  auto png = (dir / "out.png").string();
  std::filesystem::remove(png);
  ASSERT_EQ(RunProgramWith("--frames 60 --capture " + png), 0);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(png, &w, &h, &pixels));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 576);
  for (size_t i : {size_t{0}, pixels.size() / 2, pixels.size() - 1}) EXPECT_EQ(pixels[i], 0xFF000000u);
}

TEST(ProgramRun, CommandLineAnswers) {
  EXPECT_EQ(RunProgramWith("--help"), 0);
  EXPECT_EQ(RunProgramWith("--version"), 0);
  EXPECT_NE(RunProgramWith("--frames nope"), 0);
}

}  // namespace
