// What stays on screen after a battle: the battle leaves its last frame (its log with it) as
// the scenario's picture "battle", and the demo's script puts its own picture in its place:
// the tower's night after an escape, a dark screen telling of the party's defeat after a lost
// battle. Neither the battle ground nor the battle log is left behind.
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
#include "platform/text_encoding.h"

namespace {

// The first party turn guards (keyboard and mouse), the second escapes by pad; Return reads
// the page after the battle.
constexpr const char* kGuardsThenEscape[] = {
    "240 key RETURN down", "241 key RETURN up",
    "250 key DOWN down", "251 key DOWN up", "256 key DOWN down", "257 key DOWN up",
    "262 key DOWN down", "263 key DOWN up",
    "270 key RETURN down", "271 key RETURN up",
    "300 mouse move -2000 -2000", "301 mouse move 789 288",
    "305 mouse left down", "306 mouse left up",
    "320 mouse move -2000 -2000", "321 mouse move 510 198",
    "325 mouse left down", "326 mouse left up",
    "530 pad button 0 down", "531 pad button 0 up",
    "540 pad axis y 1000", "541 pad axis y 0", "546 pad axis y 1000", "547 pad axis y 0",
    "552 pad axis y 1000", "553 pad axis y 0", "558 pad axis y 1000", "559 pad axis y 0",
    "564 pad axis y 1000", "565 pad axis y 0",
    "570 pad button 0 down", "571 pad button 0 up",
    "580 pad axis y -1000", "581 pad axis y 0",
    "590 pad button 0 down", "591 pad button 0 up",
    "760 key RETURN down", "761 key RETURN up",
};
// Auto battle: the enemies win in their fifth turn; Return reads the page after the battle.
constexpr const char* kAutoBattle[] = {
    "240 key RETURN down", "241 key RETURN up",
    "250 key DOWN down", "251 key DOWN up", "256 key DOWN down", "257 key DOWN up",
    "262 key DOWN down", "263 key DOWN up", "268 key DOWN down", "269 key DOWN up",
    "276 key RETURN down", "277 key RETURN up",
    "286 key UP down", "287 key UP up",
    "292 key RETURN down", "293 key RETURN up",
    "1040 key RETURN down", "1041 key RETURN up",
};

template <std::size_t N>
std::filesystem::path WriteInput(const std::filesystem::path& path, const char* const (&battle)[N]) {
  std::ofstream out(path);
  for (const char* line : kDemoOpening) out << line << "\n";
  for (const char* line : battle) out << line << "\n";
  return path;
}

GameRun MakeRun(const std::filesystem::path& home, bool pad) {
  GameRun run{home, ""};
  const auto settings = home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n"
                                           << (pad ? "\"PadEnable\"=dword:00000001\n" : "");
  return run;
}

struct Counts {
  int text = 0;    // grey-white strokes of the battle log's lines (bottom left, beside the window)
  int ground = 0;  // the battle ground's green above the window
  int lit = 0;     // anything brighter than the dark screen above the window
};

Counts Count(const std::string& png) {
  Counts c;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::ReadPngFile(png, &w, &h, &pixels) || w != 1024 || h != 576) return {-1, -1, -1};
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 1024; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
      if (x < 170 && y >= 505 && lo > 0x90 && hi - lo < 0x20) ++c.text;
      if (y < 400 && g > r + 20 && g > b + 20) ++c.ground;
      if (y < 400 && hi > 0x30) ++c.lit;
    }
  return c;
}

TEST(BattleEndRun, NoBattlePictureOrLogStaysAndADefeatIsToldOnADarkScreen) {
  ScratchFolder scratch;
  const GameRun escape = MakeRun(scratch.path() / "escape", true);
  const GameRun defeat = MakeRun(scratch.path() / "defeat", false);
  const auto escape_input = WriteInput(scratch.path() / "escape.txt", kGuardsThenEscape);
  const auto defeat_input = WriteInput(scratch.path() / "defeat.txt", kAutoBattle);
  RunAll({{escape, "--frames 740 --input " + escape_input.string() + " --capture " +
                       (escape.home / "last.png").string()},
          {defeat, "--frames 1030 --input " + defeat_input.string() + " --capture " +
                       (defeat.home / "last.png").string()}});
  ASSERT_EQ(escape.Status(), 0) << escape.Err();
  ASSERT_EQ(defeat.Status(), 0) << defeat.Err();
  ASSERT_NE(escape.Log().find("start: after the battle\t0\r\n"), std::string::npos) << escape.Log();
  ASSERT_NE(defeat.Log().find("start: after the battle\t-1\r\n"), std::string::npos) << defeat.Log();

  const Counts after_escape = Count((escape.home / "last.png").string());
  EXPECT_EQ(after_escape.text, 0);
  EXPECT_LT(after_escape.ground, 500);
  // The page after a lost battle stands on a dark screen and tells of the defeat.
  const Counts after_defeat = Count((defeat.home / "last.png").string());
  EXPECT_EQ(after_defeat.text, 0);
  EXPECT_EQ(after_defeat.ground, 0);
  EXPECT_LT(after_defeat.lit, 500);
  EXPECT_NE(defeat.Log().find("start: after the battle\t-1\r\n"), std::string::npos);
}

}  // namespace
