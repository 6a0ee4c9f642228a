// The real program and the demo's figures in its auto battle: the party and the enemies
// stand on their cells, Ari (the red tunic) leans back when the enemies' first blows land, and
// lies on the ground once she has fallen.
#include <gtest/gtest.h>

#include <algorithm>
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

// A run with the test's text speed (the opening's input counts on it).
GameRun MakeRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  const auto settings = home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  return run;
}

constexpr int kStanding = 230;  // the party waits on the command screens
constexpr int kFlinching = 388;  // the enemies' first blows landed eight frames ago
constexpr int kFallen = 760;     // Ari fell in the enemies' second turn

// Where a figure's colour lies in a capture: its pixels' count and box, and the mean column
// of its top and bottom thirds (a body leaning back has its top further from the enemies).
struct figure_t {
  int count = 0;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  double top_x = 0, bottom_x = 0;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

template <class Match>
figure_t Find(const std::vector<std::uint32_t>& pixels, int w, int h, int left, int bottom, Match match) {
  figure_t f;
  for (int y = 0; y < bottom; ++y)
    for (int x = left; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      if (!match((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) continue;
      ++f.count;
      f.x0 = std::min(f.x0, x), f.x1 = std::max(f.x1, x), f.y0 = std::min(f.y0, y), f.y1 = std::max(f.y1, y);
    }
  int top = 0, low = 0;
  for (int y = f.y0; y <= f.y1 && f.count; ++y)
    for (int x = left; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      if (!match((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) continue;
      if (y < f.y0 + f.height() / 3) f.top_x += x, ++top;
      if (y > f.y1 - f.height() / 3) f.bottom_x += x, ++low;
    }
  if (top) f.top_x /= top;
  if (low) f.bottom_x /= low;
  (void)h;
  return f;
}

// Ari's red tunic, on the party's (right) half above the battle log.
figure_t Ari(const std::vector<std::uint32_t>& pixels, int w, int h) {
  return Find(pixels, w, h, w / 2, h - 100, [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; });
}

// The slimes' light green, on the enemies' side.
int SlimePixels(const std::vector<std::uint32_t>& pixels, int w, int h) {
  return Find(pixels, w / 2 + 200, h, 0, h - 100, [](int r, int g, int b) {
           return g > 195 && r > 130 && r < 180 && b < 120;
         }).count;
}

TEST(BattleUnitsRun, TheFiguresStandFlinchAndFall) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "auto.txt", kAutoBattle);
  const GameRun standing = MakeRun(scratch.path() / "standing");
  const GameRun flinching = MakeRun(scratch.path() / "flinching");
  const GameRun fallen = MakeRun(scratch.path() / "fallen");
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
  // Standing: Ari upright on her cell, the two slimes on theirs.
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "standing.png").string(), &w, &h, &pixels));
  const figure_t upright = Ari(pixels, w, h);
  EXPECT_GT(upright.count, 300);
  EXPECT_GT(upright.height(), upright.width());
  EXPECT_LT(std::abs(upright.top_x - upright.bottom_x), 3.0);
  EXPECT_GT(SlimePixels(pixels, w, h), 1000);
  EXPECT_EQ(standing.Log().find("articulated::"), std::string::npos) << standing.Log();  // every figure loaded

  // Flinching: the blow's damage motion leans her back, away from the enemies (to the right).
  const std::string hit_log = flinching.Log();
  EXPECT_NE(hit_log.find("battle damage: unit 1 held 0.50 s, motion damage\r\n"), std::string::npos) << hit_log;
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "flinching.png").string(), &w, &h, &pixels));
  const figure_t leaning = Ari(pixels, w, h);
  EXPECT_GT(leaning.count, 300);
  EXPECT_GT(leaning.top_x - leaning.bottom_x, 4.0);

  // Fallen: she lies on her back, wider than tall.
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "fallen.png").string(), &w, &h, &pixels));
  const figure_t lying = Ari(pixels, w, h);
  EXPECT_GT(lying.count, 300);
  EXPECT_GT(lying.width(), lying.height());
}

}  // namespace
