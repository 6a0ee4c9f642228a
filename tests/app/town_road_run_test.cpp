// The real program on the town's part of the demo's road: the square's command menu closed
// with Escape leads back to the market street; a quick save made on the street (after a
// visit to the square) loads back onto the street, its dusk colour and its choice, not into
// the cave; an item used from the shop's "準備する" menu is used while the shop stays open;
// a spell that cannot be cast in the square is told to the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_road.h"
#include "game_run.h"
#include "menu_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"

namespace {

// The street entered as the cave's way out enters it, with saving allowed and two potions
// from the cave in the bag.
constexpr const char* kTownRoadStart = R"(define_labels("start", { top = function()
    print("probe: town road")
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    user_data():add_item_count(0x05000001, 2)
    exec("market", "gate")
  end })
)";

GameRun TownRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"MsgBtnAutoHide\"=dword:00000000\n");
  return run;
}

// Key presses, then mouse lines, as one input file.
std::string WriteInput(const GameRun& run, const std::vector<std::pair<int, const char*>>& keys,
                       const std::vector<std::string>& mouse = {}) {
  std::filesystem::create_directories(run.home);
  const auto path = WriteKeyPresses(run.home / "keys.txt", keys);
  std::ofstream out(path, std::ios::app);
  for (const std::string& line : mouse) out << line << "\n";
  return path.string();
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The square (fourth answer), Escape on its command menu: the street's choice again, where a
// click on the quick-save button saves. A second start loads it with the quick-load button and
// Return on the question: the street comes back, in its dusk colour, with no cave floor loaded.
TEST(TownRoadRun, EscapeInTheSquareLeadsBackToTheStreetWhereAQuickSaveLoadsBack) {
  ScratchFolder scratch;
  GameRun run = TownRun(scratch.path() / "road");
  const std::string game = MakeProbeGame(run.home / "game", kTownRoadStart);
  const std::string saving =
      WriteInput(run, kSquareLeftByEscape,
                 {"90 mouse move -2000 -2000", "91 mouse move 712 428", "100 mouse left down", "101 mouse left up"});
  ASSERT_EQ(run.Run(game + " --frames 130 --input " + saving), 0) << run.Report();
  const std::string first = run.Log();
  EXPECT_EQ(FirstMissing(first, {"choice 3: answer 3 (code 3)\r\n", "town: command\ttrue\r\n",
                                 "town: left the square\r\n", "market: street\t",
                                 "ExecuteSlotCommand: save 40400: 0\r\n"}),
            "")
      << first;
  EXPECT_EQ(first.find("error"), std::string::npos) << first;

  std::filesystem::remove(run.LogPath());
  const std::string capture = (run.home / "loaded.png").string();
  const std::string loading = WriteInput(run, {{40, "RETURN"}},
                                         {"5 mouse move -2000 -2000", "6 mouse move 816 428", "30 mouse left down",
                                          "31 mouse left up", "35 mouse move -2000 -2000"});
  ASSERT_EQ(run.Run(game + " --frames 90 --input " + loading + " --capture " + capture), 0) << run.Report();
  const std::string second = run.Log();
  const std::size_t loaded = second.find("ExecuteSlotCommand: load 40200: 0\r\n");
  ASSERT_NE(loaded, std::string::npos) << second;
  EXPECT_NE(second.find("market: street\t", loaded), std::string::npos) << second;
  EXPECT_EQ(second.find("cave:"), std::string::npos) << second;
  EXPECT_EQ(second.find("dunUnit"), std::string::npos) << second;
  EXPECT_EQ(second.find("error"), std::string::npos) << second;
  // The street's dusk colour (40, 32, 64) behind the choice, not a black screen.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  EXPECT_EQ(pixels[static_cast<std::size_t>(40) * w + 40] & 0xFFFFFFu, 0x282040u);
}

// The shop's "準備する" (two rows down from "買う") opens the party's menus: "アイテム", "使う",
// the first potion. The potion is used by the party's script and the shop's menus come back;
// backing out of them leaves the shop with one potion less.
TEST(TownRoadRun, AnItemUsedFromTheShopsPartyMenuIsUsedAndTheShopStaysOpen) {
  ScratchFolder scratch;
  GameRun run = TownRun(scratch.path() / "shop");
  const std::string keys = WriteInput(run, kShopPotionUsed);
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kTownRoadStart) + " --frames 240 --input " + keys), 0)
      << run.Report();
  const std::string log = run.Log();
  const std::size_t used = log.find("party: item\t0x05000001\t");
  ASSERT_NE(used, std::string::npos) << log;
  // Used while the shop was open: the shop is left after it, once, and the street's menus
  // were not drawn over the shop's (no second street choice before the shop was left).
  const std::size_t left = log.find("market: shop left\t1000\t1\t");
  ASSERT_NE(left, std::string::npos) << log;
  EXPECT_LT(used, left) << log;
  EXPECT_EQ(Count(log.substr(0, left), "market: street\t"), 1u) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// In the square no member is named as the caster of a spell ("まほう", zod, his first spell):
// the spell is not cast, and the player reads why in the balloon under the menus.
TEST(TownRoadRun, ASpellThatCannotBeCastInTheSquareIsToldToThePlayer) {
  ScratchFolder scratch;
  GameRun run = TownRun(scratch.path() / "spell");
  const std::string capture = (run.home / "spell.png").string();
  const std::string keys = WriteInput(run, {{20, "DOWN"}, {26, "DOWN"}, {32, "DOWN"}, {38, "RETURN"}, {60, "DOWN"},
                                            {66, "RETURN"}, {76, "RETURN"}, {86, "RETURN"}});
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kTownRoadStart) + " --frames 110 --input " + keys +
                    " --capture " + capture),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("party: the spell cannot be cast\t0x06000004\t0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("party: spell\t"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  // The balloon: light cream over the lower part of the screen, with dark text in it.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  int light = 0, dark = 0;
  for (int y = 480; y < 505; ++y)
    for (int x = 190; x < 440; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      light += r > 0xE0 && g > 0xE0 && b > 0xC0;
      dark += r < 0x80 && g < 0x80 && b < 0x80;
    }
  EXPECT_GT(light, 2000);
  EXPECT_GT(dark, 100);
}

}  // namespace
