// The real program's battle overlay: with the developer setting, holding the Applications
// key and typing "lumenpick" then "tvisible" on the command screen shows the battle's watch
// lines (the field camera, the phase) in green over a darkened band at the bottom of the
// frame; without the setting the same typing changes nothing on the screen.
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

constexpr const auto& kOpening = kDemoOpening;
constexpr int kFirstKeyFrame = 236 + kFieldSceneFrames;
constexpr const char* kWords[] = {"LUMENPICK", "TVISIBLE"};
constexpr int kCaptureFrame = 320 + kFieldSceneFrames;

GameRun MakeRun(const std::filesystem::path& home, bool developer) {
  GameRun run{home, ""};
  const auto settings = home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream out(settings / "settings.cfg");
  out << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  if (developer) out << "\"DeveloperOverlay\"=dword:00000001\n";
  return run;
}

std::filesystem::path WriteInput(const std::filesystem::path& path) {
  std::ofstream out(path);
  for (const char* line : kOpening) out << line << "\n";
  int frame = kFirstKeyFrame;
  out << frame << " key APPS down\n";
  for (const char* word : kWords)
    for (const char* c = word; *c; ++c) {
      frame += 3;
      out << frame << " key " << *c << " down\n" << frame + 1 << " key " << *c << " up\n";
    }
  out << frame + 4 << " key APPS up\n";
  return path;
}

struct Bottom {
  int green = 0;       // bright green text pixels at the lines' place
  double light = 0.0;  // mean brightness of the two bottom line rows
};

Bottom ReadBottom(const std::filesystem::path& capture) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  EXPECT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  Bottom b;
  if (w != 1024 || h != 576) {
    ADD_FAILURE() << w << "x" << h;
    return b;
  }
  std::uint64_t sum = 0;
  for (int y = h - 28; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
      sum += static_cast<std::uint64_t>(r + g + bl);
      b.green += x < 400 && g > 200 && r < 100 && bl < 100;
    }
  b.light = static_cast<double>(sum) / (28.0 * w * 3.0);
  return b;
}

TEST(DebugOverlayRun, TheWatchLinesShowOnlyWithTheDeveloperSetting) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "overlay.txt");
  const GameRun developer = MakeRun(scratch.path() / "developer", true);
  const GameRun player = MakeRun(scratch.path() / "player", false);
  const auto shown = scratch.path() / "shown.png";
  const auto plain = scratch.path() / "plain.png";
  const std::string args = "--frames " + std::to_string(kCaptureFrame) + " --input " + input.string() + " --capture ";
  RunAll({{developer, args + shown.string()}, {player, args + plain.string()}});
  ASSERT_EQ(developer.Status(), 0) << developer.Report();
  ASSERT_EQ(player.Status(), 0) << player.Report();
  for (const GameRun* run : {&developer, &player}) {
    const std::string log = run->Log();
    EXPECT_NE(log.find("battle: run\ttrue\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
  }
  const Bottom on = ReadBottom(shown);
  const Bottom off = ReadBottom(plain);
  // Two lines (the camera and the phase) in green, over a band that halves the brightness.
  EXPECT_GT(on.green, 150) << on.green;
  EXPECT_LT(off.green, 10) << off.green;
  EXPECT_LT(on.light, off.light * 0.75) << on.light << " against " << off.light;
}

}  // namespace
