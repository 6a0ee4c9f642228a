// The real program on the demo's forest path: the second answer of the opening's choice
// leads into an ambush (group 15). The party is caught off guard, so the enemies' turn comes
// first; the party then fights automatically (Mina's weapon pushes the slime one column
// back), and after its turn the golem that stood behind a gap in the enemies' line closes up
// by one column. In the enemies' third turn the golem calls a reinforcement: it steps back
// and a slime leaps into the column it left. The units stand on their ground shadows; hits
// show their effect and the slime's charge stays on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// The party's third turn, after the golem's call: the called slime has leapt in.
constexpr int kFramesAfterTheCall = 1600 + kFieldSceneFrames;

TEST(ForestBattleRun, TheAmbushOpensWithTheEnemiesTurnAndTheGolemClosesTheGapAndCallsASlime) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "forest", ""};
  const auto settings = run.home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  const auto input = WriteForestPath(scratch.path() / "forest.txt");
  const auto capture = scratch.path() / "forest.png";
  ASSERT_EQ(run.Run("--frames " + std::to_string(kFramesAfterTheCall) + " --input " + input.string() +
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
      "battle close-up: unit 258 to column 10003\r\n", "battle log: " + Cp932(u"敵ターン 2") + "\r\n",
      // In the enemies' third turn the golem, having acted, calls for help: it steps one
      // column back and a slime (a reinforcement unit of group 15) is called into the column
      // it left, leaping in; the party's next attack reaches the newcomer.
      "battle log: " + Cp932(u"敵ターン 3") + "\r\n", "battle action: unit 258 begins",
      "battle knock-back: unit 258 from (10003,1) to (10004,1)\r\n",
      "battle reinforcement: unit 258 calls unit 257 to (10003,",
      "battle move: unit 257 jump 6.00 to height 0.00 in 0.25 s\r\n", "battle log: " + Cp932(u"味方ターン 3") + "\r\n",
      "battle hit effect: 130 from unit 2 on unit 257\r\n"};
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

// The golem is drawn with the stone golem's figure: when it acts in the enemies' third turn
// (its push, at frame 1251) the camera frames it in the middle of the view, where its grey
// stone body and head stand; the green-skinned figure in the orange tunic is nowhere.
TEST(ForestBattleRun, TheGolemIsDrawnAsTheStoneGolem) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "figure", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
  const auto input = WriteForestPath(scratch.path() / "figure.txt");
  const auto capture = scratch.path() / "figure.png";
  constexpr int kGolemActs = 1247 + kFieldSceneFrames;
  ASSERT_EQ(run.Run("--frames " + std::to_string(kGolemActs) + " --input " + input.string() + " --capture " +
                    capture.string()),
            0)
      << run.Err();
  ASSERT_NE(run.Log().find("battle action: unit 258 begins at "), std::string::npos) << run.Report();
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  const auto near = [](std::uint32_t p, int r, int g, int b) {
    return std::abs(static_cast<int>((p >> 16) & 0xFF) - r) <= 12 &&
           std::abs(static_cast<int>((p >> 8) & 0xFF) - g) <= 12 && std::abs(static_cast<int>(p & 0xFF) - b) <= 12;
  };
  int stone = 0, tunic = 0;
  for (int y = h / 4; y < h * 3 / 4; ++y)
    for (int x = w / 4; x < w * 3 / 4; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      stone += near(p, 150, 140, 120) || near(p, 170, 160, 140);
      tunic += near(p, 190, 120, 50);
    }
  EXPECT_GT(stone, 400);
  EXPECT_EQ(tunic, 0);
}

// The effect numbers the demo's tables name: every skill's and every unit's "preeffect".
std::set<int> DemoTableEffects() {
  std::set<int> numbers;
  const std::regex field("\"preeffect\": (\\d+)");
  for (const char* table : {"btSkill.table.json", "btUnit.table.json"}) {
    const std::string text = ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/content/data/" + table);
    for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it)
      numbers.insert(std::stoi((*it)[1]));
  }
  return numbers;
}

// The ambush fought on: the golem strikes with its blow, which throws up the ground burst
// grid, and no effect number of the demo's tables falls back to the marker.
TEST(ForestBattleRun, TheGolemsBlowBurstsTheGroundAndEveryTableEffectIsBuilt) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "golem", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
  const auto input = WriteForestPath(scratch.path() / "golem.txt");
  // The golem strikes with its blow in a later round, well past its call.
  constexpr int kGolemsBlow = 2360 + kFieldSceneFrames;
  ASSERT_EQ(run.Run("--frames " + std::to_string(kGolemsBlow) + " --input " + input.string()), 0) << run.Err();
  const std::string log = run.Log();
  EXPECT_NE(log.find("battle hit effect: 2510 from unit 258 on unit "), std::string::npos) << log;
  const std::set<int> numbers = DemoTableEffects();
  EXPECT_TRUE(numbers.count(2510) && numbers.count(13790));
  for (int number : numbers)
    EXPECT_EQ(log.find("MakeEffect" + std::to_string(number) + " is not built yet"), std::string::npos) << number;
}

}  // namespace
