// The real program on the demo's forest path: the second answer of the opening's choice
// leads into an ambush (group 15). The party is caught off guard, so the enemies' turn comes
// first; the party then fights automatically (Mina's weapon pushes the slime one column
// back), and after its turn the golem that stood behind a gap in the enemies' line closes up
// by one column. The units stand on their ground shadows; hits show their effect and the
// slime's charge stays on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// The opening of demo_opening.h with the down key before the choice's Return (frames 34/35),
// then auto battle for the party once its first turn has come (the fifth verb, then yes).
constexpr const char* kForestPath[] = {
    "5 mouse move -2000 -2000", "6 mouse move 400 200", "20 mouse left down", "21 mouse left up",
    "34 key DOWN down",         "35 key DOWN up",       "40 key RETURN down", "41 key RETURN up",
    "60 mouse left down",       "61 mouse left up",     "80 mouse left down", "81 mouse left up",
    "100 mouse left down",      "101 mouse left up",    "120 mouse move 470 -33",
    "140 key RETURN down",      "141 key RETURN up",
    "142 mouse right down",     "143 mouse right up",
    "442 key RETURN down",      "443 key RETURN up",
    "452 key DOWN down",        "453 key DOWN up",      "458 key DOWN down",  "459 key DOWN up",
    "464 key DOWN down",        "465 key DOWN up",      "470 key DOWN down",  "471 key DOWN up",
    "478 key RETURN down",      "479 key RETURN up",    "488 key UP down",    "489 key UP up",
    "494 key RETURN down",      "495 key RETURN up",
};
constexpr int kFramesAfterTheCloseUp = 830;  // with the field scene's right click at 142/143

TEST(ForestBattleRun, TheAmbushOpensWithTheEnemiesTurnAndTheGolemClosesTheGap) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "forest", ""};
  const auto settings = run.home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  const auto input = scratch.path() / "forest.txt";
  {
    std::ofstream out(input);
    for (const char* line : kForestPath) out << line << "\n";
  }
  const auto capture = scratch.path() / "forest.png";
  ASSERT_EQ(run.Run("--frames " + std::to_string(kFramesAfterTheCloseUp) + " --input " + input.string() +
                    " --capture " + capture.string()),
            0)
      << run.Err();
  const std::string log = run.Log();
  const std::vector<std::string> wanted = {
      "start: choice\t1\t1\r\n", "battle: run\ttrue\r\n",
      // Every unit stands on its ground shadow: the party's two and the ambush's enemies.
      "battle shadows: ",
      // Off guard: the enemies act before the party's first turn; the slime's poisoning hit
      // shows its comment's effect (2300) between the striker and the one struck, in place
      // of its basic hit effect.
      "battle log: " + Cp932(u"敵ターン 1") + "\r\n", "battle hit effect: 2300 from unit 257 on unit 2\r\n",
      "battle damage: unit ",
      // The slime gathers its strength: its charge is launched on it and held by it.
      "battle effect: 1001 from unit 257 at 1 target(s)\r\n",
      "battle log: " + Cp932(u"味方ターン 1") + "\r\n", "pc_command: 2 commands -1:0x",
      // The golem (unit 258) stood in the fourth column; the slime, pushed into the second,
      // leaves the third empty: the golem closes up.
      "battle knock-back: unit 257 from (10001,1) to (10002,1)\r\n",
      "battle close-up: unit 258 to column 10003\r\n", "battle log: " + Cp932(u"敵ターン 2") + "\r\n"};
  std::size_t at = 0;
  for (const std::string& line : wanted) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing: " << line << "\n" << log;
    at = found + line.size();
  }
  // The ground shadows darken the grass under the units far below the grass's own darkest
  // shade (no channel of the field's squares falls under 0x50).
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  int shadowed = 0;
  for (int y = 100; y < h - 80; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      shadowed += ((p >> 16) & 0xFF) < 0x28 && ((p >> 8) & 0xFF) < 0x28 && (p & 0xFF) < 0x28;
    }
  EXPECT_GT(shadowed, 1000);
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("warning"), std::string::npos) << log;
}

}  // namespace
