// The condition clouds in the real program: the effect test's test mode plays each of them,
// and in the demo battle a poisoned unit shows its green cloud when the poison bites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "effect_trial.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

TEST(ConditionCloudRun, TheTestModePlaysEveryConditionCloud) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {2300, 2301, 2302, 2310, 2311, 2320, 2330, 2340, 2341, 2350, 40000});
}

// Strongly green pixels around the party's column (the grass and the slimes are duller or
// further left).
int PoisonGreenPixels(const std::vector<std::uint32_t>& pixels, int w, int h) {
  int n = 0;
  for (int y = 0; y < h - 100; ++y)
    for (int x = w / 2 - 160; x < w / 2 + 160; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += g > 150 && g - std::max(r, b) > 90;
    }
  return n;
}

// The party only guards; the slimes' blows of the first enemy turn poison both, and when the
// poison bites after the party's second turn each shows its green cloud of smoke and bubbles.
TEST(ConditionCloudRun, APoisonedUnitShowsItsCloudWhenThePoisonBites) {
  constexpr int kBefore = 725 + kFieldSceneFrames;  // the party's second guards, no cloud yet
  constexpr int kCloud = 838 + kFieldSceneFrames;   // the poison has bitten: the clouds rise
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "guard.txt", kGuardUntilDefeat);
  const GameRun before = DemoRun(scratch.path() / "before");
  const GameRun cloud = DemoRun(scratch.path() / "cloud");
  const auto frame = [&](int n, const char* name) {
    return "--frames " + std::to_string(n) + " --input " + input.string() + " --capture " +
           (scratch.path() / name).string();
  };
  RunAll({{before, frame(kBefore, "before.png")}, {cloud, frame(kCloud, "cloud.png")}});
  ASSERT_EQ(before.Status(), 0) << before.Report();
  ASSERT_EQ(cloud.Status(), 0) << cloud.Report();
  const std::string log = cloud.Log();
  EXPECT_NE(log.find(Cp932(u"は毒で3のダメージを受けた")), std::string::npos) << log;
  EXPECT_EQ(log.find("is not built yet"), std::string::npos) << log;

  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "before.png").string(), &w, &h, &pixels));
  const int quiet = PoisonGreenPixels(pixels, w, h);
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "cloud.png").string(), &w, &h, &pixels));
  const int poisoned = PoisonGreenPixels(pixels, w, h);
  EXPECT_GT(poisoned, 3000) << quiet;
  EXPECT_GT(poisoned, 10 * quiet + 1000) << quiet;
}

}  // namespace
