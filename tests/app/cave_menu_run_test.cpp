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
// says what came of it until Return reads it). Three times Escape back to the command window;
// down to "まほう", Return, down to Clare, Return, Return on her spell and on zod in the target
// selection (told the same way, read by Return). Three times Escape back; down to "そうび", Return, Return on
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
    "230 key RETURN down\n231 key RETURN up\n"
    "245 key ESCAPE down\n246 key ESCAPE up\n"
    "255 key ESCAPE down\n256 key ESCAPE up\n"
    "265 key ESCAPE down\n266 key ESCAPE up\n"
    "275 key DOWN down\n276 key DOWN up\n"
    "281 key RETURN down\n282 key RETURN up\n"
    "289 key DOWN down\n290 key DOWN up\n"
    "295 key RETURN down\n296 key RETURN up\n"
    "305 key RETURN down\n306 key RETURN up\n"
    "315 key RETURN down\n316 key RETURN up\n"
    "375 key RETURN down\n376 key RETURN up\n"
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

// In the town square the player chooses who gets an item, as in the cave: zod, poisoned at
// full HP, gets the antidote from the target selection (keys) and its cure is told as a cure;
// the potion then goes to Clare, clicked in the target selection. Pictures: the target
// selection beside the antidote's row with zod's poison mark, and at the end, beside the
// potion's row, zod without the mark and Clare healed.
TEST(CaveMenuRun, InTheTownSquareTheChosenMemberGetsTheItemAndACureIsTold) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
  // Return reads the page of Clare's return; "アイテム", "使う", down to the antidote, Return:
  // the target selection on zod; Return. Return reads the balloon; up to the potion, Return,
  // and a click on Clare's line.
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << "10 key RETURN down\n11 key RETURN up\n"
                          "20 key RETURN down\n21 key RETURN up\n30 key RETURN down\n31 key RETURN up\n"
                          "40 key DOWN down\n41 key DOWN up\n46 key RETURN down\n47 key RETURN up\n"
                          "54 key SYSRQ down\n55 key SYSRQ up\n56 key RETURN down\n57 key RETURN up\n"
                          "110 key RETURN down\n111 key RETURN up\n"
                          "125 key UP down\n126 key UP up\n131 key RETURN down\n132 key RETURN up\n"
                          "140 mouse move -2000 -2000\n141 mouse move 520 123\n"
                          "145 mouse left down\n146 mouse left up\n";
  constexpr const char* kTownStart = R"(define_labels("start", { top = function()
    user_data():add_item_count(0x05000001, 1)
    user_data():add_item_count(0x05000002, 1)
    user_data():get_player(10):administer_poison()
    print("probe: town", tostring(BTL_IsPoison(10)))
    call("town", "square")
  end })
)";
  const std::string capture = (scratch.path() / "end.png").string();
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "town", kTownStart) + " --frames 170 --input " + input.string() +
                    " --capture " + capture),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"probe: town\ttrue\r\n", "town: command\ttrue\r\n",
                               // the antidote on zod (unit 10), whose HP were full: no HP rose
                               "party: item\t0x05000002\t10\tfalse\t56\t0\r\n", "party: cured\t10\r\n",
                               "party: told\t" + Cp932(u"ゾッドに毒消しを使った。毒が消えた。") + "\r\n",
                               // the potion on Clare (unit 20), not on zod the cursor stood on
                               "party: item\t0x05000001\t20\ttrue\t24\t0\r\n",
                               "party: told\t" + Cp932(u"クレアに傷薬を使った。") + "\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find(Cp932(u"効き目はなかった")), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;

  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 1u);
  const RunPicture end = ReadRunPicture(capture);
  const auto count = [](const RunPicture& p, int x0, int y0, int x1, int y1, auto&& is) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += is(p, x, y);
    return n;
  };
  const auto mark = [](const RunPicture& p, int x, int y) {
    return p.b(x, y) > 150 && p.r(x, y) > 110 && p.g(x, y) < 90 && p.b(x, y) > p.r(x, y) + 20;
  };
  const auto bar = [](const RunPicture& p, int x, int y) {
    return p.b(x, y) > 200 && p.r(x, y) < 90 && p.g(x, y) < 90;
  };
  // The target selection at cell 25 beside the antidote's row (the second, y 114): the
  // cursor bar on zod's line, which starts with the poison mark.
  EXPECT_GT(count(pictures[0], 420, 116, 660, 129, bar), 1000);
  EXPECT_GT(count(pictures[0], 398, 113, 416, 131, mark), 30);
  // At the end it stands beside the potion's row (the first, y 95): zod's mark is gone,
  // Clare's is there.
  EXPECT_EQ(count(end, 398, 95, 416, 112, mark), 0);
  EXPECT_GT(count(end, 398, 114, 416, 131, mark), 30);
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
  // Return reads the page of Clare's return; down to "ステータス", the member list.
  std::ofstream(input) << "10 key RETURN down\n11 key RETURN up\n"
                          "20 key DOWN down\n21 key DOWN up\n26 key DOWN down\n27 key DOWN up\n"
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
