// The real program in the demo's trial cave: the menu request opens the party's command
// menu over the floor; a potion is used from the item list on hurt Clare (the target
// selection hands it to the cave's script, which applies it and gives the menus back), Clare
// casts her spell on zod, zod's
// long sword is changed for the short sword in his equipment window, the menus are closed,
// the party walks on to the box (the leader did not walk while the menus were open), and
// the menu opened again shows the new weapon, Clare healed and one potion left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"
#include "screenshots.h"

namespace {

// Return reads the floor's name; Escape asks for the menu. Return on "アイテム", "使う" and the
// potion opens the target selection; down to Clare and Return (the balloon under the menus
// says what came of it for a second). Three times Escape back to the command window; down to
// "まほう", Return, down to Clare, Return, Return on her spell and on zod in the target
// selection (told the same way). Three times Escape back; down to "そうび", Return, Return on
// zod, Return on the weapon line: the candidates stand on the long sword; up to the short
// sword and Return. Three times Escape closes the menus; right, then up to face the box;
// Return reads what it held; Escape opens the menu again.
constexpr const char* kInput =
    "10 key RETURN down\n11 key RETURN up\n"
    "100 key ESCAPE down\n101 key ESCAPE up\n"
    "130 key RETURN down\n131 key RETURN up\n"
    "140 key RETURN down\n141 key RETURN up\n"
    "150 key RETURN down\n151 key RETURN up\n"
    "160 key DOWN down\n161 key DOWN up\n"
    "170 key RETURN down\n171 key RETURN up\n"
    "245 key ESCAPE down\n246 key ESCAPE up\n"
    "255 key ESCAPE down\n256 key ESCAPE up\n"
    "265 key ESCAPE down\n266 key ESCAPE up\n"
    "275 key DOWN down\n276 key DOWN up\n"
    "281 key RETURN down\n282 key RETURN up\n"
    "289 key DOWN down\n290 key DOWN up\n"
    "295 key RETURN down\n296 key RETURN up\n"
    "305 key RETURN down\n306 key RETURN up\n"
    "315 key RETURN down\n316 key RETURN up\n"
    "390 key ESCAPE down\n391 key ESCAPE up\n"
    "400 key ESCAPE down\n401 key ESCAPE up\n"
    "410 key ESCAPE down\n411 key ESCAPE up\n"
    "420 key DOWN down\n421 key DOWN up\n"
    "426 key RETURN down\n427 key RETURN up\n"
    "434 key RETURN down\n435 key RETURN up\n"
    "442 key RETURN down\n443 key RETURN up\n"
    "450 key UP down\n451 key UP up\n"
    "460 key RETURN down\n461 key RETURN up\n"
    "470 key ESCAPE down\n471 key ESCAPE up\n"
    "480 key ESCAPE down\n481 key ESCAPE up\n"
    "490 key ESCAPE down\n491 key ESCAPE up\n"
    "510 key RIGHT down\n511 key RIGHT up\n"
    "550 key UP down\n560 key UP up\n"
    "600 key RETURN down\n601 key RETURN up\n"
    "620 key ESCAPE down\n621 key ESCAPE up\n";

TEST(CaveMenuRun, APotionHealsClareASpellIsCastAndZodChangesHisWeaponFromTheMenuOverTheFloor) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << kInput;
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kCaveProbeStart) + " --frames 670 --input " + input.string()), 0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"cave: leader\t2\t2\t2\tbox\tfalse\r\n", "cave: result\t6\t0x00000000\t0\r\n",
                               // zod wears the long sword, Clare has 12 of her 24 HP, two potions
                               "cave: menu\ttrue\t0x01000002\t12\t2\r\n",
                               // the potion on Clare (unit 20): one left
                               "cave: result\t3\t0x00000014\t0\r\n", "party: item\t0x05000001\t20\ttrue\t24\t1\r\n",
                               "party: told\t" + Cp932(u"クレアに傷薬を使った。") + "\r\n",
                               // Clare's spell on zod (a cure he does not need): three of her MP
                               "cave: result\t4\t0x0000000A\t20\r\n",
                               "party: spell\t0x06000004\t20\t10\tfalse\t23\r\n",
                               "party: told\t" + Cp932(u"クレアはゾッドにキュアを唱えたが、効き目はなかった。") + "\r\n",
                               // the walk goes on from where the party stood
                               "cave: result\t1\t0x2000012D\t20\r\n", "cave: box opened\t20\r\n",
                               "cave: result\t6\t0x00000000\t0\r\n", "cave: menu\ttrue\t0x01000001\t24\t1\r\n"}),
            "")
      << log;
  // Cancelling the menus asked for no menu: the second request is the one after the box.
  const std::size_t first = log.find("cave: result\t6");
  const std::size_t box = log.find("cave: box opened");
  EXPECT_EQ(log.find("cave: result\t6", first + 1), log.find("cave: result\t6", box)) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

// In the town square there is no dungeon to name a member: the potion goes to the script at
// once, which gives it to the member hurt most (Clare), and the list comes back with its line
// grey.
TEST(CaveMenuRun, InTheTownSquareAPotionGoesToTheMemberHurtMost) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << "20 key RETURN down\n21 key RETURN up\n30 key RETURN down\n31 key RETURN up\n"
                          "40 key RETURN down\n41 key RETURN up\n60 key RETURN down\n61 key RETURN up\n";
  constexpr const char* kTownStart = R"(define_labels("start", { top = function()
    print("probe: town", BTL_AddItem(0x05000001, 1))
    call("town", "square")
  end })
)";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "town", kTownStart) + " --frames 80 --input " + input.string()), 0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"town: command\ttrue\r\n", "party: item\t0x05000001\t20\ttrue\t24\t0\r\n"}), "")
      << log;
  // Return on the grey line hands nothing over.
  EXPECT_EQ(log.find("party: item", log.find("party: item") + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

// A poisoned member (Clare) carries the poison mark, a purple drop, on the second line of her
// entry in the party status and in the header of her status page; zod, not poisoned, has none.
// Pictures: the member list of "ステータス" open, then Clare's status page.
TEST(CaveMenuRun, APoisonedMemberShowsThePoisonMarkInThePartyStatusAndOnHerStatusPage) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
  constexpr const char* kPoisonedStart = R"(define_labels("start", { top = function()
    user_data():get_player(20):administer_poison()
    print("probe: poisoned", tostring(BTL_IsPoison(20)), tostring(BTL_IsPoison(10)))
    call("town", "square")
  end })
)";
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << "20 key DOWN down\n21 key DOWN up\n26 key DOWN down\n27 key DOWN up\n"
                          "32 key DOWN down\n33 key DOWN up\n40 key RETURN down\n41 key RETURN up\n"
                          "50 key SYSRQ down\n51 key SYSRQ up\n60 key DOWN down\n61 key DOWN up\n"
                          "70 key RETURN down\n71 key RETURN up\n85 key SYSRQ down\n86 key SYSRQ up\n";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "town", kPoisonedStart) + " --frames 90 --input " + input.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("probe: poisoned\ttrue\tfalse\r\n"), std::string::npos) << log;
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 2u);
  const auto mark = [](const RunPicture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += p.b(x, y) > 150 && p.r(x, y) > 110 && p.g(x, y) < 90 && p.b(x, y) > p.r(x, y) + 20;
    return n;
  };
  // The party status at cell 51: each member's second line starts with the mark or a space.
  EXPECT_EQ(mark(pictures[0], 810, 148, 836, 172), 0);   // zod
  EXPECT_GT(mark(pictures[0], 810, 205, 836, 230), 30);  // Clare
  // The status page at cell 11: its header, after her name.
  EXPECT_GT(mark(pictures[1], 172, 92, 630, 116), 30);
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

}  // namespace
