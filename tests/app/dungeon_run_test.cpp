// The real program in the demo's trial cave: the party walks the first floor by keys, pad and
// mouse, opens the box (the game is saved there, in an automatic slot), pushes the block, finds
// the door locked, opens it with the switch, falls through the pit to the second floor and meets
// the dragon there; it wins its battle in auto battle, reads the result pages, stands again where
// it met them and leaves by the exit for the market street; a second run loads the box's save
// and stands on the saved cell with the box open. Each floor's way out shows the warp-point
// marker of the effect library.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_road.h"
#include "game_run.h"
#include "platform/text_encoding.h"
#include "probe_game.h"
#include "scenario/save/save_image.h"
#include "screenshots.h"

namespace {

// Loads the newest automatic save (the box's).
constexpr const char* kLoadStart = R"(define_labels("start", { top = function()
    print("probe: load")
    _LoadGameData(-1, false)
    wait()
  end })
)";

// The walk to the dragon's battle (cave_walk.h), its auto battle and the way out to the market
// street (kCaveBattleToTheStreet, demo_road.h); the frames of the run, with the party on the
// street.
constexpr int kFramesToTheMarket = kCaveWalkToTheMarket + 70;

TEST(DungeonRun, TheCaveIsWalkedThroughItsBattleToTheExitAndALoadStandsOnTheSavedCell) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto walk = scratch.path() / "walk.txt";
  std::ofstream(walk) << kCaveWalk;
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kCaveProbeStart) + " --frames " + std::to_string(kFramesToTheMarket) +
                     " --input " + walk.string()),
            0)
      << run.Report();
  const std::string first = run.Log();
  const std::string title1 = platform::Utf8ToCp932("試しの洞窟 地下一階");
  EXPECT_EQ(FirstMissing(first, {"cave: floor\tcave1\ttrue\tfalse\r\n", "cave: title\t" + title1 + "\r\n",
                                   "cave: leader\t2\t2\t2\tbox\tfalse\r\n",
                                   "cave: result\t1\t0x2000012D\t20\r\n", "cave: box opened\t20\r\n",
                                   "cave: saved\r\n",
                                   "cave: result\t1\t0x200000C9\t10\r\n", "cave: the door is locked\r\n",
                                   "cave: result\t1\t0x20000004\t40\r\n", "cave: switch\ttrue\r\n",
                                   "cave: result\t1\t0x20000079\t-50\r\n", "cave: fell\r\n",
                                   "cave: floor\tcave2\ttrue\tfalse\r\n", "cave: leader\t1\t1\t2\tbox\ttrue\r\n",
                                   "cave: result\t2\t", "cave: encounter\t14\r\n", "battle: cave made\ttrue\r\n",
                                   "battle: cave run\ttrue\r\n",
                                   // every member's command is the automatic one
                                   "pc_command: 4 commands -1:0x", "battle log: " + Cp932(u"勝利した！") + "\r\n",
                                   "battle result: " + Cp932(u"クレアは経験値9を得た") + "\r\n",
                                   "battle result: " + Cp932(u"22ゴールドを手に入れた") + "\r\n",
                                   "battle result: " + Cp932(u"毒消しを3個手に入れた") + "\r\n", "battle: result\t1\r\n",
                                   "battle: cave over\t1\r\n", "cave: back from the battle\t1\r\n",
                                   // the floor again, the party where it met the monsters
                                   "cave: floor\tcave2\ttrue\ttrue\r\n", "cave: leader\t3\t1\t2\tbox\ttrue\r\n",
                                   "cave: result\t1\t0x20000065\t", "cave: leave?\t0\r\n", "cave: left\r\n",
                                   "market: gate\t"}),
            "")
      << first;
  // The way out of each floor is the "WarpPoint" marker, made through the effect dispatcher
  // by name (a trap marker the unit keeps); no number fell to the dispatcher's fallback.
  const std::string warp = "dunUnit 20000065: effect WarpPoint (10007)\r\n";
  const std::size_t firstWarp = first.find(warp);
  ASSERT_NE(firstWarp, std::string::npos) << first;
  EXPECT_NE(first.find(warp, first.find("cave: fell")), std::string::npos) << first;
  EXPECT_EQ(first.find("no effect has the number"), std::string::npos) << first;
  // One encounter, and the party's second turn was enough.
  EXPECT_EQ(first.find("cave: encounter", first.find("cave: encounter") + 1), std::string::npos) << first;
  EXPECT_NE(first.find("battle log: " + Cp932(u"敵ターン 1")), std::string::npos) << first;
  EXPECT_EQ(first.find("battle log: " + Cp932(u"敵ターン 2")), std::string::npos) << first;
  // The automatic turn knocks the dragon back twice while it is resolved; its log counts the
  // cells from the first enemy column as the turn found it: the dragon's own cell first, then
  // where it was thrown, and never a column of 0 or less.
  const std::string aim = Cp932(u"武器攻撃──[8eabff]");
  EXPECT_EQ(FirstMissing(first, {"battle log: " + aim + Cp932(u"ミラ[]が1列2行を狙う") + "\r\n",
                                 "battle log: " + Cp932(u"[ff8e8e]ドラゴン[]は2列1行へ吹き飛んだ") + "\r\n",
                                 "battle log: " + aim + Cp932(u"ゾッド[]が2列2行を狙う") + "\r\n"}),
            "")
      << first;
  for (std::size_t at = first.find(Cp932(u"列")); at != std::string::npos; at = first.find(Cp932(u"列"), at + 1)) {
    std::size_t digits = at;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(first[digits - 1]))) --digits;
    const std::string line = first.substr(first.rfind('\n', at) + 1, first.find('\r', at) - first.rfind('\n', at) - 1);
    if (digits == at || line.rfind("battle log: ", 0) != 0) continue;
    EXPECT_GE(std::atoi(first.c_str() + digits), 1) << line;
    EXPECT_NE(first[digits - 1], '-') << line;
  }
  // The door was met once: the walk went on past it after the switch.
  EXPECT_EQ(first.find("cave: the door is locked", first.find("cave: switch")), std::string::npos) << first;
  EXPECT_EQ(first.find("error"), std::string::npos) << first;
  EXPECT_EQ(first.find("SCRIPT"), std::string::npos) << first;
  // Every sound of the road is there (the battle's hits included).
  EXPECT_EQ(first.find("is not found"), std::string::npos) << first;

  // The load enters the cave again where the save was made: on (3, 2) facing the box, which
  // stays open, with the box's word standing again (Return reads it), so facing the box again
  // is no event.
  std::filesystem::remove(run.LogPath());
  const auto face = scratch.path() / "face.txt";
  std::ofstream(face) << "100 key RETURN down\n101 key RETURN up\n150 key UP down\n160 key UP up\n";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "load", kLoadStart) + " --frames 240 --input " + face.string()), 0)
      << run.Report();
  const std::string second = run.Log();
  EXPECT_EQ(FirstMissing(second, {"probe: load\r\n", "cave: floor\tcave1\ttrue\ttrue\r\n",
                                    "cave: leader\t3\t2\t0\tbox\ttrue\r\n"}),
            "")
      << second;
  EXPECT_EQ(second.find("cave: result"), std::string::npos) << second;
  EXPECT_EQ(second.find("error"), std::string::npos) << second;
}

// The player's own save in slot 1 (the save menu's 002) stays after the box: the box saves in
// the next automatic slot (the load menu's "AUTO" page, its first: 101). What the box held and
// that the game was saved, the locked door and the switch are told in the message window; the
// box opens (its dark inside shows under the raised lid) and the door's planks slide away.
// Pictures: before the box, at its notice, at the door's and at the switch's.
TEST(DungeonRun, TheBoxSavesInAnAutomaticSlotAndEveryActionIsToldAndShown) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
  constexpr const char* kPlayersSaveStart = R"(define_labels("start", { top = function()
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    _save("the player's own", "", false)
    print("probe: saved", tostring(_SaveGameFile(1, -1)))
    wait()
    local party = user_data()
    party:set_exist_player(1, true)
    party:set_exist_player(2, true)
    exec("cave", "enter")
  end })
)";
  const auto keys = scratch.path() / "keys.txt";
  std::ofstream(keys) << "10 key RETURN down\n11 key RETURN up\n100 key RIGHT down\n101 key RIGHT up\n"
                         "130 key SYSRQ down\n131 key SYSRQ up\n140 key UP down\n150 key UP up\n"
                         "170 key SYSRQ down\n171 key SYSRQ up\n175 key RETURN down\n176 key RETURN up\n"
                         "200 key RIGHT down\n201 key RIGHT up\n280 pad axis y 1000\n281 pad axis y 0\n"
                         "320 key DOWN down\n321 key DOWN up\n360 key RIGHT down\n370 key RIGHT up\n"
                         "385 key SYSRQ down\n386 key SYSRQ up\n395 key RETURN down\n396 key RETURN up\n"
                         "410 mouse move -2000 -2000\n411 mouse move 200 330\n420 mouse left down\n"
                         "424 mouse left up\n460 key LEFT down\n470 key LEFT up\n490 key SYSRQ down\n"
                         "491 key SYSRQ up\n";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kPlayersSaveStart) + " --frames 500 --input " +
                    keys.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"probe: saved\ttrue\r\n", "cave: box opened\t20\r\n", "cave: saved\r\n",
                               "cave: the door is locked\r\n", "cave: switch\ttrue\r\n"}),
            "")
      << log;
  const auto saves = scratch.path() / "data/PellumorWorks/Vostrel/save";
  const auto title = [&](const char* file) {
    const std::string bytes = ScratchFolder::Read((saves / file).string());
    save::SaveImage image;
    if (!save::ParseSaveFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image))
      return std::string("(no save)");
    return std::string(image.header.title, strnlen(image.header.title, sizeof image.header.title));
  };
  EXPECT_EQ(title("save002.dat"), "the player's own");
  EXPECT_EQ(title("save101.dat"), platform::Utf8ToCp932("試しの洞窟"));

  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 4u);
  // White text in the message window's lines.
  const auto text = [](const RunPicture& p) {
    int n = 0;
    for (int y = 476; y < 560; ++y)
      for (int x = 200; x < 700; ++x) n += p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
    return n;
  };
  // The box's dark inside, in front of the leader.
  const auto inside = [](const RunPicture& p) {
    int n = 0;
    for (int y = 150; y < 220; ++y)
      for (int x = 470; x < 560; ++x) n += p.r(x, y) < 60 && p.g(x, y) < 45 && p.b(x, y) < 40;
    return n;
  };
  // The door's brown planks, in the right half above the message window.
  const auto planks = [](const RunPicture& p) {
    int n = 0;
    for (int y = 0; y < 420; ++y)
      for (int x = 512; x < p.w; ++x)
        n += p.r(x, y) > 80 && p.r(x, y) > p.g(x, y) + 30 && p.g(x, y) > p.b(x, y) + 20 && p.b(x, y) < 80;
    return n;
  };
  EXPECT_EQ(text(pictures[0]), 0);
  EXPECT_EQ(inside(pictures[0]), 0);
  EXPECT_GT(text(pictures[1]), 2000);  // three lines
  EXPECT_GT(inside(pictures[1]), 150);
  EXPECT_GT(text(pictures[2]), 300);
  EXPECT_GT(planks(pictures[2]), 1200);
  EXPECT_GT(text(pictures[3]), 600);  // two lines
  EXPECT_LT(planks(pictures[3]), 600);
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The way out lies beside the entrance: one step left at the start (after Return has read the
// floor's name) asks before the party leaves. Return on the answer the cursor starts on stays (the walk goes on: right, back
// past the entrance); the second time "出る" (one up) leaves for the market street.
TEST(DungeonRun, TheWayOutAsksBeforeThePartyLeavesTheCave) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto keys = scratch.path() / "keys.txt";
  std::ofstream(keys) << "5 mouse move -2000 -2000\n10 key RETURN down\n11 key RETURN up\n"
                         "20 key LEFT down\n24 key LEFT up\n90 key RETURN down\n"
                         "91 key RETURN up\n110 key RIGHT down\n114 key RIGHT up\n150 key LEFT down\n154 key LEFT up\n"
                         "220 key UP down\n221 key UP up\n226 key RETURN down\n227 key RETURN up\n";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kCaveProbeStart) + " --frames 260 --input " + keys.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"cave: result\t1\t0x20000065\t", "cave: leave?\t1\r\n", "cave: stays\r\n",
                               "cave: result\t1\t0x20000065\t", "cave: leave?\t0\r\n", "cave: left\r\n",
                               "market: gate\t"}),
            "")
      << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The party of the town (zod and Clare, the travellers of the opening resting at the inn, as
// after the square and the road's end) enters the cave: zod leads, stands on the cave's point
// with a model of his own and walks to the box.
TEST(DungeonRun, TheTownsPartyEntersTheCaveLedByZod) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  constexpr const char* kTownPartyStart = R"(define_labels("start", { top = function()
    print("probe: town party")
    local party = user_data()
    party:set_exist_player(1, false)
    party:set_exist_player(2, false)
    exec("cave", "enter")
  end })
)";
  const auto keys = scratch.path() / "keys.txt";
  std::ofstream(keys) << "10 key RETURN down\n11 key RETURN up\n100 key RIGHT down\n101 key RIGHT up\n"
                         "140 key UP down\n150 key UP up\n";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kTownPartyStart) + " --frames 220 --input " + keys.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"probe: town party\r\n", "cave: floor\tcave1\ttrue\tfalse\r\n",
                               "cave: result\t1\t0x2000012D\t20\r\n", "cave: box opened\t20\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("dunUnit: no record"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

// F6 opens the system menu over the cave, which stands frozen under it; Escape gives the cave
// back and the walk goes on from where it stood: right, then up to the box. (Return reads the
// floor's name first.)
TEST(DungeonRun, F6OpensTheSystemMenuOverTheCaveAndTheWalkGoesOnAfterIt) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto keys = scratch.path() / "keys.txt";
  std::ofstream(keys) << "10 key RETURN down\n11 key RETURN up\n80 key F6 down\n81 key F6 up\n"
                         "92 key ESCAPE down\n93 key ESCAPE up\n"
                         "100 key RIGHT down\n101 key RIGHT up\n140 key UP down\n150 key UP up\n";
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "cave", kCaveProbeStart) + " --frames 200 --input " + keys.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"cave: floor\tcave1\ttrue\tfalse\r\n", "system menu: opened",
                               "system menu: closed", "cave: result\t1\t0x2000012D\t20\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// A floor whose map definition is damaged is refused with a line naming the file, and the demo
// leaves the cave with a word for the player instead of waiting on a black screen; the
// message's own time moves the page on, and the party stands at the market's gate. That time
// is the time its text takes to read at the pace of auto mode (2.68 s for its 56 bytes) after
// it is typed (about half a second): the page still stands at frame 175, past the two seconds
// it once had.
TEST(DungeonRun, ADamagedFloorSendsThePartyBackToTownWithAMessage) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
  const std::string args = MakeProbeGame(scratch.path() / "cave", kCaveProbeStart);
  std::filesystem::create_directories(scratch.path() / "cave" / "data");
  std::ofstream(scratch.path() / "cave" / "data" / "cave1.dat") << "\x01\x02 not a map definition \xff\n";
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << "175 key SYSRQ down\n176 key SYSRQ up\n";
  ASSERT_EQ(run.Run(args + " --frames 400 --input " + input.string()), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"cave1.dat", "cave: floor\tcave1\tfalse\tfalse\r\n",
                               "cave: the floor cannot be loaded; the party leaves the cave\r\n", "market: gate"}),
            "")
      << log;
  EXPECT_EQ(log.find("cave: result"), std::string::npos) << log;
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 1u);
  int text = 0;  // white text on the message window's line, over the dark cave
  for (int y = 480; y < 510; ++y)
    for (int x = 200; x < 820; ++x) {
      const RunPicture& p = pictures[0];
      text += p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
    }
  EXPECT_GT(text, 1000);
  EXPECT_EQ(pictures[0].At(40, 40) & 0xFFFFFFu, 0u);  // the cave's black, not the street's dusk
}

}  // namespace
