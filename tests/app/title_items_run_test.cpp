// The demo's title drawn by the real program: the game's name slides in and fades in by its
// tweens; the gallery's row on the title's page shows a seen entry as its thumbnail, half
// bright until the pointer rests on it, then lit, glowing and with its balloon above it, and an
// unseen one as a placeholder that takes no click; a click on a thumbnail opens its entry
// menu, whose line shows the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace title_items_run {

// The gallery's thumbnails: 128 x 72, the first at (48, 470), one every 144 pixels. The game's
// name: 512 x 96 at (256, 64).
constexpr int kThumbX = 48, kThumbY = 470, kThumbW = 128, kThumbH = 72, kThumbStep = 144;
constexpr int kLogoX = 256, kLogoY = 64, kLogoW = 512, kLogoH = 96;

GameRun TitleItemsRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  run.through_title = true;
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
  return run;
}

// The dusk sky ("bg01") marked seen in a plain flag file.
void MarkDuskSeen(const GameRun& run) {
  const auto flags = run.home / "data/PellumorWorks/Vostrel/save/save990.dat";
  std::filesystem::create_directories(flags.parent_path());
  std::ofstream(flags, std::ios::binary) << std::string(8, '\0') << std::string("bg01", 5);
}

std::string WriteInput(const GameRun& run, const std::vector<std::string>& lines) {
  std::filesystem::create_directories(run.home);
  const auto path = run.home / "input.txt";
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << "\n";
  return path.string();
}

struct Shot {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};
Shot Read(const std::filesystem::path& png) {
  Shot s;
  EXPECT_TRUE(platform::ReadPngFile(png.string(), &s.w, &s.h, &s.pixels)) << png;
  return s;
}
int Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
int Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(std::uint32_t p) { return p & 0xFF; }

// Pixels of the name's pale gold inside a rectangle.
int GoldPixels(const Shot& s, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const std::uint32_t p = s.At(x, y);
      n += Red(p) > 200 && Green(p) > 180 && Blue(p) < 200 && Red(p) > Blue(p) + 40;
    }
  return n;
}

TEST(TitleItemsRun, TheNameTweensInAndTheGalleryRowShowsSeenAndUnseenEntries) {
  ScratchFolder scratch;
  const GameRun opening = TitleItemsRun(scratch.path() / "opening"), sliding = TitleItemsRun(scratch.path() / "sliding");
  const GameRun fresh = TitleItemsRun(scratch.path() / "fresh"), seen = TitleItemsRun(scratch.path() / "seen");
  const GameRun hovered = TitleItemsRun(scratch.path() / "hovered"), clicked = TitleItemsRun(scratch.path() / "clicked");
  for (const GameRun* run : {&seen, &hovered, &clicked}) MarkDuskSeen(*run);
  const std::string away = "2 mouse move -2000 -2000";
  const std::string onThumb = "3 mouse move " + std::to_string(kThumbX + kThumbW / 2) + " " +
                              std::to_string(kThumbY + kThumbH / 2);
  auto png = [](const GameRun& run) { return (run.home / "title.png").string(); };
  RunAll({{opening, "--frames 4 --capture " + png(opening)},
          {sliding, "--frames 30 --capture " + png(sliding)},
          {fresh, "--frames 80 --input " + WriteInput(fresh, {away, onThumb, "10 mouse left down", "11 mouse left up"}) +
                      " --capture " + png(fresh)},
          {seen, "--frames 80 --input " + WriteInput(seen, {away}) + " --capture " + png(seen)},
          {hovered, "--frames 80 --input " + WriteInput(hovered, {away, onThumb}) + " --capture " + png(hovered)},
          {clicked, "--frames 90 --input " +
                        WriteInput(clicked, {away, onThumb, "10 mouse left down", "11 mouse left up",
                                             "30 key RETURN down", "31 key RETURN up"})}});
  for (const GameRun* run : {&opening, &sliding, &fresh, &seen, &hovered, &clicked}) {
    ASSERT_EQ(run->Status(), 0) << run->Report();
    EXPECT_EQ(run->Log().find("Title:"), std::string::npos) << run->Log();  // no loader failed
    EXPECT_EQ(run->Log().find("error"), std::string::npos) << run->Log();
  }

  // The name: not yet there as the title opens, on its way a half second later (above its
  // place and fainter), in place by frame 80.
  const Shot first = Read(png(opening)), half = Read(png(sliding)), full = Read(png(seen));
  EXPECT_EQ(GoldPixels(first, kLogoX, kLogoY - 40, kLogoX + kLogoW, kLogoY + kLogoH), 0);
  const int placed = GoldPixels(full, kLogoX, kLogoY, kLogoX + kLogoW, kLogoY + kLogoH);
  EXPECT_GT(placed, 800);
  // Above its place (a band the placed name leaves as the sky) the half-way name has changed
  // the sky, faintly: none of its pixels is gold yet.
  auto changed = [&](const Shot& s) {
    int n = 0;
    for (int y = kLogoY - 40; y < kLogoY + 12; ++y)
      for (int x = kLogoX; x < kLogoX + kLogoW; ++x) {
        const std::uint32_t a = s.At(x, y), b = first.At(x, y);
        n += std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)) > 40;
      }
    return n;
  };
  EXPECT_EQ(changed(full), 0);
  EXPECT_GT(changed(half), 200);
  EXPECT_EQ(GoldPixels(half, kLogoX, kLogoY - 40, kLogoX + kLogoW, kLogoY + kLogoH), 0);

  // The gallery's row: unseen entries are grey placeholders (both in a fresh game, the second
  // with the dusk sky seen), whose click does nothing.
  const Shot none = Read(png(fresh)), normal = Read(png(seen)), lit = Read(png(hovered));
  for (int cell = 0; cell < 2; ++cell) {
    const std::uint32_t p = none.At(kThumbX + kThumbStep * cell + 10, kThumbY + 10);
    EXPECT_LT(std::abs(Red(p) - 50) + std::abs(Green(p) - 50) + std::abs(Blue(p) - 64), 12) << cell << std::hex << " " << p;
  }
  EXPECT_EQ(normal.At(kThumbX + kThumbStep + 10, kThumbY + 10), none.At(kThumbX + kThumbStep + 10, kThumbY + 10));
  EXPECT_EQ(fresh.Log().find("title: gallery"), std::string::npos) << fresh.Log();
  // A seen entry's thumbnail is drawn at half brightness; under the pointer it is lit (red
  // doubles; the glow adds blue) and its balloon stands above it.
  int halved = 0, checked = 0;
  for (int y = kThumbY + 6; y < kThumbY + kThumbH - 6; y += 4)
    for (int x = kThumbX + 6; x < kThumbX + kThumbW - 6; x += 4) {
      const std::uint32_t n = normal.At(x, y), l = lit.At(x, y);
      if (Red(l) < 40) continue;
      ++checked;
      halved += std::abs(Red(l) - 2 * Red(n)) <= 4 && Blue(l) >= 2 * Blue(n) - 4;
    }
  EXPECT_GT(checked, 100);
  EXPECT_GT(halved * 10, checked * 9) << halved << " of " << checked;
  int balloon_normal = 0, balloon_lit = 0;
  for (int y = kThumbY - 90; y < kThumbY - 2; ++y)
    for (int x = 0; x < kThumbX + kThumbW + 120; ++x) {
      balloon_normal += Red(normal.At(x, y)) > 0xE0 && Green(normal.At(x, y)) > 0xE0;
      balloon_lit += Red(lit.At(x, y)) > 0xE0 && Green(lit.At(x, y)) > 0xE0;
    }
  EXPECT_GT(balloon_lit, balloon_normal + 1000) << balloon_lit << " " << balloon_normal;

  // A click on the thumbnail opens the entry's menu; Return on its first line shows the dusk sky.
  EXPECT_EQ(FirstMissing(clicked.Log(), {"title: gallery\t0\r\n", "title: _mecall\t0\r\n", "gallery: bg01 show\r\n"}), "")
      << clicked.Log();
}

}  // namespace title_items_run
