// The real program stands the demo battle on its field: the ground of "field01" (grass under
// the field's light, the far ground fogged toward the grey-blue background colour of its
// environment file) fills the lower part of the view around the grid, where the frame was
// black before any field was drawn, and the sky above is the field's background colour.
// The battle camera looks along the grid: the party's lit cells stand right of the centre,
// near enough to be seen whole, and the enemy block's shading lies on the ground at the
// left, not (as with a camera turned off the grid's axis) as a pale board across the
// frame's left edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// The opening's pages, choice and message box, as the battle runs play them; the battle
// starts at frame 146 and waits on the command screens from about frame 225. The capture
// is taken well after that (a loaded machine can hold the battle's start back a few
// frames), when the unit screen's lit cells have faded in and it waits for a command.
constexpr const auto& kOpening = kDemoOpening;
constexpr int kCommandScreenFrame = 260 + kFieldSceneFrames;
constexpr std::uint32_t kFieldBackground = 0xFF607080u;  // field01_env.txt's "@bg_color 96 112 128"

struct Counts {
  int band = 0, grass = 0, black = 0;
};

// The band from y0 to y1 over the whole width: grass is green ahead of red and blue and not
// dark; black is all three channels nearly 0.
Counts CountBand(const std::vector<std::uint32_t>& pixels, int w, int y0, int y1) {
  Counts c;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      ++c.band;
      c.grass += g > r + 8 && g > b + 8 && g > 0x50;
      c.black += r < 0x10 && g < 0x10 && b < 0x10;
    }
  return c;
}

TEST(BattleGroundRun, TheDemoBattleStandsOnItsDrawnGroundUnderTheFieldsSky) {
  ScratchFolder scratch;
  const std::filesystem::path home = scratch.path() / "ground";
  const GameRun run = DemoRun(home);
  const auto input = scratch.path() / "ground.txt";
  {
    std::ofstream out(input);
    for (const char* line : kOpening) out << line << "\n";
  }
  const auto capture = scratch.path() / "ground.png";
  ASSERT_EQ(run.Run("--frames " + std::to_string(kCommandScreenFrame) + " --input " + input.string() + " --capture " +
                    capture.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("battle: run\ttrue\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("Field map could not be loaded"), std::string::npos) << log;

  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  // Between the grid's far row and the party's status panels the ground covers the view.
  const Counts lower = CountBand(pixels, w, 300, h - 100);
  EXPECT_GT(lower.grass, lower.band * 3 / 4) << lower.grass << " of " << lower.band;
  EXPECT_LT(lower.black, lower.band / 100) << lower.black << " of " << lower.band;
  // Above the horizon the field's background colour, between the overlay's corner widgets.
  int sky = 0;
  for (int x = 0; x < w; ++x) sky += pixels[static_cast<std::size_t>(x)] == kFieldBackground;
  EXPECT_GT(sky, w / 2) << sky;

  // The left edge below the horizon is ground: grass keeps its blue channel low, where a
  // cell's white shading seen from right beside it would wash the edge pale.
  int edge = 0, pale = 0;
  for (int y = 235; y < 500; ++y)
    for (int x = 0; x < 75; ++x) {
      ++edge;
      pale += (pixels[static_cast<std::size_t>(y) * w + x] & 0xFF) >= 0x60;
    }
  EXPECT_LT(pale, edge / 10) << pale << " of " << edge;
  // The party's lit cells (the blue of the unit screen's candidates): seen whole in the
  // right half, around the middle of the frame's height, not shrunk at the horizon.
  long lit = 0, sum_x = 0, sum_y = 0, left_of_centre = 0;
  for (int y = 0; y < h - 100; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < 130 && y < 130) continue;  // the element wheel
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (b <= r + 0x40 || b <= g + 0x40) continue;
      ++lit, sum_x += x, sum_y += y;
      left_of_centre += x < w / 2;
    }
  ASSERT_GT(lit, 4000);
  EXPECT_EQ(left_of_centre, 0);
  EXPECT_GT(sum_x / lit, w / 2);
  EXPECT_LT(sum_x / lit, w * 7 / 8);
  EXPECT_GT(sum_y / lit, h / 4);
  EXPECT_LT(sum_y / lit, h * 3 / 4);
}

}  // namespace
