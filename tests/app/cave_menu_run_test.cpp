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

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

// Escape asks for the menu. Return on "アイテム", "使う" and the potion opens the target
// selection; down to Clare and Return. Three times Escape back to the command window; down
// to "まほう", Return, down to Clare, Return, Return on her spell and on zod in the target
// selection. Three times Escape back; down to "そうび", Return, Return on zod, Return on the
// weapon line: the candidates stand on the long sword; up to the short sword and Return.
// Three times Escape closes the menus; right, then up to face the box; Escape opens the
// menu again.
constexpr const char* kInput =
    "100 key ESCAPE down\n101 key ESCAPE up\n"
    "130 key RETURN down\n131 key RETURN up\n140 key RETURN down\n141 key RETURN up\n"
    "150 key RETURN down\n151 key RETURN up\n160 key DOWN down\n161 key DOWN up\n"
    "170 key RETURN down\n171 key RETURN up\n"
    "180 key ESCAPE down\n181 key ESCAPE up\n190 key ESCAPE down\n191 key ESCAPE up\n"
    "200 key ESCAPE down\n201 key ESCAPE up\n"
    "210 key DOWN down\n211 key DOWN up\n216 key RETURN down\n217 key RETURN up\n"
    "224 key DOWN down\n225 key DOWN up\n230 key RETURN down\n231 key RETURN up\n"
    "240 key RETURN down\n241 key RETURN up\n250 key RETURN down\n251 key RETURN up\n"
    "260 key ESCAPE down\n261 key ESCAPE up\n270 key ESCAPE down\n271 key ESCAPE up\n"
    "280 key ESCAPE down\n281 key ESCAPE up\n"
    "290 key DOWN down\n291 key DOWN up\n296 key RETURN down\n297 key RETURN up\n"
    "304 key RETURN down\n305 key RETURN up\n312 key RETURN down\n313 key RETURN up\n"
    "320 key UP down\n321 key UP up\n330 key RETURN down\n331 key RETURN up\n"
    "340 key ESCAPE down\n341 key ESCAPE up\n350 key ESCAPE down\n351 key ESCAPE up\n"
    "360 key ESCAPE down\n361 key ESCAPE up\n"
    "380 key RIGHT down\n381 key RIGHT up\n420 key UP down\n430 key UP up\n"
    "490 key ESCAPE down\n491 key ESCAPE up\n";

TEST(CaveMenuRun, APotionHealsClareASpellIsCastAndZodChangesHisWeaponFromTheMenuOverTheFloor) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << kInput;
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kCaveProbeStart) + " --frames 540 --input " + input.string()), 0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"cave: leader\t2\t2\t2\tbox\tfalse\r\n", "cave: result\t6\t0x00000000\t0\r\n",
                               // zod wears the long sword, Clare has 12 of her 24 HP, two potions
                               "cave: menu\ttrue\t0x01000002\t12\t2\r\n",
                               // the potion on Clare (unit 20): one left
                               "cave: result\t3\t0x00000014\t0\r\n", "party: item\t0x05000001\t20\ttrue\t24\t1\r\n",
                               // Clare's spell on zod (a cure he does not need): three of her MP
                               "cave: result\t4\t0x0000000A\t20\r\n",
                               "party: spell\t0x06000004\t20\t10\tfalse\t23\r\n",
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

}  // namespace
