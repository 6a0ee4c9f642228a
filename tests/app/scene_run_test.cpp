// The real program opens the demo with fireflies behind the first message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

TEST(SceneRun, TheOpeningShowsTheParticleSceneBehindTheMessages) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const std::string capture = (scratch.path() / "frame.png").string();
  ASSERT_EQ(run.Run("--frames 30 --capture " + capture), 0) << run.Report();
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  // Firefly glow: yellow-green light over the black of the upper screen, above the window.
  int glow = 0;
  for (int y = 0; y < h * 2 / 3; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      glow += g > 60 && r > 40 && g > b + 20;
    }
  EXPECT_GT(glow, 20);
  EXPECT_EQ(run.Log().find("not found"), std::string::npos) << run.Log();
}

}  // namespace
