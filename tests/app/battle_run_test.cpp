// The real program and the demo's battles: at the start a battle placed at random is built
// and ended at once; after the opening the first battle runs as the top screen until it
// ends by itself, its ending has the script's "show_result" run, and the scenario goes on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

std::string Cp932(const char16_t* text) { return WStringToMultiByte(text); }

// A run with the test's text speed, so that the opening's pages take the frames the input
// timeline counts on.
GameRun MakeRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  const auto settings = home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  return run;
}

// Each wanted line in the log, each after the one before; the first missing one.
std::string FirstMissing(const std::string& log, const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& line : wanted) {
    const std::size_t found = log.find(line, at);
    if (found == std::string::npos) return line;
    at = found + line.size();
  }
  return "";
}

TEST(BattleRun, TheStartScriptBuildsAndEndsARandomBattle) {
  ScratchFolder scratch;
  GameRun run{scratch.path(), ""};
  ASSERT_EQ(run.Run("--frames 8"), 0) << run.Err();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"battle: before\t-3\r\n", "battle: random\ttrue\r\n", "battle: terminated\t-3\r\n",
                               "start: music"}),
            "")
      << log;
  EXPECT_EQ(log.find("btMain"), std::string::npos) << log;  // the group files hold nothing to warn about
  EXPECT_EQ(log.find("btPortImpl"), std::string::npos) << log;
}

// The scripted input, one line per event. Frames 5-141 play the opening (three pages, the
// choice, the message box, the star picked at 140). The battle runs from frame 142 until
// about frame 560: the party's two turns, the enemies' two turns (their think between the
// turns announces the slimes' charges) and the ending with
// "show_result". Commands of the party (and the result pages after a victory, which are
// grid menus dismissed by decide) go between those frames. After the battle Return reads
// the last page.
constexpr const char* kTimeline[] = {
    "5 mouse move -2000 -2000",
    "6 mouse move 400 200",
    "20 mouse left down",
    "21 mouse left up",
    "40 key RETURN down",
    "41 key RETURN up",
    "60 mouse left down",
    "61 mouse left up",
    "80 mouse left down",
    "81 mouse left up",
    "100 mouse left down",
    "101 mouse left up",
    "120 mouse move 470 -33",
    "140 key RETURN down",
    "141 key RETURN up",
    // The battle: frames 142 to about 560.
    // After the battle.
    "640 key RETURN down",
    "641 key RETURN up",
};
constexpr int kFramesToTheEnd = 680;
constexpr int kBattleFrame = 300;  // the enemies' first turn

TEST(BattleRun, TheOpeningLeadsIntoTheFirstBattleWhichEndsAndTheScenarioGoesOn) {
  ScratchFolder scratch;
  const auto input = scratch.path() / "input.txt";
  {
    std::ofstream out(input);
    for (const char* line : kTimeline) out << line << "\n";
  }
  const GameRun whole = MakeRun(scratch.path() / "whole");
  const GameRun battle = MakeRun(scratch.path() / "battle");
  const auto capture = scratch.path() / "battle.png";
  RunAll({{whole, "--frames " + std::to_string(kFramesToTheEnd) + " --input " + input.string()},
          {battle, "--frames " + std::to_string(kBattleFrame) + " --input " + input.string() + " --capture " +
                       capture.string()}});
  ASSERT_EQ(whole.Status(), 0) << whole.Err();
  ASSERT_EQ(battle.Status(), 0) << battle.Err();

  const std::string log = whole.Log();
  // Without commands of the party the enemies decide the battle in their second turn.
  EXPECT_EQ(FirstMissing(log, {"start: link\t1\r\n", "battle: party\ttrue\ttrue\t2\r\n",
                               "battle: made\ttrue\tfalse\tfalse\t-3\r\n", "battle: shown\ttrue\ttrue\r\n",
                               "battle: run\ttrue\r\n", "battle log: " + Cp932(u"味方ターン 1") + "\r\n",
                               "battle log: " + Cp932(u"敵ターン 1") + "\r\n",
                               // An enemy's think in charge mode announces its charge.
                               "battle log: [ff8080]" + Cp932(u"スライム[ffffff]は力を溜めている") + "\r\n",
                               "battle log: " + Cp932(u"味方ターン 2") + "\r\n",
                               "battle log: " + Cp932(u"敵ターン 2") + "\r\n",
                               "battle log: " + Cp932(u"全滅した……") + "\r\n", "battle: result\t-1\r\n",
                               "battle: over\t-1\r\n", "start: after the battle\t-1\r\n", "start: page 4 read\r\n"}),
            "")
      << log;
  // "show_result" runs once, and the scenario stays where the battle left it until it closed.
  EXPECT_EQ(log.find("battle: result", log.find("battle: result") + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("btPortImpl"), std::string::npos) << log;

  // Mid-battle the battle is the screen: the scenario's night picture and message window
  // are gone (the battle's start cleared them), the fireflies it shares still drift.
  const std::string mid = battle.Log();
  EXPECT_NE(mid.find("battle: run\ttrue\r\n"), std::string::npos) << mid;
  EXPECT_EQ(mid.find("battle: result"), std::string::npos) << mid;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  int blue = 0, lit = 0;
  for (std::uint32_t p : pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    blue += b > 0x40 && b > r + 0x30;
    lit += r > 0x40 && g > 0x40;
  }
  EXPECT_LT(blue, 100);
  EXPECT_GT(lit, 200);
}

}  // namespace
