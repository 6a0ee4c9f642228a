// The real program and the demo's figures while the party only guards: the party and the
// enemies stand on their cells, Ari (the red tunic) leans back when the enemies' first blows
// land, and the log tells her fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

constexpr int kStanding = 230 + kFieldSceneFrames;   // the party waits on the command screens
constexpr int kFlinching = 480 + kFieldSceneFrames;  // the enemies' first blows are being shown
constexpr int kFallen = 1644 + kFieldSceneFrames;    // the slimes' fireballs have felled Ari in their fourth turn

// Ari in a capture, right of `left` and above the battle log: the mean places of her red
// tunic and of her brown trousers (the inner colour of her legs only).
struct ari_t {
  int tunic = 0, legs = 0;
  double tunic_x = 0, tunic_y = 0, legs_x = 0, legs_y = 0;
};

ari_t FindAri(const std::vector<std::uint32_t>& pixels, int w, int h, int left) {
  ari_t a;
  for (int y = 0; y < h - 100; ++y)
    for (int x = left; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 150 && g < 90 && b < 90) ++a.tunic, a.tunic_x += x, a.tunic_y += y;
      if (std::abs(r - 80) <= 8 && std::abs(g - 60) <= 8 && std::abs(b - 50) <= 8) ++a.legs, a.legs_x += x, a.legs_y += y;
    }
  if (a.tunic) a.tunic_x /= a.tunic, a.tunic_y /= a.tunic;
  if (a.legs) a.legs_x /= a.legs, a.legs_y /= a.legs;
  return a;
}

// The slimes' light green, on the enemies' side.
int SlimePixels(const std::vector<std::uint32_t>& pixels, int w, int h) {
  int n = 0;
  for (int y = 0; y < h - 100; ++y)
    for (int x = 0; x < w / 2 + 200; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += g > 195 && r > 130 && r < 180 && b < 120;
    }
  return n;
}

TEST(BattleUnitsRun, TheFiguresStandFlinchAndFall) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "guard.txt", kGuardUntilDefeat);
  const GameRun standing = DemoRun(scratch.path() / "standing");
  const GameRun flinching = DemoRun(scratch.path() / "flinching");
  const GameRun fallen = DemoRun(scratch.path() / "fallen");
  const auto frame = [&](int n, const char* name) {
    return "--frames " + std::to_string(n) + " --input " + input.string() + " --capture " +
           (scratch.path() / name).string();
  };
  RunAll({{standing, frame(kStanding, "standing.png")},
          {flinching, frame(kFlinching, "flinching.png")},
          {fallen, frame(kFallen, "fallen.png")}});
  for (const GameRun* run : {&standing, &flinching, &fallen}) ASSERT_EQ(run->Status(), 0) << run->Report();

  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  // Standing: Ari upright on her cell (her legs under her tunic), the two slimes on theirs.
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "standing.png").string(), &w, &h, &pixels));
  const ari_t upright = FindAri(pixels, w, h, w / 2);  // on the party's (right) half
  ASSERT_GT(upright.tunic, 300);
  ASSERT_GT(upright.legs, 100);
  const double height = upright.legs_y - upright.tunic_y;
  EXPECT_GT(height, 20.0);
  const double stance = (upright.tunic_x - upright.legs_x) / height;
  EXPECT_LT(std::abs(stance), 0.5);
  EXPECT_GT(SlimePixels(pixels, w, h), 1000);
  EXPECT_EQ(standing.Log().find("articulated::"), std::string::npos) << standing.Log();  // every figure loaded

  // Flinching: the blow's damage motion throws her body back, away from the enemies (to the
  // right of her legs). The camera frames the slimes' targets: the party stands in the middle.
  const std::string hit_log = flinching.Log();
  EXPECT_NE(hit_log.find("battle damage: unit 1 held 0.50 s, motion damage\r\n"), std::string::npos) << hit_log;
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "flinching.png").string(), &w, &h, &pixels));
  const ari_t hit = FindAri(pixels, w, h, w / 4);
  ASSERT_GT(hit.tunic, 300);
  ASSERT_GT(hit.legs, 50);
  EXPECT_GT((hit.tunic_x - hit.legs_x) / (hit.legs_y - hit.tunic_y), stance + 0.15);

  // Fallen: the slimes' fireballs fell her in their fourth turn. (The camera stays on the
  // casting slime, so her fall is told by the log, not seen in the capture.)
  const std::string fall_log = fallen.Log();
  EXPECT_NE(fall_log.find(Cp932(u"アルト") + "[]" + Cp932(u"は倒れた")), std::string::npos) << fall_log;
}

}  // namespace
